// The side-by-side table of runs: the figures of each pass and the drifts of the mean speed.
#include "results/Compare.Table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "Test.Lines.h"
#include "text/Text.Catalogue.h"
#include "text/Text.Table.h"

namespace {

// The texts in Language for one test; Korean again after it.
struct TLanguageScope {
  explicit TLanguageScope(const char* Language) { SetTextLanguage(Language); }
  ~TLanguageScope() { SetTextLanguage("ko"); }
  TLanguageScope(const TLanguageScope&) = delete;
  TLanguageScope& operator=(const TLanguageScope&) = delete;
};

TPassResult Pass(std::int32_t Number, std::int64_t Mean, std::optional<std::int64_t> CacheMiB,
                 TPassEnd End = TPassEnd::Completed) {
  TPassResult Result;
  Result.Number = Number;
  Result.MeanSpeed = Mean;
  // Half the mean of speeds, so that the table shows which of the two it leads with.
  Result.Analysis.Throughput = static_cast<double>(Mean) / 2.0;
  Result.SlowSharePct = 2.25;
  Result.End = End;
  TPassFigures& Figures = Result.Analysis.Figures.emplace();
  Figures.LastSpeed = 90.4;
  Figures.Slowest1s = TSlowestWindow{12.6, 100.0};
  if (CacheMiB) {
    Figures.Cache = TCacheFigures{*CacheMiB, 1400.5, 120.5};
  }
  return Result;
}

// Cells split on runs of two spaces or more, as the columns are set apart.
std::vector<std::string> Cells(const std::string& Line) {
  std::vector<std::string> Result;
  std::size_t Start = 0;
  while (Start < Line.size()) {
    std::size_t End = Line.find("  ", Start);
    Result.push_back(Line.substr(Start, End - Start));
    if (End == std::string::npos) {
      break;
    }
    Start = Line.find_first_not_of(' ', End);
  }
  return Result;
}

std::vector<TNamedRun> BeforeAndAfter() {
  TNamedRun Before{"before.json", {}};
  Before.Run.Drive.Model = "Flash Disk";
  Before.Run.Passes = {Pass(1, 400, 4096), Pass(2, 300, 800)};
  TNamedRun After{"after.json", {}};
  After.Run.Setting.DrivePath = "/mnt/usb/";  // no model known: the folder names it
  After.Run.Passes = {Pass(1, 500, std::nullopt, TPassEnd::Cancelled), Pass(3, 250, 512)};
  TPassResult TooShort;
  TooShort.Number = 4;
  TooShort.MeanSpeed = 0;
  TooShort.Analysis.Throughput = 3.46;  // a slow drive's, with one decimal
  After.Run.Passes.push_back(TooShort);
  return {Before, After};
}

TEST(CompareTable, EveryPassOfEveryRunWithItsDrifts) {
  const TLanguageScope English("en");
  const std::vector<std::string> Table = SplitLines(CompareTable(BeforeAndAfter()));
  ASSERT_EQ(Table.size(), 6u);
  using TRow = std::vector<std::string>;
  EXPECT_EQ(Cells(Table[0]), (TRow{"RUN", "DRIVE", "PASS", "THROUGHPUT MiB/s", "MEAN MiB/s",
                                   "CACHE", "IN CACHE MiB/s", "AFTER CACHE MiB/s", "LAST MiB/s",
                                   "SLOW %", "SLOWEST 1s MiB/s", "END", "DRIFT", "VS RUN 1"}));
  // The drifts follow the throughput.
  EXPECT_EQ(Cells(Table[1]), (TRow{"before.json", "Flash Disk", "1", "200", "400", "4.0GiB", "1400",
                                   "120", "90", "2.3", "13", "completed", "-", "-"}));
  EXPECT_EQ(Cells(Table[2]), (TRow{"before.json", "Flash Disk", "2", "150", "300", "800MiB", "1400",
                                   "120", "90", "2.3", "13", "completed", "-25.0%", "-"}));
  EXPECT_EQ(Cells(Table[3]), (TRow{"after.json", "/mnt/usb/", "1", "250", "500", "none", "-", "-",
                                   "90", "2.3", "13", "cancelled", "-", "+25.0%"}));
  // Pass 3 has no pass 3 in the first run to compare with.
  EXPECT_EQ(Cells(Table[4]), (TRow{"after.json", "/mnt/usb/", "3", "125", "250", "512MiB", "1400",
                                   "120", "90", "2.3", "13", "completed", "-50.0%", "-"}));
  EXPECT_EQ(Cells(Table[5]), (TRow{"after.json", "/mnt/usb/", "4", "3.5", "0", "-", "-", "-", "-",
                                   "0.0", "-", "completed", "-98.6%", "-"}));
}

// Korean, the program's own language, by default: the titles and the words of the cells.
TEST(CompareTable, TitlesAndWordsInTheTextLanguage) {
  const std::vector<std::string> Table = SplitLines(CompareTable(BeforeAndAfter()));
  EXPECT_EQ(Cells(Table[0]), (std::vector<std::string>{
                                 "실행", "드라이브", "회차", "처리량 MiB/s", "평균 MiB/s", "캐시",
                                 "캐시 내 MiB/s", "캐시 이후 MiB/s", "마지막 MiB/s", "느린 쓰기 %",
                                 "최저 1초 MiB/s", "종료", "변화", "실행 1 대비"}));
  EXPECT_EQ(Cells(Table[3])[5], "없음");
  EXPECT_EQ(Cells(Table[3])[11], "취소");
  EXPECT_EQ(Cells(Table[1])[11], "완료");
}

// Wider than the terminal: one block a run, every line within the width (Hangul counted as two
// columns), each figure still there once a pass; the table as it is where it fits.
TEST(CompareTable, TooWideForTheTerminalStacksOneBlockARun) {
  for (const char* Language : {"ko", "en"}) {
    SCOPED_TRACE(Language);
    const TLanguageScope Scope(Language);
    const std::vector<TNamedRun> Runs = BeforeAndAfter();
    const std::string Wide = CompareTable(Runs);
    EXPECT_EQ(CompareTable(Runs, 300), Wide);
    std::size_t WideWidth = 0;
    for (const std::string& Line : SplitLines(Wide)) {
      WideWidth = std::max(WideWidth, DisplayWidth(Line));
    }
    ASSERT_GT(WideWidth, 80u) << Wide;
    EXPECT_EQ(CompareTable(Runs, WideWidth), Wide);

    for (const std::size_t Width : {std::size_t{80}, std::size_t{60}}) {
      SCOPED_TRACE(Width);
      const std::string Stacked = CompareTable(Runs, Width);
      const std::vector<std::string> StackedLines = SplitLines(Stacked);
      for (const std::string& Line : StackedLines) {
        EXPECT_LE(DisplayWidth(Line), Width) << Line;
      }
      // A block a run, under its name and drive, a blank line between.
      EXPECT_EQ(StackedLines[0], "before.json: Flash Disk");
      EXPECT_NE(std::find(StackedLines.begin(), StackedLines.end(), "after.json: /mnt/usb/"),
                StackedLines.end());
      EXPECT_EQ(std::count(StackedLines.begin(), StackedLines.end(), ""), 1);
      // Pass 2 of the first run: its drift since pass 1 beside its title.
      const std::string Drift = std::string(Language) == "ko" ? "변화" : "DRIFT";
      EXPECT_NE(Stacked.find(Drift), std::string::npos);
      EXPECT_NE(Stacked.find("-25.0%"), std::string::npos) << Stacked;
      EXPECT_NE(Stacked.find("-98.6%"), std::string::npos) << Stacked;
      EXPECT_NE(Stacked.find(std::string(Language) == "ko" ? "  3회차\n" : "  Pass 3\n"),
                std::string::npos)
          << Stacked;
    }
    // Too narrow for two figures a line: one a line, still every one.
    const std::vector<std::string> Narrow = SplitLines(CompareTable(Runs, 30));
    const std::vector<std::string> At80 = SplitLines(CompareTable(Runs, 80));
    EXPECT_GT(Narrow.size(), At80.size());
  }
}

// Runs of different drives are said so, naming each; the serial decides where both runs know
// it, else the model; a run that knows neither cannot be told apart and warns of nothing.
TEST(CompareTable, DifferentDrivesAreNamedInTheWarning) {
  const auto Run = [](const char* Name, const char* Model, const char* Serial) {
    TNamedRun Named{Name, {}};
    Named.Run.Drive.Model = Model;
    Named.Run.Drive.Serial = Serial;
    return Named;
  };
  const struct {
    std::vector<TNamedRun> Runs;
    bool Warns;
  } Cases[] = {
      {{Run("a.json", "Disk A", "1"), Run("b.json", "Disk A", "1")}, false},
      {{Run("a.json", "Disk A", "1"), Run("b.json", "Disk A", "2")}, true},
      {{Run("a.json", "Disk A", "1"), Run("b.json", "Disk A (fw 2)", "1")}, false},
      {{Run("a.json", "Disk A", ""), Run("b.json", "Disk B", "")}, true},
      {{Run("a.json", "Disk A", "1"), Run("b.json", "Disk A", "")}, false},
      {{Run("a.json", "", ""), Run("b.json", "Disk B", "2")}, false},
      {{Run("a.json", "Disk A", ""), Run("b.json", "Disk A", ""), Run("c.json", "Disk C", "")},
       true},
      {{Run("a.json", "Disk A", "1")}, false},
  };
  for (const auto& Case : Cases) {
    const std::string Warning = DifferentDrivesWarning(Case.Runs);
    EXPECT_EQ(!Warning.empty(), Case.Warns) << Case.Runs.back().Name << ": " << Warning;
  }
  EXPECT_EQ(DifferentDrivesWarning(Cases[1].Runs),
            "서로 다른 드라이브의 결과입니다: a.json = Disk A (일련번호 1), b.json = Disk A "
            "(일련번호 2)");
  const TLanguageScope English("en");
  EXPECT_EQ(DifferentDrivesWarning(Cases[3].Runs),
            "Results of different drives: a.json = Disk A, b.json = Disk B");
  // Above a table: a drive a line, the same drive once.
  EXPECT_EQ(DifferentDrivesWarning(Cases[6].Runs, false),
            "Results of different drives:\n  a.json = Disk A\n  c.json = Disk C");
}

// Without a serial, the drives' other traits decide: the model, the block device, the volume's
// size and the folder; any that both runs know and that differ makes a warning (a stick against
// a loop device, neither with a model, was compared as one drive).
TEST(CompareTable, WithoutSerialOrModelTheDeviceSizeAndFolderTellDrivesApart) {
  const auto Run = [](const char* Name, const char* Device, std::int64_t SizeMiB,
                      const char* Folder) {
    TNamedRun Named{Name, {}};
    Named.Run.Drive.Device = Device;
    Named.Run.Volume.SizeBytes = SizeMiB * 1024 * 1024;
    Named.Run.Setting.DrivePath = Folder;
    return Named;
  };
  const struct {
    std::vector<TNamedRun> Runs;
    bool Warns;
  } Cases[] = {
      {{Run("a.json", "/dev/sdb", 1024, "/mnt/a/"), Run("b.json", "/dev/sdb", 1024, "/mnt/a/")},
       false},
      {{Run("a.json", "/dev/sdb", 1024, "/mnt/a/"), Run("b.json", "/dev/loop0", 1024, "/mnt/a/")},
       true},
      {{Run("a.json", "/dev/sdb", 1024, "/mnt/a/"), Run("b.json", "/dev/sdb", 2048, "/mnt/a/")},
       true},
      {{Run("a.json", "/dev/sdb", 1024, "/mnt/a/"), Run("b.json", "/dev/sdb", 1024, "/mnt/b/")},
       true},
      {{Run("a.json", "", 1024, "/mnt/a/"), Run("b.json", "/dev/sdb", 1024, "/mnt/a/")}, false},
  };
  for (const auto& Case : Cases) {
    const std::string Warning = DifferentDrivesWarning(Case.Runs);
    EXPECT_EQ(!Warning.empty(), Case.Warns) << Case.Runs.back().Name << ": " << Warning;
  }
  const TLanguageScope English("en");
  EXPECT_EQ(DifferentDrivesWarning(Cases[1].Runs),
            "Results of different drives: a.json = /mnt/a/ (/dev/sdb, 1.0GiB), b.json = /mnt/a/ "
            "(/dev/loop0, 1.0GiB)");
  // The same model on two devices: the folder is shown beside the model.
  std::vector<TNamedRun> SameModel = Cases[3].Runs;
  for (TNamedRun& Named : SameModel) {
    Named.Run.Drive.Model = "Stick";
  }
  EXPECT_EQ(DifferentDrivesWarning(SameModel),
            "Results of different drives: a.json = Stick (/mnt/a/, /dev/sdb, 1.0GiB), b.json = "
            "Stick (/mnt/b/, /dev/sdb, 1.0GiB)");
}

// The table at the end of a run over several drives: a row each, with its last pass's figures,
// what the read-back found and how the drive's run ended; a drive without a pass has dashes.
TEST(DrivesTable, ARowForEachDriveWithItsLastPass) {
  TRunResult Verified;
  Verified.Passes = {Pass(1, 400, 4096), Pass(2, 300, 800)};
  Verified.Passes[1].Verify.emplace();
  TRunResult Damaged;
  Damaged.Passes = {Pass(1, 100, std::nullopt)};
  Damaged.Passes[0].Verify.emplace().OverwrittenMiB = 8.0;
  TRunResult CutShort;
  CutShort.Passes = {Pass(1, 100, 16, TPassEnd::Cancelled)};
  CutShort.Passes[0].Verify.emplace().Complete = false;

  const std::vector<TDriveOutcome> Drives = {{"usb0", &Verified, "done"},
                                             {"usb1", &Damaged, "damaged"},
                                             {"sd", &CutShort, "cancelled"},
                                             {"nvme", nullptr, "refused"}};
  const std::vector<std::string> Korean = SplitLines(DrivesTable(Drives));
  ASSERT_EQ(Korean.size(), 5u);
  using TRow = std::vector<std::string>;
  EXPECT_EQ(Cells(Korean[0]),
            (TRow{"드라이브", "회차 수", "처리량 MiB/s", "평균 MiB/s", "캐시", "캐시 내 MiB/s",
                  "캐시 이후 MiB/s", "느린 쓰기 %", "검증 결과", "종료"}));
  EXPECT_EQ(Cells(Korean[1]), (TRow{"usb0", "2", "150", "300", "800MiB", "1400", "120", "2.3",
                                    "이상 없음", "정상 종료"}));
  EXPECT_EQ(Cells(Korean[2]),
            (TRow{"usb1", "1", "50", "100", "없음", "-", "-", "2.3", "손상 있음", "손상 있음"}));
  EXPECT_EQ(Cells(Korean[3]).back(), "취소");
  EXPECT_EQ(Cells(Korean[3])[8], "일부만 검증");
  EXPECT_EQ(Cells(Korean[4]).back(), "거부됨");
  const TLanguageScope English("en");
  const std::vector<std::string> Table = SplitLines(DrivesTable(Drives));
  ASSERT_EQ(Table.size(), 5u);
  EXPECT_EQ(Cells(Table[0]),
            (TRow{"DRIVE", "PASSES", "THROUGHPUT MiB/s", "MEAN MiB/s", "CACHE", "IN CACHE MiB/s",
                  "AFTER CACHE MiB/s", "SLOW %", "VERIFY", "END"}));
  EXPECT_EQ(Cells(Table[1]),
            (TRow{"usb0", "2", "150", "300", "800MiB", "1400", "120", "2.3", "intact", "done"}));
  EXPECT_EQ(Cells(Table[2]),
            (TRow{"usb1", "1", "50", "100", "none", "-", "-", "2.3", "damaged", "damaged"}));
  EXPECT_EQ(Cells(Table[3]),
            (TRow{"sd", "1", "50", "100", "16MiB", "1400", "120", "2.3", "partial", "cancelled"}));
  EXPECT_EQ(Cells(Table[4]), (TRow{"nvme", "0", "-", "-", "-", "-", "-", "-", "-", "refused"}));

  // On an 80-column terminal the table is a block a drive, in either language, every figure
  // still there.
  for (const char* Language : {"ko", "en"}) {
    const TLanguageScope Scope(Language);
    const std::string Wide = DrivesTable(Drives);
    ASSERT_GT(WidestLine(Wide), 80u) << "the case no longer needs stacking";
    const std::vector<std::string> Stacked = SplitLines(DrivesTable(Drives, 80));
    for (const std::string& Line : Stacked) {
      EXPECT_LE(DisplayWidth(Line), 80u) << Line;
    }
    EXPECT_EQ(std::count(Stacked.begin(), Stacked.end(), "usb0"), 1) << Language;
    EXPECT_EQ(std::count(Stacked.begin(), Stacked.end(), "nvme"), 1) << Language;
    const std::string Joined = DrivesTable(Drives, 80);
    for (const char* Figure : {"800MiB", "1400", "120", "2.3"}) {
      EXPECT_NE(Joined.find(Figure), std::string::npos) << Figure;
    }
    EXPECT_NE(Joined.find(DriveStateText("refused")), std::string::npos);
  }
}

TEST(CompareTable, DriftNeedsABaseAboveZero) {
  EXPECT_EQ(DriftPercent(0.0, 100.0), std::nullopt);
  EXPECT_EQ(DriftPercent(200.0, 150.0), -25.0);
}

}  // namespace

