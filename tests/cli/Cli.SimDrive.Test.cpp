#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "cli/Cli.Process.h"
#include "engine/Scratch.Volume.h"
#include "simdrive/Sim.Drive.h"

// A real pass of varnell-cli on the simulated flash drive, judged as a user would judge it:
// does the analysis find the cache the drive was built with, and the speeds in and after it?
// The speeds are low enough that neither FUSE's per-request cost nor a sanitizer's slowdown
// moves them: the drive paces every request by bytes written. On a busy machine the writing
// thread may wait a few milliseconds to be woken between the eight requests of a write; the
// drive counts gaps of up to 10 ms as its own time (not 3 ms as by default, which lost 10-14 %
// of the speed under AddressSanitizer with both cores busy), so that the waits do not slow it.
namespace {

using namespace SimDrive::Literals;
using nlohmann::json;

class CliOnSimulatedDrive : public ::testing::Test {
 protected:
  // Fills the drive in one pass, saving the writes with --csv, and returns the analysis of that
  // file as "varnell-cli analyze --json" gives it. Output receives what the pass printed.
  json AnalysePassOn(SimDrive::TConfig Config, std::string& Output,
                     const std::vector<std::string>& MoreArguments = {}) {
    Config.CarryUs = 10'000;
    SimDrive::TSimDrive Drive(Config);
    EXPECT_TRUE(Drive.Mounted()) << Drive.Error();
    if (!Drive.Mounted()) {
      return {};
    }
    const std::string Csv = Capture.Path().string() + "/writes.csv";
    std::vector<std::string> Arguments{"--quiet", "--csv", Csv};
    Arguments.insert(Arguments.end(), MoreArguments.begin(), MoreArguments.end());
    Arguments.push_back(Drive.DrivePath());
    const TProcessResult Run = RunCliProcess(Arguments, Capture.Path().string());
    EXPECT_EQ(Run.ExitCode, 0) << Run.Errors << Run.Output;
    Output = Run.Output;
    const TProcessResult Analysed =
        RunCliProcess({"analyze", "--json", Csv}, Capture.Path().string());
    EXPECT_EQ(Analysed.ExitCode, 0) << Analysed.Errors;
    const json Document = json::parse(Analysed.Output, nullptr, false);
    EXPECT_FALSE(Document.is_discarded()) << Analysed.Output;
    if (Document.is_discarded()) {
      return {};
    }
    const json& Passes = Document.at("files").at(0).at("passes");
    EXPECT_EQ(Passes.size(), 1U);
    const json& Analysis = Passes.at(0).at("analysis");
    EXPECT_FALSE(Analysis.at("too_short").get<bool>()) << Analysis.dump(2);
    return Analysis;
  }

  // Fills the drive in one pass with Arguments and returns that pass of the result file
  // (--json). Output receives what the pass printed.
  json ResultPassOn(SimDrive::TConfig Config, std::string& Output,
                    const std::vector<std::string>& MoreArguments = {}) {
    Config.CarryUs = 10'000;
    SimDrive::TSimDrive Drive(Config);
    EXPECT_TRUE(Drive.Mounted()) << Drive.Error();
    if (!Drive.Mounted()) {
      return {};
    }
    const std::string Result = Capture.Path().string() + "/result.json";
    std::vector<std::string> Arguments{"--quiet", "--json", Result};
    Arguments.insert(Arguments.end(), MoreArguments.begin(), MoreArguments.end());
    Arguments.push_back(Drive.DrivePath());
    const TProcessResult Run = RunCliProcess(Arguments, Capture.Path().string());
    EXPECT_EQ(Run.ExitCode, 0) << Run.Errors << Run.Output;
    Output = Run.Output;
    const json Document = json::parse(ReadWholeFile(Result), nullptr, false);
    EXPECT_FALSE(Document.is_discarded());
    if (Document.is_discarded() || Document.at("passes").size() != 1) {
      return {};
    }
    return Document.at("passes").at(0);
  }

