#include <gtest/gtest.h>

#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>

#include "analysis/Analysis.Pass.h"
#include "forms/Axis.Ticks.h"
#include "forms/Speed.Chart.h"
#include "tests/forms/Forms.Fixtures.h"

namespace {

bool SortedByX(const QList<QPointF>& Points) {
  return std::is_sorted(Points.begin(), Points.end(),
                        [](const QPointF& A, const QPointF& B) { return A.x() < B.x(); });
}

bool SortedByX(const std::vector<TPlotPoint>& Points) {
  return std::is_sorted(Points.begin(), Points.end(),
                        [](const TPlotPoint& A, const TPlotPoint& B) { return A.X < B.X; });
}

bool Holds(const std::vector<TPlotPoint>& Points, const TPlotPoint& Point) {
  return std::find(Points.begin(), Points.end(), Point) != Points.end();
}

TEST(ThinnedForColumns, FewPointsAreAllKeptInAscendingOrder) {
  // As a pass delivers them: falling X, repeated X values.
  const std::vector<TPlotPoint> Points{{90, 5}, {80, 7}, {80, 3}, {70, 9}, {60, 1}};
  EXPECT_EQ(ThinnedForColumns(Points, 100, 60, 90),
            (std::vector<TPlotPoint>{{60, 1}, {70, 9}, {80, 7}, {80, 3}, {90, 5}}));
  // Only the visible range.
  EXPECT_EQ(ThinnedForColumns(Points, 100, 65, 85),
            (std::vector<TPlotPoint>{{70, 9}, {80, 7}, {80, 3}}));
}

TEST(ThinnedForColumns, ManyPointsKeepEachColumnsLowestAndHighest) {
  std::vector<TPlotPoint> Points;
  for (int Index = 0; Index < 100000; ++Index) {
    Points.push_back({100.0 - Index * 0.001, 100.0 + (Index * 7919) % 400});
  }
  Points[54321].Y = 3;     // a dip
  Points[12345].Y = 9000;  // a peak
  const std::vector<TPlotPoint> Thinned = ThinnedForColumns(Points, 500, 0, 100);
  EXPECT_LE(Thinned.size(), 1000u);
  EXPECT_GE(Thinned.size(), 900u);
  EXPECT_TRUE(SortedByX(Thinned));
  EXPECT_TRUE(Holds(Thinned, Points[54321]));
  EXPECT_TRUE(Holds(Thinned, Points[12345]));
  // Every column shows its own extremes: no column's band is lost.
  for (int Column = 0; Column < 500; Column += 50) {
    const double Left = Column * 0.2;
    double Low = 1e9, High = -1e9;
    for (const TPlotPoint& Point : Points) {
      if (Point.X >= Left && Point.X < Left + 0.2) {
        Low = std::min(Low, Point.Y);
        High = std::max(High, Point.Y);
      }
    }
    EXPECT_TRUE(std::any_of(Thinned.begin(), Thinned.end(),
                            [&](const TPlotPoint& P) { return P.X >= Left && P.Y == Low; }));
    EXPECT_TRUE(std::any_of(Thinned.begin(), Thinned.end(),
                            [&](const TPlotPoint& P) { return P.X >= Left && P.Y == High; }));
  }
}

TEST(RoundTicks, StepsOfOneTwoOrFiveTimesAPowerOfTen) {
  const struct {
    double Min, Max;
    int MaxCount;
    double Step;
    std::vector<double> Values;
    int Decimals;
  } Cases[] = {
      {12.25, 87.5, 10, 10, {20, 30, 40, 50, 60, 70, 80}, 0},
      {83.3, 89.9, 5, 2, {84, 86, 88}, 0},
      {0, 100, 5, 50, {0, 50, 100}, 0},  // 20 would give six ticks
      {10, 90, 8, 20, {20, 40, 60, 80}, 0},
      {49.63, 50.41, 4, 0.2, {49.8, 50, 50.2, 50.4}, 1},
      {12.25, 12.3, 10, 0.01, {12.25, 12.26, 12.27, 12.28, 12.29, 12.3}, 2},  // the finest step
      {2.6, 97.3, 4, 20, {20, 40, 60, 80}, 0},  // not one tick at 50 for a step of 23.7
      {7, 7, 10, 0, {}, 0},                     // an empty range has no ticks
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(testing::Message() << Case.Min << " .. " << Case.Max);
    const TAxisTicks Ticks = RoundTicks(Case.Min, Case.Max, Case.MaxCount, 0.01);
    EXPECT_DOUBLE_EQ(Ticks.Step, Case.Step);
    EXPECT_EQ(Ticks.Decimals, Case.Decimals);
    ASSERT_EQ(Ticks.Count, static_cast<int>(Case.Values.size()));
    for (int Index = 0; Index < Ticks.Count; ++Index) {
      EXPECT_NEAR(Ticks.Value(Index), Case.Values[static_cast<std::size_t>(Index)], 1e-9);
    }
  }
}

using enum TChartLineRole;

struct TSpeedChartTest : testing::Test {
  TSpeedChart Chart{nullptr, ","};

