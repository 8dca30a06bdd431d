// The horizontal axis's labels as the window shows them: narrow and wide, in either language,
// with the system's font or a large one, on either axis, every label stands clear of its
// neighbours and inside the chart, and none is hidden for want of room. With
// VARNELL_SCREENSHOT_DIR set the charts are also kept as pictures there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QtCharts/QChart>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "forms/Forms.Language.h"
#include "forms/Forms.Main.h"
#include "forms/Speed.Chart.h"
#include "report/Tester.View.h"
#include "tests/forms/Forms.Fixtures.h"

namespace {

struct TTicksCase {
  const char* Language;
  int Width;
  int FontPixels;  // 0: the application's own
};

struct TAxisLabelsTest : testing::TestWithParam<TTicksCase> {
  QFont Before = QApplication::font();
  void SetUp() override {
    ASSERT_TRUE(ApplyLanguage(QString::fromLatin1(GetParam().Language)));
    if (GetParam().FontPixels > 0) {
      QFont Large = Before;
      Large.setPixelSize(GetParam().FontPixels);
      QApplication::setFont(Large);
    }
  }
  void TearDown() override {
    QApplication::setFont(Before);
    ApplyLanguage(QStringLiteral("ko"));
  }
};

// The boxes of the labels under the plot, left to right (the axis's title left out).
std::vector<QRectF> LabelBoxesX(TSpeedChart& Chart) {
  QCoreApplication::processEvents();
  const QRectF Plot = Chart.chart()->plotArea();
  const QString Title = Chart.Shown().X.Title;
  std::vector<QRectF> Boxes;
  for (QGraphicsItem* Item : Chart.scene()->items()) {
    auto* Text = dynamic_cast<QGraphicsTextItem*>(Item);
    const QRectF Box = Item->sceneBoundingRect();
    if (Text != nullptr && Text->isVisible() && Box.top() >= Plot.bottom() &&
        Text->toPlainText() != Title && !Text->toPlainText().isEmpty()) {
      Boxes.push_back(Box);
    }
  }
  std::sort(Boxes.begin(), Boxes.end(),
            [](const QRectF& A, const QRectF& B) { return A.left() < B.left(); });
  return Boxes;
}

TEST_P(TAxisLabelsTest, LabelsOfTheHorizontalAxisKeepApartAtAnyWidth) {
  TfMain Window(TSettingSources{}, TTesterFactory{});
  QCoreApplication::removePostedEvents(&Window, WM_OPEN_SETTING);
  Window.resize(GetParam().Width, 700);
  Window.show();
  TSpeedChart& Chart = *Window.cLog;
  // A pass over most of the disk, 97.3 % free down to 2.6 %, drawn as it goes, with the
  // drive's temperature on its own axis at the right.
  for (int Index = 0; Index < 1500; ++Index) {
    const double Left = 97.3 - Index * (94.7 / 1499);
    Window.View().AddChartPoint(Left, 300 + Index % 40);
    if (Index % 100 == 0) {
      Window.View().AddChartTemperature(Left, 40 + Index / 100);
      Chart.Refresh();
      QCoreApplication::processEvents();
    }
  }
  Window.View().RefreshHorizontalLine(true, 150);
  const struct {
    TChartXAxis Axis;
    double Zoom;  // around the middle of the range
    const char* Name;
  } Views[] = {{TChartXAxis::Left, 1, "left"},
               {TChartXAxis::Left, 0.004, "left-zoomed"},  // steps of 0.05 or 0.1
               {TChartXAxis::Written, 1, "written"},
               {TChartXAxis::Written, 0.03, "written-zoomed"}};
  for (const auto& View : Views) {
    SCOPED_TRACE(View.Name);
    Chart.SetChoices({View.Axis, false, false});
    if (View.Zoom < 1) {
      Chart.ZoomAt((Chart.Shown().X.Min + Chart.Shown().X.Max) / 2, View.Zoom);
    }
    const std::vector<QRectF> Boxes = LabelBoxesX(Chart);
    if (const char* Shots = std::getenv("VARNELL_SCREENSHOT_DIR")) {
      Chart.grab().save(QDir(QString::fromUtf8(Shots))
                            .filePath(QStringLiteral("axis-%1-%2-%3px-%4.png")
                                          .arg(QString::fromLatin1(GetParam().Language))
                                          .arg(GetParam().Width)
                                          .arg(GetParam().FontPixels)
                                          .arg(QString::fromLatin1(View.Name))));
    }
    // How many fit depends on the font's real widths; that they keep apart and inside does not.
    ASSERT_GE(Boxes.size(), TextsAreMeasured() ? (View.Zoom < 1 ? 2u : 3u) : 1u);
    for (std::size_t Index = 1; Index < Boxes.size(); ++Index) {
      EXPECT_GE(Boxes[Index].left() - Boxes[Index - 1].right(), 12.0)
          << "label " << Index << " of " << Boxes.size();
    }
    EXPECT_GE(Boxes.front().left(), 0.0);
    EXPECT_LE(Boxes.back().right(), Chart.width());
    Chart.ResetZoom();
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, TAxisLabelsTest,
                         testing::Values(TTicksCase{"ko", 800, 0}, TTicksCase{"en", 800, 0},
                                         TTicksCase{"ko", 1600, 0}, TTicksCase{"en", 1600, 0},
                                         TTicksCase{"ko", 500, 20}, TTicksCase{"en", 800, 20}),
                         [](const testing::TestParamInfo<TTicksCase>& Info) {
                           return std::string(Info.param.Language) + "_" +
                                  std::to_string(Info.param.Width) + "px_font" +
                                  std::to_string(Info.param.FontPixels);
                         });

}  // namespace
