// A repeating run's earlier passes stay on the chart, faint: pass 1 and the latest few, each in
// the legend, with a note of those left out.
#include <gtest/gtest.h>

#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QSet>
#include <QValueAxis>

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
  QStringList Names;
  for (QLineSeries* Line : Chart.Backdrop()) {
    Names << Line->name();
    EXPECT_LE(Line->count(), 4000) << "an earlier pass is thinned to the screen's columns";
    EXPECT_LT(Line->pen().color().alpha(), 255) << "and drawn faint";
    EXPECT_EQ(Chart.chart()->legend()->markers(Line).size(), 1);
  }
  EXPECT_EQ(Names, (QStringList{QStringLiteral("1회차 (2–3회차 생략)"), QStringLiteral("4회차"),
                                QStringLiteral("5회차"), QStringLiteral("6회차")}));
  // Each earlier pass has its own colour, none the running pass's.
  QSet<QRgb> Colours{Chart.FSpeedSeries->pen().color().rgb()};
  for (QLineSeries* Line : Chart.Backdrop()) {
    Colours.insert(Line->pen().color().rgb());
  }
  EXPECT_EQ(Colours.size(), Chart.Backdrop().size() + 1);
  // The speed axis reaches the fastest earlier pass, though the running one is slower.
  EXPECT_GE(Chart.AxisY->max(), 600.0);
  // Removing loaded results keeps the earlier passes and their reach.
  ClearOverlays(Chart);
  EXPECT_EQ(Chart.Backdrop().size(), 4u);
  EXPECT_GE(Chart.AxisY->max(), 600.0);
  // A pass without points leaves nothing behind.
  Chart.Clear();
  Chart.StartPass();
  EXPECT_EQ(Chart.Backdrop().size(), 4u);
}

}  // namespace