  void SetUp() override {
    Chart.resize(800, 300);
    Chart.show();
    QCoreApplication::processEvents();
  }
  void AddPass(double From, double To, int Count) {
    for (int Index = 0; Index < Count; ++Index) {
      Chart.AddPoint(From - (From - To) * Index / (Count - 1), 100 + Index % 50);
    }
  }
  // The labels the horizontal axis shows, left to right.
  QStringList LabelsX() {
    QCoreApplication::processEvents();
    const QRectF Plot = Chart.chart()->plotArea();
    std::vector<std::pair<double, QString>> Shown;
    for (QGraphicsItem* Item : Chart.scene()->items()) {
      auto* Text = dynamic_cast<QGraphicsTextItem*>(Item);
      const QRectF Box = Item->sceneBoundingRect();
      if (Text != nullptr && Text->isVisible() && Box.top() >= Plot.bottom() &&
          Text->toPlainText() != Chart.Shown().X.Title) {
        Shown.emplace_back(Box.center().x(), Text->toPlainText());
      }
    }
    std::sort(Shown.begin(), Shown.end());
    QStringList Labels;
    for (const auto& Each : Shown) {
      Labels << Each.second;
    }
    return Labels;
  }
  QPointF ValueAt(QPoint Pixel) const { return Chart.ValueAt(Pixel); }
  // The one line of Role as drawn now.
  TChartLine Line(TChartLineRole Role) const { return Chart.Shown().Only(Role); }
  TChartAxisShown X() const { return Chart.Shown().X; }
  TChartAxisShown Y() const { return Chart.Shown().Y; }
};

TEST_F(TSpeedChartTest, IsConfiguredAsTheWindowShowsIt) {
  const TChartShown Shown = Chart.Shown();
  EXPECT_EQ(Shown.Lines.front().Role, Speed);
  EXPECT_EQ(Shown.Lines.back().Role, HalfAverage);
  EXPECT_EQ(Shown.Only(Speed).Colour, QColor(68, 102, 163));
  EXPECT_EQ(Shown.Only(HalfAverage).Colour, QColor(Qt::red));
  EXPECT_FALSE(Shown.Only(HalfAverage).Visible);
  EXPECT_EQ(Shown.Only(HalfAverage).Points.at(0).y(), 25);
  EXPECT_TRUE(Shown.X.Reverse);
  EXPECT_EQ(Shown.X.Title, QStringLiteral("남은 용량 (%)"));
  EXPECT_EQ(Shown.Y.Title, QStringLiteral("속도 (MiB/s)"));
  EXPECT_FALSE(Shown.Y.Log);
  EXPECT_TRUE(Chart.chart()->title().isEmpty());
  EXPECT_TRUE(Chart.chart()->legend()->isVisible());
}

TEST_F(TSpeedChartTest, TimerShowsNewPointsThinnedWithTheAxesFollowingTheData) {
  AddPass(87.5, 12.25, 20000);
  EXPECT_EQ(Line(Speed).Points.size(), 0);  // not yet: the timer refreshes
  ASSERT_TRUE(WaitUntil([&] { return !Line(Speed).Points.empty(); }));
  EXPECT_LE(Line(Speed).Points.size(), 2 * 800);
  EXPECT_TRUE(SortedByX(Line(Speed).Points));
  EXPECT_DOUBLE_EQ(X().Min, 12.25);
  EXPECT_DOUBLE_EQ(X().Max, 87.5);
  EXPECT_EQ(Y().Min, 0);
  EXPECT_EQ(Y().Max, 150);
  EXPECT_EQ(Chart.Points().size(), 20000u);
  Chart.AddPoint(50, 2865);
  Chart.Refresh();
  EXPECT_EQ(Y().Min, 0);
  EXPECT_EQ(Y().Max, 3000);  // round ticks above the largest value
  EXPECT_EQ(Y().TickCount, 4);

  Chart.Clear();
  EXPECT_EQ(Line(Speed).Points.size(), 0);
  EXPECT_TRUE(Chart.Points().empty());
}

TEST_F(TSpeedChartTest, HalfAverageLineSpansTheAxisAndStaysAcrossClear) {
  Chart.AddPoint(80, 100);
  Chart.AddPoint(60, 200);
  Chart.RefreshHorizontalLine(false, 75);  // the axis still starts at 0: fitted first
  EXPECT_TRUE(Line(HalfAverage).Visible);
  EXPECT_EQ(Line(HalfAverage).Points, (QList<QPointF>{{60, 75}, {80, 75}}));
  Chart.Clear();
  EXPECT_TRUE(Line(HalfAverage).Visible);
  Chart.AddPoint(50, 10);
  Chart.RefreshHorizontalLine(true, 5);
  EXPECT_EQ(Line(HalfAverage).Points.at(0).y(), 5);
  EXPECT_EQ(Line(Speed).Points.size(), 1);  // the end of a pass refreshes at once
}

// The reads of a verification are a series of their own over the same axis, thinned as the
// writes are; it and its legend entry show only while it has points.
TEST_F(TSpeedChartTest, ReadSeriesShowsOnlyWithReadsAndSharesTheAxes) {
  const auto ReadMarker = [this] { return Line(Read).InLegend; };
  EXPECT_FALSE(Line(Read).Visible);
  EXPECT_FALSE(ReadMarker());
  AddPass(87.5, 12.25, 20000);
  for (int Index = 0; Index < 20000; ++Index) {
    Chart.AddReadPoint(87.5 - (87.5 - 12.25) * Index / 19999, 3000 + Index % 7);
  }
  EXPECT_TRUE(Line(Read).Visible);
  EXPECT_TRUE(ReadMarker());
  Chart.Refresh();
  EXPECT_GT(Line(Read).Points.size(), 0);
  EXPECT_LE(Line(Read).Points.size(), 2 * 800);
  EXPECT_TRUE(SortedByX(Line(Read).Points));
  EXPECT_EQ(Y().Max, 4000) << "the axis takes in the faster reads";
  EXPECT_EQ(Chart.ReadPoints().size(), 20000U);

  Chart.Clear();
  EXPECT_TRUE(Chart.ReadPoints().empty());
  EXPECT_EQ(Line(Read).Points.size(), 0);
  EXPECT_FALSE(Line(Read).Visible);
  EXPECT_FALSE(ReadMarker());
}

// As the range grows between two refreshes, or changes by zooming, the line follows the axis
// from end to end, not only at the end of a pass.
TEST_F(TSpeedChartTest, HalfAverageLineSpansTheAxisAtEveryRefresh) {
  Chart.AddPoint(80, 100);
  Chart.AddPoint(60, 200);
  Chart.RefreshHorizontalLine(false, 75);
  AddPass(59, 20, 40);
  Chart.RefreshHorizontalLine(false, 74);  // the axis still shows the old range
  ASSERT_TRUE(WaitUntil([&] { return Line(Speed).Points.size() == 42; }));  // by the timer
  EXPECT_DOUBLE_EQ(X().Min, 20);
  EXPECT_EQ(Line(HalfAverage).Points, (QList<QPointF>{{20, 74}, {80, 74}}));
  Chart.ZoomAt(50, 0.5);
  EXPECT_EQ(Line(HalfAverage).Points, (QList<QPointF>{{X().Min, 74}, {X().Max, 74}}));
}

// Round ticks whatever the data's range, also after zooming, with the report's separator.
TEST_F(TSpeedChartTest, HorizontalTicksFallOnRoundValuesWithTheReportsSeparator) {
  AddPass(87.5, 12.25, 2000);
  Chart.Refresh();
  EXPECT_EQ(LabelsX(), (QStringList{"80", "70", "60", "50", "40", "30", "20"}));  // reversed axis

  const QPoint Cursor(400, 150);
  QWheelEvent Wheel(Cursor, Chart.mapToGlobal(Cursor), {}, {0, 1200}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(Chart.viewport(), &Wheel);  // ten steps in: a range of about 8
  const QStringList Zoomed = LabelsX();
  ASSERT_GE(Zoomed.size(), 3);
  const double Min = X().Min;
  const double Max = X().Max;
  for (const QString& Label : Zoomed) {
    bool Number = false;
    const double Value = QString(Label).replace(',', '.').toDouble(&Number);
    EXPECT_TRUE(Number) << Label.toStdString();
    EXPECT_TRUE(Value >= Min - 1e-9 && Value <= Max + 1e-9) << Label.toStdString();
    EXPECT_NEAR(Value, std::round(Value), 1e-9) << Label.toStdString();  // whole: a step of 1 or 2
  }

  Chart.ZoomAt((Min + Max) / 2, 0.05);  // a range of about 0.4: steps of 0.05 or 0.1
  const QStringList Fine = LabelsX();
  ASSERT_GE(Fine.size(), 2);
  for (const QString& Label : Fine) {
    EXPECT_TRUE(Label.contains(',')) << Label.toStdString();
    EXPECT_FALSE(Label.contains('.')) << Label.toStdString();
  }
}

TEST_F(TSpeedChartTest, WheelZoomKeepsThePointUnderTheCursorAndStaysOnTheData) {
  AddPass(90, 10, 5000);
  Chart.Refresh();
  const QPoint Cursor(300, 150);
  const double Before = ValueAt(Cursor).x();
  QWheelEvent Wheel(Cursor, Chart.mapToGlobal(Cursor), {}, {0, 240}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(Chart.viewport(), &Wheel);
  EXPECT_TRUE(Chart.IsZoomed());
  EXPECT_LT(X().Max - X().Min, 80 * 0.7);
  EXPECT_NEAR(ValueAt(Cursor).x(), Before, 0.05);
  EXPECT_LE(Line(Speed).Points.size(), 2 * 800);
  EXPECT_GE(X().Min, 10);

  // A range that would leave the data is moved back inside it, keeping its width.
  Chart.ZoomAt(50, 100);
  Chart.ZoomAt(12, 0.25);
  EXPECT_DOUBLE_EQ(X().Min, 11.5);
  EXPECT_DOUBLE_EQ(X().Max, 31.5);
  Chart.ZoomAt(20, 2.5);
  EXPECT_DOUBLE_EQ(X().Min, 10);
  EXPECT_DOUBLE_EQ(X().Max, 60);
  EXPECT_TRUE(Chart.IsZoomed());
  // Zooming out past the data shows all of it, not more.
  Chart.ZoomAt(50, 100);
  EXPECT_FALSE(Chart.IsZoomed());
  EXPECT_DOUBLE_EQ(X().Min, 10);
  EXPECT_DOUBLE_EQ(X().Max, 90);
}

}  // namespace

// A step's label stands on the step; where the half-average line would cross it there (the
// speed after a cache is often near half the mean), it hangs under the step instead, still
// saying the step's speed, and goes back when the line moves away.
TEST_F(TSpeedChartTest, APhaseLabelMovesUnderItsStepWhenTheHalfAverageLineWouldCrossIt) {
  AddPass(87.5, 12.25, 200);
  Chart.ShowPhases({{87.5, 50, 140}, {50, 12.25, 60}});
  Chart.RefreshHorizontalLine(true, 64);
  QCoreApplication::processEvents();
  const auto Labels = [this] { return Chart.Shown().Of(PhaseLabels); };
  ASSERT_EQ(Labels().size(), 2u);
  EXPECT_EQ(Labels()[0].Points, QList<QPointF>{QPointF(68.75, 140)});  // the line is far below
  const QPointF Moved = Labels()[1].Points.at(0);
  EXPECT_EQ(Moved.x(), 31.125);
  EXPECT_LT(Moved.y(), 60);
  EXPECT_GT(Moved.y(), 0);
  EXPECT_EQ(Labels()[1].PointLabelsFormat, QStringLiteral("60 MiB/s"));
  // The label's text, a line high over its point, ends clear of the line.
  QChart& Drawn = *Chart.chart();
  const double LineAt = Drawn.mapToPosition(QPointF(Moved.x(), 64)).y();
  const double StepAt = Drawn.mapToPosition(QPointF(Moved.x(), 60)).y();
  const double LabelTop = Drawn.mapToPosition(Moved).y() - QFontMetricsF(QFont()).height();
  EXPECT_GT(LabelTop, StepAt);
  EXPECT_GT(LabelTop, LineAt);

  Chart.RefreshHorizontalLine(true, 20);
  EXPECT_EQ(Labels()[1].Points, QList<QPointF>{QPointF(31.125, 60)});
}

TEST_F(TSpeedChartTest, PhasesShowAMarkerWhereEachLaterOneBeginsAndALabelledStepUntilClear) {
  AddPass(87.5, 12.25, 200);
  Chart.Refresh();
  const double Top = Y().Max;
  // A cache to 50 % at 412.4 MiB/s, a slower stretch to 30 %, then the rest.
  const std::vector<TChartPhase> Phases{{87.5, 50, 412.4}, {50, 30, 101.6}, {30, 12.25, 60}};
  Chart.ShowPhases(Phases);
  EXPECT_EQ(Chart.Phases(), Phases);  // for the saved picture

  QCoreApplication::processEvents();  // the legend lays its markers out in a later turn
  TChartShown Shown = Chart.Shown();
  ASSERT_EQ(Shown.Of(PhaseSteps).size(), 1u);
  EXPECT_EQ(Shown.Only(PhaseSteps).Points,
            (QList<QPointF>{
                {87.5, 412.4}, {50, 412.4}, {50, 101.6}, {30, 101.6}, {30, 60}, {12.25, 60}}));
  const std::vector<TChartLine> Markers = Shown.Of(PhaseMarker);
  ASSERT_EQ(Markers.size(), 2u);
  EXPECT_EQ(Markers[0].Points, (QList<QPointF>{{50, 0}, {50, Top}}));
  EXPECT_EQ(Markers[1].Points, (QList<QPointF>{{30, 0}, {30, Top}}));
  // One label per step, over its middle, in whole MiB/s.
  const std::vector<TChartLine> Labels = Shown.Of(PhaseLabels);
  ASSERT_EQ(Labels.size(), 3u);
  const struct {
    QPointF At;
    const char* Says;
  } Expected[] = {
      {{68.75, 412}, "412 MiB/s"}, {{40, 102}, "102 MiB/s"}, {{21.125, 60}, "60 MiB/s"}};
  for (std::size_t Index = 0; Index < Labels.size(); ++Index) {
    EXPECT_EQ(Labels[Index].Points, QList<QPointF>{Expected[Index].At});
    EXPECT_EQ(Labels[Index].PointLabelsFormat, QString::fromLatin1(Expected[Index].Says));
  }
  // The steps have a legend entry; markers and labels do not.
  EXPECT_TRUE(Shown.Only(PhaseSteps).InLegend);
  EXPECT_FALSE(Markers[0].InLegend);
  EXPECT_FALSE(Shown.Only(PhaseLabels).InLegend);
  // The markers follow the speed axis when a later point raises it.
  Chart.AddPoint(40, 2865);
  Chart.Refresh();
  EXPECT_EQ(Chart.Shown().Of(PhaseMarker)[0].Points.at(1).y(), 3000);

  // Phases shown again replace the earlier ones.
  Chart.ShowPhases({{87.5, 12.25, 100}});
  Shown = Chart.Shown();
  EXPECT_TRUE(Shown.Of(PhaseMarker).empty());
  EXPECT_EQ(Shown.Roles(),
            (std::vector<TChartLineRole>{Speed, Read, HalfAverage, PhaseSteps, PhaseLabels}));

  Chart.Clear();  // a new pass
  EXPECT_TRUE(Chart.Phases().empty());
  EXPECT_EQ(Chart.Shown().Roles(), (std::vector<TChartLineRole>{Speed, Read, HalfAverage}));
}

TEST_F(TSpeedChartTest, TemperatureHasItsOwnRightAxisOnlyWhenOneWasRead) {
  AddPass(87.5, 12.25, 200);
  Chart.Refresh();
  EXPECT_FALSE(Chart.Shown().Temperature.has_value());
  EXPECT_TRUE(Chart.chart()->axes(Qt::Vertical).size() == 1);

  Chart.AddTemperature(80, 41);
  Chart.AddTemperature(40, 58);
  ASSERT_TRUE(WaitUntil([&] { return Line(Temperature).Points.size() == 2; }));
  QCoreApplication::processEvents();
  const TChartShown Shown = Chart.Shown();
  ASSERT_TRUE(Shown.Temperature.has_value());
  const QList<QAbstractAxis*> Vertical = Chart.chart()->axes(Qt::Vertical);
  ASSERT_EQ(Vertical.size(), 2);
  EXPECT_EQ(Vertical.last()->alignment(), Qt::AlignRight);
  EXPECT_TRUE(Vertical.last()->isVisible());
  EXPECT_EQ(Shown.Temperature->Title, QStringLiteral("온도 (°C)"));
  EXPECT_TRUE(Shown.Only(Temperature).OnTemperature);
  EXPECT_FALSE(Shown.Only(Speed).OnTemperature);
  EXPECT_EQ(Shown.Only(Temperature).Points, (QList<QPointF>{{40, 58}, {80, 41}}));
  EXPECT_EQ(Shown.Temperature->Min, 0);
  EXPECT_EQ(Shown.Temperature->Max, 60);
  EXPECT_EQ(Shown.Y.Max, 150);  // the speeds keep their own axis
  EXPECT_TRUE(Shown.Only(Temperature).InLegend);

  Chart.Clear();
  EXPECT_FALSE(Chart.Shown().Temperature.has_value());
  EXPECT_TRUE(Chart.Shown().Of(Temperature).empty());
  EXPECT_EQ(Chart.chart()->axes().size(), 2);
}

// A pass with neither phases nor temperature draws exactly as a chart that never had them.
TEST_F(TSpeedChartTest, APassWithoutAnalysisDrawsAsBeforeEvenAfterOneWithIt) {
  TSpeedChart Plain{nullptr, ","};
  Plain.resize(800, 300);
  Plain.show();
  for (TSpeedChart* Each : {&Chart, &Plain}) {
    Each->AddPoint(80, 100);
    Each->AddPoint(60, 200);
    Each->RefreshHorizontalLine(true, 75);
  }
  Chart.ShowPhases({{80, 70, 100}, {70, 60, 200}});
  Chart.AddTemperature(70, 45);
  Chart.Refresh();
  QCoreApplication::processEvents();
  ASSERT_NE(Chart.grab().toImage(), Plain.grab().toImage());  // they do draw

  Chart.Clear();
  Plain.Clear();
  for (TSpeedChart* Each : {&Chart, &Plain}) {
    for (int Index = 0; Index < 300; ++Index) {
      Each->AddPoint(90 - Index * 0.25, 100 + Index % 40);
    }
    Each->RefreshHorizontalLine(true, 60);
  }
  // What the chart took out goes at the event loop's next turn, as in the window.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  EXPECT_EQ(Chart.grab().toImage(), Plain.grab().toImage());
}

namespace {

// The chart's own interface over its model: a finished pass's result brings its knee, named
// in the legend; the saved picture is the model's, earlier passes and knee included.
TEST_F(TSpeedChartTest, APassResultShowsTheKneeAndTheSavedFigureComesFromTheModel) {
  std::vector<TWriteRecord> Writes;
  for (int Index = 0; Index < 400; ++Index) {
    TWriteRecord Write;
    Write.WrittenInMiB = (Index + 1) * 8;
    Write.SpeedInMiB = Index < 96 ? 400 : 60;
    Write.Seconds = 8.0 / Write.SpeedInMiB;
    Writes.push_back(Write);
  }
  TRunResult Run;
  Run.Passes.resize(2);
  Run.Passes[0].Number = 1;
  Run.Passes[1].Number = 2;
  Run.Passes[1].Analysis = AnalysePass(Writes);

  Chart.StartPass();
  AddPass(90, 10, 400);
  Chart.StartPass();
  for (int Index = 0; Index < 400; ++Index) {
    Chart.AddPoint(90.0 - 0.2 * Index, Writes[static_cast<std::size_t>(Index)].SpeedInMiB);
  }
  Chart.RefreshHorizontalLine(true, 40.0);
  Chart.SetRunResult(Run);
  QCoreApplication::processEvents();
  const std::vector<TChartLine> Knees = Chart.Shown().Of(Knee);
  ASSERT_EQ(Knees.size(), 1u);
  EXPECT_EQ(Knees[0].Name, QStringLiteral("캐시 768MiB"));
  EXPECT_DOUBLE_EQ(Knees[0].Points.at(0).x(), 90.0 - 0.2 * 95);
  EXPECT_TRUE(Knees[0].InLegend);
  ASSERT_EQ(Chart.Shown().Of(Backdrop).size(), 1u);
  EXPECT_EQ(Line(Backdrop).Name, QStringLiteral("1회차"));

  TSetting Setting;
  const TPlotFigure Figure = Chart.Model().Figure(Chart.Choices(), {&Setting, "-"});
  ASSERT_EQ(Figure.Curves.size(), 2u);
  EXPECT_EQ(Figure.Curves[0].Label, "1회차");
  EXPECT_EQ(Figure.Curves[1].Points.size(), 400u);
  EXPECT_EQ(Figure.HalfAverage, 40.0);
  ASSERT_EQ(Figure.Knees.size(), 1u);
  EXPECT_EQ(Figure.Knees[0].Label, "캐시 768MiB");

  // On the written axis the knee moves to 0.75 GiB, and the analysis's throughput over each
  // 1 % shows when chosen; a new pass takes both away.
  EXPECT_TRUE(Chart.Shown().Of(Timeline).empty());
  Chart.SetChoices({TChartXAxis::Written, false, true});
  QCoreApplication::processEvents();
  EXPECT_DOUBLE_EQ(Line(Knee).Points.at(0).x(), 0.75);
  ASSERT_EQ(Chart.Shown().Of(Timeline).size(), 1u);
  EXPECT_EQ(Line(Timeline).Points.size(), 200);  // a step over each 1 %
  EXPECT_DOUBLE_EQ(Line(Timeline).Points.last().x(), 400 * 8.0 / 1024);
  EXPECT_TRUE(Line(Timeline).InLegend);
  Chart.StartPass();
  EXPECT_TRUE(Chart.Shown().Of(Knee).empty());
  EXPECT_TRUE(Chart.Shown().Of(Timeline).empty());
}

// A log scale shows a stall and the fastest writes together: a speed of 0 has no place on it
// and lies on the floor (a power of ten under the slowest positive speed, as --plot decides),
// every line stays drawable, and the model keeps the true speeds for the way back.
TEST_F(TSpeedChartTest, ALogScaleDrawsStallsOnItsFloorAndGoesBackToLinear) {
  // Pass 1, faint behind: 100 MiB/s but for a stall.
  for (int Index = 0; Index < 200; ++Index) {
    Chart.AddPoint(90.0 - 0.4 * Index, Index == 100 ? 0.0 : 100.0);
  }
  Chart.StartPass();
  for (int Index = 0; Index < 200; ++Index) {
    Chart.AddPoint(90.0 - 0.4 * Index, Index < 50 ? 400.0 : 120.0);
  }
  Chart.ShowPhases({{90, 70, 400}, {70, 10.4, 120}});
  Chart.RefreshHorizontalLine(true, 0.0);  // no average yet: a level of 0
  Chart.SetChoices({TChartXAxis::Left, true, false});
  QCoreApplication::processEvents();
  const auto ExpectAllOnTheAxis = [this](double Floor) {
    const TChartShown Shown = Chart.Shown();
    EXPECT_TRUE(Shown.Y.Log);
    EXPECT_DOUBLE_EQ(Shown.Y.Min, Floor);
    for (const TChartLine& Each : Shown.Lines) {
      for (const QPointF& Point : Each.Points) {
        EXPECT_GE(Point.y(), Floor) << Each.Name.toStdString();
      }
    }
    return Shown;
  };
  TChartShown Shown = ExpectAllOnTheAxis(100.0);
  EXPECT_GE(Shown.Y.Max, 440.0);  // the fastest write and a tenth
  EXPECT_TRUE(Shown.Only(Backdrop).Points.contains(QPointF(50.0, 100.0)));  // the stall
  EXPECT_EQ(Shown.Only(HalfAverage).Points.at(0).y(), 100.0);
  EXPECT_EQ(Shown.Of(PhaseMarker)[0].Points, (QList<QPointF>{{70, 100.0}, {70, Shown.Y.Max}}));

  // A slower write lowers the floor by decades, and what lay on the old floor goes down too.
  Chart.AddPoint(10.0, 2.5);
  Chart.Refresh();
  Shown = ExpectAllOnTheAxis(1.0);
  EXPECT_TRUE(Shown.Only(Backdrop).Points.contains(QPointF(50.0, 1.0)));
  EXPECT_EQ(Shown.Only(HalfAverage).Points.at(0).y(), 1.0);
  EXPECT_TRUE(Shown.Only(Speed).Points.contains(QPointF(10.0, 2.5)));

  // Zoom, reset and the other axis keep the scale.
  Chart.ZoomAt(50, 0.5);
  EXPECT_TRUE(Chart.IsZoomed());
  ExpectAllOnTheAxis(1.0);
  Chart.ResetZoom();
  EXPECT_DOUBLE_EQ(X().Max, 90.0);
  Chart.SetChoices({TChartXAxis::Written, true, false});
  Shown = ExpectAllOnTheAxis(1.0);
  EXPECT_DOUBLE_EQ(Shown.X.Min, 0.0);
  EXPECT_EQ(Chart.Model().Figure(Chart.Choices(), {}).LogY, true);  // the saved picture too

  // Back to linear from 0: the true speeds, the stall at 0 again.
  Chart.SetChoices({TChartXAxis::Left, false, false});
  Shown = Chart.Shown();
  EXPECT_FALSE(Shown.Y.Log);
  EXPECT_EQ(Shown.Y.Min, 0.0);
  EXPECT_TRUE(Shown.Only(Backdrop).Points.contains(QPointF(50.0, 0.0)));
  EXPECT_EQ(Shown.Only(HalfAverage).Points.at(0).y(), 0.0);
  EXPECT_EQ(Chart.Points()[200].Y, 2.5);
}

}  // namespace
