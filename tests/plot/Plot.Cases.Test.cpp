// Charts of the cases people look at: a drive with a clean cache knee, a bursty one, a
// repeating run with a saved run laid over it, a fake stick; in both languages. With
// VARNELL_SCREENSHOT_DIR set, the pictures are also kept there to be looked at.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/Analysis.Pass.h"
#include "plot/Plot.Render.h"
#include "results/Chart.Model.h"
#include "tests/analysis/Curve.Maker.h"
#include "text/Text.Catalogue.h"

namespace {

// A pass's result from its writes, as a run records it: the share free falling from 95 % to
// Last %, the analysis made from the writes.
TPassResult PassOf(std::int32_t Number, std::vector<TWriteRecord> Writes, double Last = 2.0) {
  TPassResult Pass;
  Pass.Number = Number;
  for (std::size_t Index = 0; Index < Writes.size(); ++Index) {
    Writes[Index].RemainPercent =
        95.0 - (95.0 - Last) * static_cast<double>(Index) / static_cast<double>(Writes.size() - 1);
    Pass.WriteSeconds.push_back(Writes[Index].Seconds);
  }
  Pass.Analysis = AnalysePass(Writes);
  Pass.Writes = static_cast<std::int32_t>(Writes.size());
  double Sum = 0.0;
  for (const TWriteRecord& Write : Writes) {
    Sum += Write.SpeedInMiB;
  }
  Pass.MeanSpeed = static_cast<std::int64_t>(Sum / static_cast<double>(Writes.size()));
  Pass.RemainPctFirst = 95.0;
  Pass.RemainPctLast = Last;
  return Pass;
}

TPassVerifyResult Intact(double MiB) {
  TPassVerifyResult Verify;
  Verify.ReadMiB = Verify.IntactMiB = Verify.UsableMiB = MiB;
  return Verify;
}

TRunResult CleanKnee() {
  TRunResult Run;
  Run.Passes = {PassOf(1, TCurve(7).Steady(96, 420, 0.15).Steady(1500, 62, 0.25))};
  Run.Passes[0].Verify = Intact(1596 * 8.0);
  return Run;
}

// A slow drive whose writes now and then return at once into its buffer (thousands of MiB/s,
// one in 150) and now and then wait a second: the spikes must not flatten the curve.
TRunResult Bursty() {
  TCurve Curve(11);
  for (int Burst = 0; Burst < 12; ++Burst) {
    Curve.Steady(149, 42, 0.35).Steady(1, 5200 + 150.0 * Burst);
    if (Burst % 4 == 3) {
      Curve.Stall(1.5);
    }
  }
  TRunResult Run;
  Run.Passes = {PassOf(1, Curve)};
  return Run;
}

TRunResult Repeating(std::uint32_t Seed, double Fresh, double Worn) {
  TRunResult Run;
  Run.Setting.InfiniteRepetition = true;
  for (std::int32_t Number = 1; Number <= 5; ++Number) {
    TCurve Curve(Seed + static_cast<std::uint32_t>(Number));
    if (Number == 1) {
      Curve.Steady(128, Fresh, 0.2);
    }
    Curve.Steady(Number == 5 ? 500 : 1200, Worn - Number * 3, 0.3);
    Run.Passes.push_back(PassOf(Number, Curve, Number == 5 ? 50.0 : 2.0));
  }
  Run.Passes.back().End = TPassEnd::Cancelled;
  return Run;
}

// A stick that says 32 GiB and keeps 4: fast into its small cache, then slow, and the
// read-back finds most of the data overwritten.
TRunResult FakeStick() {
  TRunResult Run;
  Run.Passes = {PassOf(1, TCurve(3).Steady(32, 90, 0.2).Steady(900, 9, 0.35))};
  TPassVerifyResult Verify;
  Verify.ReadMiB = 932 * 8.0;
  Verify.IntactMiB = 4096;
  Verify.OverwrittenMiB = Verify.ReadMiB - 4096;
  Verify.UsableMiB = 4096;
  Verify.StoredMiB = 4096;
  Run.Passes[0].Verify = Verify;
  return Run;
}

struct TCase {
  const char* Name;
  TPlotFigure Figure;
};

std::vector<TCase> Cases(TChartXAxis Axis) {
  static const TSetting Setting = [] {
    TSetting Made;
    Made.DrivePath = "/media/me/STICK/";
    return Made;
  }();
  const TChartCaption Caption{&Setting, "2026/12/11 10:20"};
  std::vector<TCase> Made;
  Made.push_back({"clean-knee", ChartModelOf(CleanKnee()).Figure({Axis, false, false}, Caption)});
  Made.push_back({"bursty", ChartModelOf(Bursty()).Figure({Axis, false, true}, Caption)});
  TChartModel Repeats = ChartModelOf(Repeating(20, 380, 70));
  Repeats.AddOverlay("last-month.json", Repeating(40, 300, 60));
  Made.push_back({"repeating", Repeats.Figure({Axis, false, false}, Caption)});
  Made.push_back({"fake-stick", ChartModelOf(FakeStick()).Figure({Axis, true, false}, Caption)});
  return Made;
}

// Every text the figure puts in the picture.
std::string AllText(const TPlotFigure& Figure) {
  std::string Text = Figure.Title + "\n" + Figure.XTitle + "\n" + Figure.Note + "\n";
  for (const std::string& Line : Figure.Caption) {
    Text += Line + "\n";
  }
  for (const TPlotCurve& Curve : Figure.Curves) {
    Text += Curve.Label + "\n";
  }
  for (const TPlotKnee& Knee : Figure.Knees) {
    Text += Knee.Label + "\n";
  }
  for (const TPlotStep& Step : Figure.Steps) {
    Text += Step.Label + "\n";
  }
  return Text;
}

QByteArray Svg(const TPlotFigure& Figure, const QTemporaryDir& Folder) {
  const std::string Path = Folder.filePath(QStringLiteral("chart.svg")).toStdString();
  EXPECT_EQ(SavePlot(Figure, Path), "");
  QFile File(QString::fromStdString(Path));
  EXPECT_TRUE(File.open(QIODevice::ReadOnly));
  return File.readAll();
}

TEST(PlotCases, EachPictureSaysItsAnswerInEitherLanguage) {
  EnsurePlotApplication();
  QTemporaryDir Folder;
  ASSERT_TRUE(Folder.isValid());
  const char* Shots = std::getenv("VARNELL_SCREENSHOT_DIR");
  const struct {
    const char* Language;
    TChartXAxis Axis;
    std::vector<const char*> Expected;  // by case: a text its picture must hold
  } Languages[] = {
      {"ko",
       TChartXAxis::Written,
       {"캐시 768MiB, 캐시 이후 61MiB/s", "1% 구간 처리량", "1회차 캐시 1.0GiB",
        "검증 : 손상 있음, 실제로 저장된 데이터 약 4.0GiB"}},
      {"en",
       TChartXAxis::Written,
       {"after the cache 61MiB/s", "Throughput over each 1%", "Pass 5 (cancelled)",
        "verification: damaged, data really stored about 4.0GiB"}},
      {"ko", TChartXAxis::Left, {"남은 용량 (%)", "남은 용량 (%)", "5회차 (취소됨)", "남은 용량"}},
  };
  for (const auto& Language : Languages) {
    ASSERT_TRUE(SetTextLanguage(Language.Language));
    const std::vector<TCase> Made = Cases(Language.Axis);
    for (std::size_t Index = 0; Index < Made.size(); ++Index) {
      const TCase& Case = Made[Index];
      EXPECT_NE(AllText(Case.Figure).find(Language.Expected[Index]), std::string::npos)
          << Case.Name << " " << Language.Language << ": " << Language.Expected[Index];
      // The picture holds it too (Korean text is split where the fonts change: English only).
      if (std::string(Language.Language) == "en") {
        EXPECT_TRUE(Svg(Case.Figure, Folder).contains(Language.Expected[Index])) << Case.Name;
      }
      if (Shots != nullptr) {
        const std::string Name = std::string(Case.Name) + "-" + Language.Language +
                                 (Language.Axis == TChartXAxis::Left ? "-left" : "") + ".png";
        EXPECT_EQ(SavePlot(Case.Figure, QDir(QString::fromUtf8(Shots))
                                            .filePath(QString::fromStdString(Name))
                                            .toStdString()),
                  "");
      }
    }
  }
  ASSERT_TRUE(SetTextLanguage("ko"));
}

TEST(PlotCases, TheKneeIsLabelledAndABurstyDrivesSpikesDoNotSetTheAxis) {
  EnsurePlotApplication();
  QTemporaryDir Folder;
  const std::vector<TCase> Made = Cases(TChartXAxis::Written);
  ASSERT_EQ(Made[0].Figure.Knees.size(), 1u);
  EXPECT_EQ(Made[0].Figure.Knees[0].Label, "캐시 768MiB");
  EXPECT_DOUBLE_EQ(Made[0].Figure.Knees[0].X, 0.75);
  const TPlotFigure& Bursty = Made[1].Figure;
  ASSERT_TRUE(Bursty.YTop);
  double Highest = 0.0;
  for (const TPlotPoint& Point : Bursty.Curves[0].Points) {
    Highest = std::max(Highest, Point.Y);
  }
  EXPECT_LT(*Bursty.YTop, Highest);
  EXPECT_FALSE(Bursty.Clipped.empty());
  // On a log scale a spike fits: nothing clipped.
  EXPECT_TRUE(Made[3].Figure.LogY);
  EXPECT_FALSE(Made[3].Figure.YTop);
  EXPECT_TRUE(Made[3].Figure.Clipped.empty());
  EXPECT_TRUE(Svg(Bursty, Folder).contains("(12)"));  // the marks' legend entry counts them
}

}  // namespace
