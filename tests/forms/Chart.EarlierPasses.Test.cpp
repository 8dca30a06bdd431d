// A repeating run's earlier passes stay on the chart, faint: pass 1 and the latest few, each in
// the legend, with a note of those left out.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSet>

#include "forms/Chart.Overlay.h"
#include "forms/Speed.Chart.h"

namespace {

TEST(ChartEarlierPasses, PassOneAndTheLatestStayBehindTheRunningOneThinnedAndNamed) {
  TSpeedChart Chart(nullptr, ".");
  // Pass N: 10,000 writes at 100 x N MiB/s, the last pass slowest on the screen.
  for (int Pass = 1; Pass <= 7; ++Pass) {
    Chart.StartPass();
    for (int Index = 0; Index < 10000; ++Index) {
      Chart.AddPoint(100.0 - Index / 100.0, Pass == 7 ? 50.0 : 100.0 * Pass);
    }
    Chart.RefreshHorizontalLine(true, 25.0);
  }
  Chart.show();
  QCoreApplication::processEvents();  // the legend lays its markers out in a later turn
  QStringList Names;
  const TChartShown Shown = Chart.Shown();
  const std::vector<TChartLine> Backdrop = Shown.Of(TChartLineRole::Backdrop);
  for (const TChartLine& Line : Backdrop) {
    Names << Line.Name;
    EXPECT_LE(Line.Points.size(), 4000) << "an earlier pass is thinned to the screen's columns";
    EXPECT_LT(Line.Colour.alpha(), 255) << "and drawn faint";
    EXPECT_TRUE(Line.InLegend);
  }
  EXPECT_EQ(Names, (QStringList{QStringLiteral("1회차 (2–3회차 생략)"), QStringLiteral("4회차"),
                                QStringLiteral("5회차"), QStringLiteral("6회차")}));
  // Each earlier pass has its own colour, none the running pass's.
  QSet<QRgb> Colours{Shown.Only(TChartLineRole::Speed).Colour.rgb()};
  for (const TChartLine& Line : Backdrop) {
    Colours.insert(Line.Colour.rgb());
  }
  EXPECT_EQ(Colours.size(), Backdrop.size() + 1);
  // The speed axis reaches the fastest earlier pass, though the running one is slower.
  EXPECT_GE(Shown.Y.Max, 600.0);
  // Removing loaded results keeps the earlier passes and their reach.
  ClearOverlays(Chart);
  EXPECT_EQ(Chart.Shown().Of(TChartLineRole::Backdrop).size(), 4u);
  EXPECT_GE(Chart.Shown().Y.Max, 600.0);
  // A pass without points leaves nothing behind.
  Chart.Clear();
  Chart.StartPass();
  EXPECT_EQ(Chart.Shown().Of(TChartLineRole::Backdrop).size(), 4u);
}

}  // namespace