namespace {

TEST(CompareFigure, OneCurveAPassAgainstDataWritten) {
  TNamedRun Before{"before.json", {}};
  Before.Run.Drive.Model = "Flash Disk";
  Before.Run.Passes = {Pass(1, 400, 4096)};
  Before.Run.Passes[0].StartTime = "2026-12-10T12:13:05+09:00";
  Before.Run.Passes[0].WriteSeconds = {0.01, 0.02, 0.08};
  TNamedRun After{"after.json", {}};
  After.Run.Passes = {Pass(1, 500, 512), Pass(2, 500, 512)};
  After.Run.Passes[1].WriteSeconds = {0.04};  // pass 1 kept no write times: no curve

  const TPlotFigure Figure = CompareFigure({Before, After});
  ASSERT_EQ(Figure.Curves.size(), 2u);
  EXPECT_EQ(Figure.Title, "Varnell: 실행 2개의 쓰기 속도");
  EXPECT_EQ(Figure.Curves[0].Label, "before.json 1회차");
  EXPECT_EQ(
      Figure.Curves[0].Points,
      (std::vector<TPlotPoint>{{8.0 / 1024, 800.0}, {16.0 / 1024, 400.0}, {24.0 / 1024, 100.0}}));
  EXPECT_EQ(Figure.XTitle, "쓴 용량 (GiB)");
  // Or against the share left, as the window draws a run.
  const TPlotFigure Left = CompareFigure({Before, After}, TChartXAxis::Left);
  EXPECT_TRUE(Left.XFalls);
  EXPECT_EQ(Left.Curves[1].Points,
            (std::vector<TPlotPoint>{{Pass(2, 500, 512).RemainPctFirst, 200.0}}));
  EXPECT_EQ(Figure.Curves[1].Label, "after.json 2회차");
  EXPECT_EQ(Figure.Caption, (std::vector<std::string>{"before.json: Flash Disk, 2026/12/10 12:13",
                                                      "after.json: -"}));
  const TLanguageScope English("en");
  const TPlotFigure InEnglish = CompareFigure({Before, After});
  EXPECT_EQ(InEnglish.Title, "Varnell: write speed of 2 runs");
  EXPECT_EQ(InEnglish.Curves[1].Label, "after.json pass 2");
  EXPECT_EQ(InEnglish.XTitle, "Data written (GiB)");
}

// However many runs are given, the figure holds at most CompareMostCurves curves, whole runs
// in their order, and says how many runs it left out: drawing costs grow faster than the
// curves, and no one reads a thousand lines of five colours.
TEST(CompareFigure, ManyRunsAreBoundedAndTheRestSaid) {
  std::vector<TNamedRun> Runs;
  for (int Index = 0; Index < 300; ++Index) {
    TNamedRun Run{"run" + std::to_string(Index) + ".json", {}};
    Run.Run.Passes = {Pass(1, 400, 4096), Pass(2, 400, 4096)};
    Run.Run.Passes[0].WriteSeconds = {0.01, 0.02};
    Run.Run.Passes[1].WriteSeconds = {0.01, 0.02};
    Runs.push_back(std::move(Run));
  }
  const TPlotFigure Figure = CompareFigure(Runs);
  ASSERT_EQ(Figure.Curves.size(), CompareMostCurves);
  EXPECT_EQ(Figure.Curves.back().Label,
            "run" + std::to_string(CompareMostCurves / 2 - 1) + ".json 2회차");
  EXPECT_EQ(Figure.Caption.size(), CompareMostCurves / 2);
  EXPECT_EQ(Figure.Title, "Varnell: 실행 300개의 쓰기 속도");
  const std::string LeftOut = std::to_string(300 - CompareMostCurves / 2);
  EXPECT_NE(Figure.Note.find("차트에 없는 실행 " + LeftOut + "개"), std::string::npos)
      << Figure.Note;
  const TLanguageScope English("en");
  EXPECT_NE(CompareFigure(Runs).Note.find(LeftOut + " runs not drawn"), std::string::npos);
}

}  // namespace