  TScratchFolder Capture;
};

// Through the system's cache (the kernel keeps dirty pages and writes them back), the writes
// return at memory speed and the close waits for the rest: the drive's 40 MiB/s shows only in
// the throughput, which counts that wait. About 7 s.
TEST_F(CliOnSimulatedDrive, ABufferedFillGivesTheDrivesSpeedThroughTheFlushes) {
  SIMDRIVE_SKIP_IF_UNAVAILABLE();
  SimDrive::TConfig Config;
  Config.Speed = 40;
  Config.Capacity = 288_MiB;
  Config.WritebackCache = true;
  std::string Output;
  const json Pass = ResultPassOn(Config, Output, {"--cache"});
  ASSERT_TRUE(Pass.is_object());
  SCOPED_TRACE(Pass.dump(2));
  const json& Analysis = Pass.at("analysis");
  EXPECT_TRUE(Analysis.at("buffered").get<bool>());
  EXPECT_TRUE(Analysis.at("cache_mib").is_null()) << "the memory is no cache of the drive's";
  ASSERT_TRUE(Analysis.at("drive_mib_s").is_number());
  EXPECT_NEAR(Analysis.at("drive_mib_s").get<double>(), 40.0, 40.0 * 0.15);
  EXPECT_EQ(Pass.at("throughput_mib_s"), Analysis.at("throughput_mib_s"));
  // One file, one close, and its wait is the analysis's.
  ASSERT_EQ(Pass.at("close_times").size(), 1U);
  EXPECT_EQ(Pass.at("close_times").at(0).at("seconds"), Analysis.at("close_seconds"));
  EXPECT_NE(Output.find("- 캐시 사용 모드 : 빠른 구간은 드라이브의 캐시가 아니라 시스템 "
                        "메모리입니다 -"),
            std::string::npos)
      << Output;
  EXPECT_NE(Output.find("플러시까지 잰 드라이브 속도 : "), std::string::npos) << Output;
}

TEST_F(CliOnSimulatedDrive, FindsTheCacheAndTheSpeedsInAndAfterIt) {
  SIMDRIVE_SKIP_IF_UNAVAILABLE();
  SimDrive::TConfig Config;
  Config.CacheSize = 512_MiB;
  Config.CacheSpeed = 100;
  Config.Speed = 40;
  Config.Capacity = Config.CacheSize + 256_MiB;  // 32 writes after the cache: about 13 s in all
  std::string Output;
  const std::string Image = Capture.Path().string() + "/chart.svg";
#ifdef VARNELL_CLI_DRAWS_CHARTS
  const json Analysis = AnalysePassOn(Config, Output, {"--plot", Image});
#else
  const json Analysis = AnalysePassOn(Config, Output);
#endif
  ASSERT_TRUE(Analysis.is_object());
  SCOPED_TRACE(Analysis.dump(2));

  ASSERT_FALSE(Analysis.at("cache_mib").is_null());
  const auto CacheMiB = Analysis.at("cache_mib").get<double>();
  EXPECT_NEAR(CacheMiB, 512.0, 512.0 * 0.05);
  EXPECT_NEAR(Analysis.at("in_cache_mib_s").get<double>(), 100.0, 100.0 * 0.10);
  EXPECT_NEAR(Analysis.at("post_cache_mib_s").get<double>(), 40.0, 40.0 * 0.10);
  EXPECT_NEAR(Analysis.at("last_mib_s").get<double>(), 40.0, 40.0 * 0.10);
  // The pass itself said the same after its summary.
  EXPECT_NE(Output.find("캐시 크기 : " + std::to_string(static_cast<long long>(CacheMiB)) + "MiB"),
            std::string::npos)
      << Output;
#ifdef VARNELL_CLI_DRAWS_CHARTS
  // The picture labels a step at each phase's speed.
  const std::string Svg = ReadWholeFile(Image);
  std::vector<double> Labelled;
  const std::regex Label(R"(>(\d+) MiB/s<)");
  for (auto It = std::sregex_iterator(Svg.begin(), Svg.end(), Label); It != std::sregex_iterator();
       ++It) {
    Labelled.push_back(std::stod((*It)[1]));
  }
  ASSERT_EQ(Labelled.size(), Analysis.at("phases").size()) << Svg.substr(0, 2000);
  EXPECT_NEAR(Labelled.front(), 100.0, 10.0);
  EXPECT_NEAR(Labelled.back(), 40.0, 4.0);
#endif
}

// Sticks and cards: caches of a few writes, and a slow drive's speeds with their decimal.
// About 4 s and 21 s (13 writes, the fewest that are judged).
TEST_F(CliOnSimulatedDrive, FindsSmallCachesAndSlowSpeeds) {
  SIMDRIVE_SKIP_IF_UNAVAILABLE();
  const struct {
    std::uint64_t CacheSize;
    double CacheSpeed, Speed;
    std::uint64_t After;
    bool PrintsDecimal;
  } Cases[] = {
      {64_MiB, 200, 60, 200_MiB, false},
      {40_MiB, 18, 3.5, 72_MiB, true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::to_string(Case.CacheSize / SimDrive::MiB) + " MiB cache");
    SimDrive::TConfig Config;
    Config.CacheSize = Case.CacheSize;
    Config.CacheSpeed = Case.CacheSpeed;
    Config.Speed = Case.Speed;
    Config.Capacity = Case.CacheSize + Case.After;
    std::string Output;
    const json Analysis = AnalysePassOn(Config, Output);
    ASSERT_TRUE(Analysis.is_object());
    SCOPED_TRACE(Analysis.dump(2));
    ASSERT_FALSE(Analysis.at("cache_mib").is_null());
    const double Size = static_cast<double>(Case.CacheSize / SimDrive::MiB);
    EXPECT_NEAR(Analysis.at("cache_mib").get<double>(), Size, Size * 0.10);
    EXPECT_NEAR(Analysis.at("in_cache_mib_s").get<double>(), Case.CacheSpeed,
                Case.CacheSpeed * 0.15);
    EXPECT_NEAR(Analysis.at("post_cache_mib_s").get<double>(), Case.Speed, Case.Speed * 0.10);
    if (Case.PrintsDecimal) {
      // A slow speed keeps its decimal; the figure itself may drift on a loaded machine.
      std::smatch Line;
      ASSERT_TRUE(std::regex_search(Output, Line, std::regex(R"(캐시 이후 속도 : (\d+\.\d)MiB/s)")))
          << Output;
      EXPECT_NEAR(std::stod(Line[1]), Case.Speed, Case.Speed * 0.10);
    }
  }
}

// A bursty device: after its cache of 400 MiB/s, three writes in four return at 200 MiB/s and
// every fourth blocks for 0.8 s more, so its true rate is 32 MiB in 0.96 s while the mean of
// the writes' speeds stays near 150. The analysis gives the true rate and the longest stall.
// About 9 s.
TEST_F(CliOnSimulatedDrive, ABurstyDrivesSpeedAfterItsCacheIsItsTrueRate) {
  SIMDRIVE_SKIP_IF_UNAVAILABLE();
  SimDrive::TConfig Config;
  Config.CacheSize = 160_MiB;
  Config.CacheSpeed = 400;
  Config.Speed = 200;
  Config.StallEvery = 32_MiB;
  Config.StallMs = 800;
  Config.StallAfterCache = true;
  Config.Capacity = Config.CacheSize + 264_MiB;
  std::string Output;
  const json Pass = ResultPassOn(Config, Output);
  ASSERT_TRUE(Pass.is_object());
  SCOPED_TRACE(Pass.dump(2));
  const json& Analysis = Pass.at("analysis");
  const double TrueRate = 32.0 / (32.0 / 200 + 0.8);
  ASSERT_FALSE(Analysis.at("cache_mib").is_null());
  // The cut may fall at the first stall, three writes after the cache's end.
  EXPECT_GE(Analysis.at("cache_mib").get<double>(), 152.0);
  EXPECT_LE(Analysis.at("cache_mib").get<double>(), 192.0);
  EXPECT_NEAR(Analysis.at("post_cache_mib_s").get<double>(), TrueRate, TrueRate * 0.15);
  const double Longest = Analysis.at("longest_write").at("seconds").get<double>();
  EXPECT_GE(Longest, 0.8);
  EXPECT_LT(Longest, 1.6);
  EXPECT_GT(Pass.at("mean_mib_s").get<double>(), 3 * TrueRate) << "the mean of speeds misleads";
  EXPECT_NE(Output.find("최장 지연 : "), std::string::npos) << Output;
}

TEST_F(CliOnSimulatedDrive, FindsNoCacheOnADriveOfOneSteadySpeed) {
  SIMDRIVE_SKIP_IF_UNAVAILABLE();
  SimDrive::TConfig Config;
  Config.Speed = 80;
  Config.Capacity = 384_MiB;  // 48 writes, enough to judge: about 5 s
  std::string Output;
  const json Analysis = AnalysePassOn(Config, Output);
  ASSERT_TRUE(Analysis.is_object());
  SCOPED_TRACE(Analysis.dump(2));

  EXPECT_TRUE(Analysis.at("cache_mib").is_null());
  EXPECT_NEAR(Analysis.at("last_mib_s").get<double>(), 80.0, 80.0 * 0.10);
  EXPECT_NE(Output.find("캐시 크기 : 없음"), std::string::npos) << Output;
}

// A drive whose cache comes back at 40 MiB/s while it is idle: once the pass has used up the
// cache, it rests 4 s and then finds about 160 MiB fast again. The rest is no write's time, and
// the timeline shows it as seconds in which nothing was written. About 14 s.
TEST_F(CliOnSimulatedDrive, ARestOnceTheCacheIsUsedUpMeasuresItsRecovery) {
  SIMDRIVE_SKIP_IF_UNAVAILABLE();
  SimDrive::TConfig Config;
  Config.CacheSize = 256_MiB;
  Config.CacheSpeed = 240;
  Config.Speed = 60;
  Config.CacheRecovery = 40;
  Config.Capacity = 832_MiB;
  constexpr double Rest = 4.0;
  const double Expected = Config.CacheRecovery * Rest;
  std::string Output;
  const std::string Csv = Capture.Path().string() + "/rested.csv";
  const json Pass = ResultPassOn(Config, Output, {"--probe-recovery", "4", "--csv", Csv});
  ASSERT_TRUE(Pass.is_object());
  // The per-write file says where the pass rested and how long: analysed again, it gives the
  // run's own answer.
  const TProcessResult Analysed =
      RunCliProcess({"analyze", "--json", Csv}, Capture.Path().string());
  ASSERT_EQ(Analysed.ExitCode, 0) << Analysed.Errors;
  EXPECT_EQ(json::parse(Analysed.Output).at("files").at(0).at("passes").at(0).at("analysis"),
            Pass.at("analysis"));
  SCOPED_TRACE(Output);
  const json& Analysis = Pass.at("analysis");
  SCOPED_TRACE(Analysis.at("recovery").dump());
  ASSERT_TRUE(Analysis.at("recovery").is_object());
  const json& Recovery = Analysis.at("recovery");
  EXPECT_GE(Recovery.at("rest_s").get<double>(), Rest);
  EXPECT_LT(Recovery.at("rest_s").get<double>(), Rest + 2.0);
  ASSERT_TRUE(Recovery.at("recovered_mib").is_number());
  EXPECT_NEAR(Recovery.at("recovered_mib").get<double>(), Expected, Expected * 0.15);
  EXPECT_FALSE(Recovery.at("at_least").get<bool>());
  EXPECT_NEAR(Recovery.at("speed_mib_s").get<double>(), Config.CacheSpeed, Config.CacheSpeed * 0.2);
  // The first cache is still the first drop's, not moved by the rest.
  EXPECT_NEAR(Analysis.at("cache_mib").get<double>(), 256.0, 256.0 * 0.05);
  EXPECT_LT(Analysis.at("longest_write").at("seconds").get<double>(), Rest / 2);
  int Idle = 0;
  for (const json& Second : Analysis.at("throughput_per_second_mib_s")) {
    Idle += Second.get<double>() < 1.0 ? 1 : 0;
  }
  EXPECT_GE(Idle, 3);
  const std::regex Line("캐시 회복 : 4초 쉬고 (\\d+)MiB\n회복된 캐시 속도 : \\d+MiB/s\n");
  EXPECT_TRUE(std::regex_search(Output, Line));
  EXPECT_NE(Output.find("에 캐시 소진 : 회복을 재려고 4초 동안 쓰지 않습니다 -"),
            std::string::npos);
}

// Storage that deduplicates stores a content it holds already at no cost. By default every
// 4 KiB sent is unique: such a drive stores each one and is measured at its own speed. With
// --same-blocks it stores one 8 MiB block's worth and the pass reports a speed it does not
// have. About 7 s.
TEST_F(CliOnSimulatedDrive, ADeduplicatingDriveStoresEverySectorUnlessTheSameBlocksAreSent) {
  SIMDRIVE_SKIP_IF_UNAVAILABLE();
  SimDrive::TConfig Config;
  Config.Speed = 25;
  Config.Capacity = 160_MiB;
  Config.Dedup = true;
  Config.CarryUs = 10'000;
  constexpr std::uint64_t SectorsInABlock = (8_MiB) / 4_KiB;
  for (const bool Same : {false, true}) {
    SCOPED_TRACE(Same ? "--same-blocks" : "default");
    SimDrive::TSimDrive Drive(Config);
    ASSERT_TRUE(Drive.Mounted()) << Drive.Error();
    const std::string Result = Capture.Path().string() + "/dedup.json";
    std::vector<std::string> Arguments{"--quiet", "--json", Result};
    if (Same) {
      Arguments.emplace_back("--same-blocks");
    }
    Arguments.push_back(Drive.DrivePath());
    const TProcessResult Run = RunCliProcess(Arguments, Capture.Path().string());
    ASSERT_EQ(Run.ExitCode, 0) << Run.Errors << Run.Output;
    const SimDrive::TStats Stats = Drive.Stats();
    const std::uint64_t Sectors = Stats.BytesWritten / 4_KiB;
    ASSERT_GE(Sectors, 16 * SectorsInABlock);
    const json Document = json::parse(ReadWholeFile(Result), nullptr, false);
    ASSERT_FALSE(Document.is_discarded());
    EXPECT_EQ(Document.at("settings").at("data"), Same ? "same_blocks" : "unique_sectors");
    const double Throughput = Document.at("passes").at(0).at("throughput_mib_s").get<double>();
    if (Same) {
      EXPECT_LE(Stats.NewContentBlocks, SectorsInABlock) << "one block's sectors, once";
      EXPECT_GT(Throughput, 2 * Config.Speed) << "faster than any write reached the drive";
    } else {
      EXPECT_EQ(Stats.NewContentBlocks, Sectors) << "every sector sent is new to the drive";
      EXPECT_LT(Throughput, Config.Speed * 1.1);
    }
  }
}

}  // namespace
