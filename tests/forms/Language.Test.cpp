#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <cstdlib>
#include <memory>

#include "analysis/Analysis.Pass.h"
#include "forms/Forms.Language.h"
#include "forms/Forms.Main.h"
#include "forms/Forms.Setting.h"
#include "forms/Speed.Chart.h"
#include "forms/Tester.Starter.h"
#include "report/Tester.View.h"
#include "tests/forms/Forms.Fixtures.h"
#include "text/Text.Catalogue.h"

namespace {

const QRegularExpression Hangul(QStringLiteral("[\\x{AC00}-\\x{D7A3}]"));

struct TLanguageTest : testing::TestWithParam<const char*> {
  void SetUp() override { ASSERT_TRUE(ApplyLanguage(QString::fromLatin1(GetParam()))); }
  void TearDown() override { ApplyLanguage(QStringLiteral("ko")); }
  bool English() const { return QString::fromLatin1(GetParam()) == QStringLiteral("en"); }
};

TSettingSources OneDrive() {
  return TSettingSources{[] { return std::vector<std::string>{"/mnt/usb"}; },
                         [](const std::string&) { return std::int64_t{5} << 30; }};
}

TTesterFactory NoTester(int& Calls) {
  return [&Calls](const TSetting&, TTesterView&, std::function<void()>) {
    ++Calls;
    return std::unique_ptr<TTesterWorker>();
  };
}

QString TextOf(const QWidget* Control) {
  if (const auto* Label = qobject_cast<const QLabel*>(Control)) {
    return Label->text();
  }
  if (const auto* Button = qobject_cast<const QAbstractButton*>(Control)) {
    return Button->text();
  }
  return QString::fromLatin1(Control->metaObject()->className());
}

// Every text the window shows: its title and the texts of its labels and buttons.
QStringList TextsOf(QWidget& Window) {
  QStringList Texts{Window.windowTitle()};
  for (const QLabel* Label : Window.findChildren<QLabel*>()) {
    Texts << Label->text();
  }
  for (const QAbstractButton* Button : Window.findChildren<QAbstractButton*>()) {
    Texts << Button->text() << Button->toolTip();
  }
  return Texts;
}

// A text cut off or lying over its neighbour: each button (a check box too) must be as wide as
// its text needs, and no two of the window's own controls may overlap.
void ExpectEveryControlFits(QWidget& Window) {
  if (!TextsAreMeasured()) {
    return;
  }
  const QList<QWidget*> Controls = Window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (const QWidget* Control : Controls) {
    if (const auto* Check = qobject_cast<const QCheckBox*>(Control)) {
      EXPECT_LE(Check->sizeHint().width(), Check->width()) << Check->text().toStdString();
    } else if (const auto* Button = qobject_cast<const QPushButton*>(Control)) {
      // The style's minimum width aside: the text and a margin on each side.
      EXPECT_LE(Button->fontMetrics().horizontalAdvance(Button->text()) + 8, Button->width())
          << Button->text().toStdString();
    }
    for (const QWidget* Other : Controls) {
      if (Control < Other && Control->isVisibleTo(&Window) && Other->isVisibleTo(&Window) &&
          Control->geometry().intersects(Other->geometry())) {
        ADD_FAILURE() << "\"" << TextOf(Control).toStdString() << "\" overlaps \""
                      << TextOf(Other).toStdString() << "\"";
      }
    }
  }
}

TEST_P(TLanguageTest, TheSettingsWindowSpeaksTheLanguageAndEveryTextFits) {
  TfSetting Window(nullptr, OneDrive());
  Window.show();
  for (const QString& Text : TextsOf(Window)) {
    if (English()) {
      EXPECT_FALSE(Text.contains(Hangul)) << Text.toStdString();
    }
  }
  EXPECT_EQ(Window.bStart->text(), English() ? QStringLiteral("Start") : QStringLiteral("시작"));
  ExpectEveryControlFits(Window);
}

TEST_P(TLanguageTest, TheMainWindowItsChartAndItsReportLinesSpeakTheLanguage) {
  int FactoryCalls = 0;
  TfMain Window(OneDrive(), NoTester(FactoryCalls));
  QCoreApplication::removePostedEvents(&Window, WM_OPEN_SETTING);
  Window.show();
  QStringList Texts = TextsOf(Window);
  const TChartShown Shown = Window.cLog->Shown();
  Texts << Shown.X.Title << Shown.Y.Title;
  for (const TChartLine& Line : Shown.Lines) {
    Texts << Line.Name;  // shown in the legend or not yet
  }
  for (const QString& Text : Texts) {
    if (English()) {
      EXPECT_FALSE(Text.contains(Hangul)) << Text.toStdString();
    }
  }
  ExpectEveryControlFits(Window);
  EXPECT_TRUE(Texts.contains(English() ? QStringLiteral("Free space left (%)")
                                       : QStringLiteral("남은 용량 (%)")));
  // The pause button's caption turns and turns back in the language shown.
  Window.bIdle->click();
  EXPECT_EQ(Window.bIdle->text(), English() ? QStringLiteral("Resume") : QStringLiteral("재개"));
  Window.bIdle->click();
  EXPECT_EQ(Window.bIdle->text(), English() ? QStringLiteral("Pause") : QStringLiteral("일시정지"));
  // The core's texts follow the same choice.
  EXPECT_EQ(Localized("속도 : {0}", "5MiB/s"), English() ? "Speed : 5MiB/s" : "속도 : 5MiB/s");
}

// A repeating run's chart as the window shows it, in the language chosen: pass 1 kept behind
// the latest passes with a note of those left out, the cache's knee named, the axis of data
// written chosen from the menu's choice. With VARNELL_SCREENSHOT_DIR set the window is also
// kept as a picture there.
TEST_P(TLanguageTest, ARepeatingRunsChartNamesItsPassesAndItsKnee) {
  int FactoryCalls = 0;
  TfMain Window(OneDrive(), NoTester(FactoryCalls));
  QCoreApplication::removePostedEvents(&Window, WM_OPEN_SETTING);
  Window.resize(1200, 800);
  Window.show();
  TTesterView& View = Window.View();
  std::vector<TWriteRecord> Writes;
  TRunResult Run;
  for (std::int32_t Pass = 1; Pass <= 6; ++Pass) {
    View.ClearChart();
    Writes.clear();
    for (int Index = 0; Index < 600; ++Index) {
      TWriteRecord Write;
      Write.WrittenInMiB = (Index + 1) * 8;
      // Pass 1 has the fresh drive's cache of 768 MiB; later passes are slower throughout.
      const double Level = Pass == 1 && Index < 96 ? 420.0 : 70.0 - 4.0 * Pass;
      Write.SpeedInMiB = static_cast<std::int32_t>(Level + (Index * 7919) % 23 - 11);
      Write.Seconds = 8.0 / Write.SpeedInMiB;
      Writes.push_back(Write);
      View.AddChartPoint(95.0 - 0.15 * Index, Write.SpeedInMiB);
    }
    View.RefreshHorizontalLine(true, 30.0);
    TPassResult Result;
    Result.Number = Pass;
    Result.Analysis = AnalysePass(Writes);
    Result.End = Pass == 6 ? TPassEnd::Cancelled : TPassEnd::Completed;
    Run.Passes.push_back(Result);
    View.SetRunResult(std::make_shared<const TRunResult>(Run));
  }
  QCoreApplication::processEvents();
  QStringList Legend;
  for (const TChartLine& Line : Window.cLog->Shown().Lines) {
    if (Line.InLegend) {
      Legend << Line.Name;
    }
  }
  const QStringList Expected =
      English() ? QStringList{QStringLiteral("Pass 1 (pass 2 left out)"), QStringLiteral("Pass 3"),
                              QStringLiteral("Pass 4"), QStringLiteral("Pass 5")}
                : QStringList{QStringLiteral("1회차 (2회차 생략)"), QStringLiteral("3회차"),
                              QStringLiteral("4회차"), QStringLiteral("5회차")};
  for (const QString& Entry : Expected) {
    EXPECT_TRUE(Legend.contains(Entry)) << Legend.join(QLatin1Char(',')).toStdString();
  }
  // Pass 1's cache stays marked while later passes run.
  const auto Knees = [&Window] { return Window.cLog->Shown().Of(TChartLineRole::Knee); };
  ASSERT_EQ(Knees().size(), 1u);
  EXPECT_EQ(Knees()[0].Name, English() ? QStringLiteral("Pass 1 cache 768MiB")
                                       : QStringLiteral("1회차 캐시 768MiB"));
  const char* Shots = std::getenv("VARNELL_SCREENSHOT_DIR");
  const auto Keep = [&](const char* Name) {
    if (Shots != nullptr) {
      QCoreApplication::processEvents();
      Window.grab().save(
          QDir(QString::fromUtf8(Shots))
              .filePath(QStringLiteral("window-%1-%2.png")
                            .arg(QString::fromLatin1(GetParam()), QString::fromLatin1(Name))));
    }
  };
  Keep("left");
  Window.cLog->SetChoices({TChartXAxis::Written, false, false});
  QCoreApplication::processEvents();
  EXPECT_EQ(Window.cLog->Shown().X.Title,
            English() ? QStringLiteral("Data written (GiB)") : QStringLiteral("쓴 용량 (GiB)"));
  Keep("written");

  // The pass that has the knee is the current one: its knee is named in the legend.
  View.ClearChart();
  Writes.resize(0);
  for (int Index = 0; Index < 400; ++Index) {
    TWriteRecord Write;
    Write.WrittenInMiB = (Index + 1) * 8;
    Write.SpeedInMiB = Index < 96 ? 400 : 60;
    Write.Seconds = 8.0 / Write.SpeedInMiB;
    Writes.push_back(Write);
    View.AddChartPoint(95.0 - 0.2 * Index, Write.SpeedInMiB);
  }
  TPassResult Last;
  Last.Number = 7;
  Last.Analysis = AnalysePass(Writes);
  Run.Passes.push_back(Last);
  View.SetRunResult(std::make_shared<const TRunResult>(Run));
  ASSERT_EQ(Knees().size(), 2u);
  EXPECT_EQ(Knees()[0].Name,
            English() ? QStringLiteral("cache 768MiB") : QStringLiteral("캐시 768MiB"));
  Keep("knee");
}

INSTANTIATE_TEST_SUITE_P(Languages, TLanguageTest, testing::Values("ko", "en"));

TEST(Language, AnUnknownLanguageChangesNothing) {
  EXPECT_FALSE(ApplyLanguage(QStringLiteral("xx")));
  EXPECT_EQ(TextLanguage(), "ko");
}

}  // namespace
