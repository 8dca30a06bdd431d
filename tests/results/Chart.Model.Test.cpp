// The one model of every speed chart: which passes it shows, where its knees and labels stand,
// what its caption answers, and how its axes are chosen.
#include "results/Chart.Model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "analysis/Analysis.Pass.h"
#include "text/Text.Catalogue.h"

namespace {

// A drive with a cache: CacheWrites writes at 400 MiB/s, then Slow writes at 60 MiB/s, the disk
// going from 90 % free to 10 %; its analysis made from those writes, as a run makes it.
TPassResult KneePass(std::int32_t Number, int CacheWrites = 96, int Slow = 300) {
  std::vector<TWriteRecord> Writes;
  const int Count = CacheWrites + Slow;
  for (int Index = 0; Index < Count; ++Index) {
    TWriteRecord Write;
    Write.WrittenInMiB = (Index + 1) * 8;
    Write.SpeedInMiB = Index < CacheWrites ? 400 : 60;
    Write.Seconds = 8.0 / Write.SpeedInMiB;
    Write.RemainPercent = 90.0 - 80.0 * Index / (Count - 1);
    Writes.push_back(Write);
  }
  TPassResult Pass;
  Pass.Number = Number;
  Pass.Analysis = AnalysePass(Writes);
  for (const TWriteRecord& Write : Writes) {
    Pass.WriteSeconds.push_back(Write.Seconds);
  }
  Pass.RemainPctFirst = 90.0;
  Pass.RemainPctLast = 10.0;
  return Pass;
}

TEST(ChartModel, KneeLabelsSayWhereTheCacheEndsInEitherLanguage) {
  EXPECT_EQ(KneeLabel("캐시 {0}", 768.0), "캐시 768MiB");
  EXPECT_EQ(KneeLabel("캐시 {0}", 1536.0), "캐시 1.5GiB");
  ASSERT_TRUE(SetTextLanguage("en"));
  EXPECT_EQ(KneeLabel("캐시 {0}", 768.0), "cache 768MiB");
  ASSERT_TRUE(SetTextLanguage("ko"));

  TRunResult Run;
  Run.Passes = {KneePass(1)};
  const TChartModel Model = ChartModelOf(Run);
  const TSetting Setting;
  // The knee stands where the cache ended on either axis: 768 MiB written, or the share of
  // the disk free after the 96th write.
  const TPlotFigure Written = Model.Figure({TChartXAxis::Written, false, false}, {&Setting, "-"});
  ASSERT_EQ(Written.Knees.size(), 1u);
  EXPECT_DOUBLE_EQ(Written.Knees[0].X, 0.75);
  EXPECT_EQ(Written.Knees[0].Label, "캐시 768MiB");
  EXPECT_FALSE(Written.XFalls);
  EXPECT_EQ(Written.XTitle, "쓴 용량 (GiB)");
  const TPlotFigure Left = Model.Figure({TChartXAxis::Left, false, false}, {&Setting, "-"});
  ASSERT_EQ(Left.Knees.size(), 1u);
  EXPECT_NEAR(Left.Knees[0].X, 90.0 - 80.0 * 95 / 395, 1e-9);
  EXPECT_TRUE(Left.XFalls);
  // The caption answers: cache, speed after it, throughput.
  ASSERT_EQ(Written.Caption.size(), 3u);
  EXPECT_EQ(Written.Caption[2].rfind("1회차 - 캐시 768MiB, 캐시 이후 60MiB/s, 처리량 ", 0), 0u)
      << Written.Caption[2];
}

TEST(ChartModel, TheAxesTransformEveryCurveStepAndRead) {
  TRunResult Run;
  Run.Passes = {KneePass(1)};
  const TChartModel Model = ChartModelOf(Run);
  const TPlotFigure Written = Model.Figure({TChartXAxis::Written, false, false}, {});
  ASSERT_EQ(Written.Curves.size(), 1u);
  const std::vector<TPlotPoint>& Points = Written.Curves[0].Points;
  ASSERT_EQ(Points.size(), 396u);
  EXPECT_DOUBLE_EQ(Points.front().X, 8.0 / 1024);
  EXPECT_DOUBLE_EQ(Points.back().X, 396 * 8.0 / 1024);
  // The steps: the cache's from 0 to the knee, the slow one from there to the end.
  ASSERT_EQ(Written.Steps.size(), 2u);
  EXPECT_DOUBLE_EQ(Written.Steps[0].FromX, 0.0);
  EXPECT_DOUBLE_EQ(Written.Steps[0].ToX, 0.75);
  EXPECT_DOUBLE_EQ(Written.Steps[1].ToX, Points.back().X);
  const TPlotFigure Left = Model.Figure({TChartXAxis::Left, false, false}, {});
  EXPECT_DOUBLE_EQ(Left.Curves[0].Points.front().X, 90.0);
  EXPECT_DOUBLE_EQ(Left.Steps[0].FromX, 90.0);

  // The live model: reads on the written axis go block by block.
  TChartModel Live;
  Live.StartPass();
  for (int Index = 0; Index < 4; ++Index) {
    Live.AddWrite(80.0 - Index, 100.0);
    Live.AddRead(80.0 - Index, 300.0);
  }
  const TPlotFigure Reads = Live.Figure({TChartXAxis::Written, false, false}, {});
  ASSERT_EQ(Reads.Curves.size(), 2u);
  EXPECT_EQ(Reads.Curves[1].Kind, TCurveKind::Read);
  EXPECT_DOUBLE_EQ(Reads.Curves[1].Points[3].X, 32.0 / 1024);
}

TEST(ChartModel, PassOneStaysBesideTheLatestWithANoteOfThoseLeftOut) {
  const struct {
    std::vector<std::int32_t> Numbers;
    std::vector<std::size_t> Shown;
    std::optional<std::pair<std::int32_t, std::int32_t>> LeftOut;
  } Cases[] = {
      {{}, {}, std::nullopt},
      {{1}, {0}, std::nullopt},
      {{1, 2, 3, 4}, {0, 1, 2, 3}, std::nullopt},
      {{1, 2, 3, 4, 5}, {0, 2, 3, 4}, std::pair{2, 2}},
      {{1, 2, 3, 4, 5, 6, 7, 8}, {0, 5, 6, 7}, std::pair{2, 5}},
  };
  for (const auto& Case : Cases) {
    std::optional<std::pair<std::int32_t, std::int32_t>> LeftOut;
    EXPECT_EQ(PassesShown(Case.Numbers, 3, LeftOut), Case.Shown);
    EXPECT_EQ(LeftOut, Case.LeftOut);
  }

  // A live run of 7 passes, the 7th cancelled: 1, 4, 5, 6 behind 7, the note for 2 and 3.
  TChartModel Model;
  TRunResult Run;
  for (std::int32_t Number = 1; Number <= 7; ++Number) {
    Model.StartPass();
    Model.AddWrite(90.0, 100.0 * Number);
    Model.AddWrite(80.0, 100.0 * Number);
    TPassResult Pass;
    Pass.Number = Number;
    Pass.End = Number == 7 ? TPassEnd::Cancelled : TPassEnd::Completed;
    Run.Passes.push_back(Pass);
  }
  Model.TakeResult(Run);
  const TPlotFigure Figure = Model.Figure({}, {});
  std::vector<std::string> Labels;
  for (const TPlotCurve& Curve : Figure.Curves) {
    Labels.push_back(Curve.Label);
  }
  EXPECT_EQ(Labels,
            (std::vector<std::string>{"1회차", "4회차", "5회차", "6회차", "7회차 (취소됨)"}));
  EXPECT_EQ(Figure.Note, "2–3회차 생략");
  ASSERT_TRUE(SetTextLanguage("en"));
  EXPECT_EQ(Model.LeftOutNote(), "passes 2–3 left out");
  ASSERT_TRUE(SetTextLanguage("ko"));

  // A saved run: the same choice, by the passes' own numbers.
  TRunResult Saved;
  for (std::int32_t Number = 1; Number <= 6; ++Number) {
    Saved.Passes.push_back(KneePass(Number, 20, 20));
  }
  const TChartModel FromFile = ChartModelOf(Saved);
  EXPECT_EQ(FromFile.Earlier().front().Number, 1);
  EXPECT_EQ(FromFile.Current().Number, 6);
  EXPECT_EQ(FromFile.LeftOutNote(), "2회차 생략");
}

TEST(ChartModel, ARareSpikeDoesNotSetTheAxisAndIsMarkedAtTheTop) {
  TPlotFigure Figure;
  Figure.Curves.push_back({"1회차", {}, false, TCurveKind::Pass, 0});
  for (int Index = 0; Index < 1000; ++Index) {
    Figure.Curves[0].Points.push_back({Index * 1.0, Index % 300 == 7 ? 6000.0 : 40.0});
  }
  ClipToPercentile(Figure);
  ASSERT_TRUE(Figure.YTop);
  EXPECT_DOUBLE_EQ(*Figure.YTop, 44.0);
  ASSERT_EQ(Figure.Clipped.size(), 4u);
  EXPECT_EQ(Figure.Clipped[0], (TPlotPoint{7.0, 44.0}));
  // Never below the half-average line (or a phase's level), which must stay in sight.
  Figure.HalfAverage = 100.0;
  ClipToPercentile(Figure);
  EXPECT_DOUBLE_EQ(*Figure.YTop, 110.0);
  EXPECT_EQ(Figure.Clipped.size(), 4u);
  // A read-back many times faster does not set the axis, nor count as spikes.
  Figure.Curves.push_back(
      {"1회차 읽기 속도", {{0.0, 4000.0}, {1.0, 4100.0}}, false, TCurveKind::Read, 0});
  ClipToPercentile(Figure);
  EXPECT_DOUBLE_EQ(*Figure.YTop, 110.0);
  EXPECT_EQ(Figure.Clipped.size(), 4u);
  EXPECT_EQ(Figure.Curves[1].Label, "1회차 읽기 속도 (축 위로 벗어남)");
  // Without spikes the top is the highest point's: nothing is clipped.
  TPlotFigure Even;
  Even.Curves.push_back({"1회차", {{0.0, 10.0}, {1.0, 20.0}}, false, TCurveKind::Pass, 0});
  ClipToPercentile(Even);
  EXPECT_DOUBLE_EQ(*Even.YTop, 20.0);
  EXPECT_TRUE(Even.Clipped.empty());
}

TEST(ChartModel, PhaseLabelsStandClearOfTheDataTheKneesAndEachOther) {
  TRunResult Run;
  Run.Passes = {KneePass(1)};
  const TPlotFigure Figure = ChartModelOf(Run).Figure({TChartXAxis::Written, false, false}, {});
  ASSERT_EQ(Figure.Steps.size(), 2u);
  for (const TPlotStep& Step : Figure.Steps) {
    ASSERT_TRUE(Step.LabelAt);
    // Above every point of the pass under it (the label hangs down from LabelAt).
    const double Height = *Figure.YTop * 0.045;
    const double Width = Figure.Curves[0].Points.back().X * 0.0075 * (Step.Label.size() + 2);
    for (const TPlotPoint& Point : Figure.Curves[0].Points) {
      if (std::abs(Point.X - Step.LabelAt->X) < Width / 2) {
        EXPECT_GT(Step.LabelAt->Y - Height, Point.Y) << Step.Label;
      }
    }
    // Not across the knee's line.
    EXPECT_GT(std::abs(Step.LabelAt->X - Figure.Knees[0].X), Width / 2) << Step.Label;
  }

  // Two short phases side by side: their labels do not overlap.
  TPlotFigure Close;
  Close.Curves.push_back({"1회차", {{0.0, 50.0}, {100.0, 50.0}}, false, TCurveKind::Pass, 0});
  Close.Steps = {{0.0, 1.0, 50.0, "500 MiB/s", {}}, {1.0, 2.0, 50.0, "510 MiB/s", {}}};
  Close.YTop = 100.0;
  PlacePhaseLabels(Close);
  const TPlotPoint A = *Close.Steps[0].LabelAt;
  const TPlotPoint B = *Close.Steps[1].LabelAt;
  const double Width = 100.0 * 0.0075 * 11;
  EXPECT_TRUE(std::abs(A.X - B.X) >= Width || std::abs(A.Y - B.Y) >= 4.5 - 1e-9);
}

TEST(ChartModel, EachKindOfCurveHasItsOwnColours) {
  std::set<std::uint32_t> Colours;
  const std::uint32_t Current = CurveColour(TCurveKind::Pass, 0, false);
  Colours.insert(Current);
  for (std::size_t Rank = 0; Rank < 3; ++Rank) {
    Colours.insert(CurveColour(TCurveKind::Pass, Rank, true));
    Colours.insert(CurveColour(TCurveKind::Overlay, Rank, true));
  }
  Colours.insert(CurveColour(TCurveKind::Read, 0, false));
  Colours.insert(0xFF0000);  // the half-average line's red
  EXPECT_EQ(Colours.size(), 9u);
}

}  // namespace
