// varnell-cli on a real ext4 filesystem on a loop device that the block I/O controller (cgroup v1
// blkio, write_bps_device) holds to 40 MiB/s for the program: what the analysis says of a
// drive whose speed is set by the kernel, not by the program's own writes. Needs root, a free
// loop device, mkfs.ext4 and the blkio controller; skipped with the reason otherwise.
//
// The throttle holds the writes that the program's own process hands to the loop device, which
// direct I/O (the default) does. It does not hold buffered writes back reliably: version 1 of
// the controller does not charge write-back to the group that dirtied the pages (a buffered fill
// of 256 MiB here flushed at 134 MiB/s), so the drive's speed through the flushes is tested on
// the simulated drive instead.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/Cli.Process.h"
#include "device/Run.Command.h"
#include "engine/Scratch.Volume.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* BlkioRoot = "/sys/fs/cgroup/blkio";
constexpr double ThrottleMiBs = 40.0;
constexpr std::int64_t ImageMiB = 400;

// An image file, its loop device, an ext4 filesystem mounted from it, and a control group that
// holds writes to the device to ThrottleMiBs; each undone in reverse order, only what was made.
class TThrottledLoop {
 public:
  explicit TThrottledLoop(const fs::path& Folder)
      : FImage(Folder / "disk.img"), FMount(Folder / "mnt") {}
  ~TThrottledLoop() {
    if (FMounted) {
      RunCommand("umount '" + FMount.string() + "' 2>/dev/null");
    }
    if (!FLoop.empty()) {
      RunCommand("losetup -d " + FLoop + " 2>/dev/null");
    }
    if (!FGroup.empty()) {
      rmdir(FGroup.c_str());
    }
  }

  // Empty when ready, else why not.
  std::string Create() {
    if (geteuid() != 0) {
      return "needs root";
    }
    if (!fs::exists(fs::path(BlkioRoot) / "blkio.throttle.write_bps_device")) {
      return std::string("no cgroup v1 blkio controller at ") + BlkioRoot;
    }
    if (!HasTool("losetup") || !HasTool("mkfs.ext4")) {
      return "needs losetup and mkfs.ext4";
    }
    int Code = 0;
    RunCommand("truncate -s " + std::to_string(ImageMiB) + "M '" + FImage.string() + "'", &Code);
    std::string Loop = RunCommand("losetup -f --show '" + FImage.string() + "' 2>/dev/null", &Code);
    Loop.erase(std::remove(Loop.begin(), Loop.end(), '\n'), Loop.end());
    if (Code != 0 || Loop.rfind("/dev/loop", 0) != 0) {
      return "no free loop device";
    }
    FLoop = Loop;
    // Everything initialised now: no lazy initialisation writes behind the fill's back.
    RunCommand(
        "mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 " + FLoop + " >/dev/null 2>&1",
        &Code);
    fs::create_directories(FMount);
    if (Code != 0) {
      return "mkfs.ext4 failed";
    }
    RunCommand("mount " + FLoop + " '" + FMount.string() + "' 2>/dev/null", &Code);
    if (Code != 0) {
      return "mount failed";
    }
    FMounted = true;
    struct stat Device {};
    if (stat(FLoop.c_str(), &Device) != 0) {
      return "cannot stat " + FLoop;
    }
    FGroup = std::string(BlkioRoot) + "/varnell-test-" + std::to_string(getpid());
    if (mkdir(FGroup.c_str(), 0755) != 0) {
      FGroup.clear();
      return "cannot make a blkio group";
    }
    const std::string Rule = std::to_string(major(Device.st_rdev)) + ":" +
                             std::to_string(minor(Device.st_rdev)) + " " +
                             std::to_string(static_cast<long long>(ThrottleMiBs * 1048576));
    if (!WriteTo(FGroup + "/blkio.throttle.write_bps_device", Rule)) {
      return "the blkio group takes no write limit";
    }
    FProcs = FGroup + "/cgroup.procs";
    return {};
  }

  std::string Folder() const { return FMount.string() + "/"; }

  // In the child, before the program starts: into the group (0 is the writing process).
  void Join() const {
    const int File = open(FProcs.c_str(), O_WRONLY | O_CLOEXEC);
    if (File >= 0) {
      [[maybe_unused]] const ssize_t Written = write(File, "0", 1);
      close(File);
    }
  }

 private:
  static bool WriteTo(const std::string& Path, const std::string& Text) {
    const int File = open(Path.c_str(), O_WRONLY | O_CLOEXEC);
    if (File < 0) {
      return false;
    }
    const bool Done = write(File, Text.data(), Text.size()) == static_cast<ssize_t>(Text.size());
    close(File);
    return Done;
  }

  fs::path FImage;
  fs::path FMount;
  std::string FLoop;
  bool FMounted = false;
  std::string FGroup;
  std::string FProcs;
};

class CliOnThrottledLoop : public ::testing::Test {
 protected:
  // Fills the throttled filesystem, leaving Leave, with the program in the throttled group, and
  // returns the pass of its result file.
  json FillPass(const std::string& Leave) {
    const std::string Result = Capture.Path().string() + "/result.json";
    std::vector<std::string> Arguments{"--quiet", "--json", Result, "--leave", Leave};
    Arguments.push_back(Loop.Folder());
    const TProcessResult Run =
        RunCliProcess(Arguments, Capture.Path().string(), {}, {}, [this] { Loop.Join(); });
    EXPECT_EQ(Run.ExitCode, 0) << Run.Errors << Run.Output;
    Output = Run.Output;
    const json Document = json::parse(ReadWholeFile(Result), nullptr, false);
    if (Document.is_discarded() || Document.at("passes").size() != 1) {
      ADD_FAILURE() << "no result of one pass: " << Run.Output;
      return {};
    }
    return Document.at("passes").at(0);
  }

  TScratchFolder Work;
  TScratchFolder Capture;
  TThrottledLoop Loop{Work.Path()};
  std::string Output;
};

// Unbuffered: every write waits for the throttle, so the speed the analysis ends with is the
// throttle's, and so is the throughput; the longest write is named with its time. About 8 s.
TEST_F(CliOnThrottledLoop, AnUnbufferedFillEndsAtTheThrottlesSpeed) {
  if (const std::string Why = Loop.Create(); !Why.empty()) {
    GTEST_SKIP() << Why;
  }
  const json Pass = FillPass("80MiB");
  ASSERT_TRUE(Pass.is_object());
  const json& Analysis = Pass.at("analysis");
  SCOPED_TRACE(Analysis.dump());
  ASSERT_FALSE(Analysis.at("too_short").get<bool>());
  EXPECT_NEAR(Analysis.at("last_mib_s").get<double>(), ThrottleMiBs, ThrottleMiBs * 0.15);
  EXPECT_NEAR(Analysis.at("throughput_mib_s").get<double>(), ThrottleMiBs, ThrottleMiBs * 0.15);
  if (Analysis.at("post_cache_mib_s").is_number()) {
    EXPECT_NEAR(Analysis.at("post_cache_mib_s").get<double>(), ThrottleMiBs, ThrottleMiBs * 0.15);
  }
  // An 8 MiB write takes at least what the throttle lets through in its time.
  const double Longest = Analysis.at("longest_write").at("seconds").get<double>();
  EXPECT_GE(Longest, 8.0 / ThrottleMiBs * 0.85);
  EXPECT_NE(Output.find("최장 지연 : "), std::string::npos) << Output;
}

}  // namespace
