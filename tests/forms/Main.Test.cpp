/*
 * Tests the main window: its layout at creation and after resizes, the two log tabs, the pause
 * caption, the view calls that fill labels, lists and the chart, the chart menu, error boxes, the
 * start-up through the settings window, and stopping a running test. Each fixture builds a TfMain
 * from one fake drive and a tester factory. TMainWindowTest drops the posted settings request so
 * the window stays idle. TStartUpTest lets that request run and answers the settings window.
 * TStopTest starts a real worker thread on an in-memory volume and then cancels or closes it. A
 * handler for a modal dialog is registered before the action that opens it, and WaitUntil polls
 * conditions that the event loop reaches later.
 */
#include <gtest/gtest.h>

#include <csignal>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <atomic>
#include <memory>
#include <stdexcept>

#include "engine/Tester.Thread.h"
#include "fakes/Fake.TesterPlatform.h"
#include "forms/Forms.Main.h"
#include "forms/Qt.Dispatcher.h"
#include "forms/Speed.Chart.h"
#include "forms/Stop.Signals.h"
#include "forms/Tab.Control.h"
#include "forms/Tester.Thread.Worker.h"
#include "report/Tester.View.h"
#include "tests/forms/Forms.Fixtures.h"

namespace {

// Setting sources with the single drive "/vol", reporting 1 GiB (1 << 30 bytes) free for any path
// asked.
TSettingSources OneDrive() {
  return {[] { return std::vector<std::string>{"/vol"}; },
          [](const std::string&) { return std::int64_t{1} << 30; }};
}

// Counts each call in Calls and returns an empty worker, so no test ever runs. Calls is captured
// by reference and must outlive the factory, which is why the fixtures pass one of their own
// fields.
TTesterFactory NoTester(int& Calls) {
  return [&Calls](const TSetting&, TTesterView&, std::function<void()>) {
    ++Calls;
    return std::unique_ptr<TTesterWorker>();
  };
}

// The main window on screen, before the settings window was handled.
struct TMainWindowTest : testing::Test {
  // Number of times the factory was asked for a worker. With NoTester this only grows when a start
  // got past the settings window.
  int FactoryCalls = 0;
  std::unique_ptr<TfMain> Window;

  void SetUp() override {
    ReportedErrors().clear();
    Window = std::make_unique<TfMain>(OneDrive(), NoTester(FactoryCalls));
    // The settings window is not wanted here: drop the posted request.
    QCoreApplication::removePostedEvents(Window.get(), WM_OPEN_SETTING);
    // The window is shown only after the request is removed, so showing it opens no settings
    // window and the controls keep their creation geometry.
    Window->show();
  }
};

TEST_F(TMainWindowTest, LayoutAtTheCreationSizeMatchesTheWorkedExample) {
  EXPECT_EQ(Window->windowTitle(), QStringLiteral("Varnell 6.0.5 (Moravi Ver.)"));
  EXPECT_EQ(Window->size(), QSize(1043, 730));
  // The progress bar and the two buttons share the top row, with 10 pixels between the bar's end
  // (8 + 816 = 824) and the buttons at 834.
  EXPECT_EQ(Window->pProgress->geometry(), QRect(8, 8, 816, 24));
  EXPECT_EQ(Window->bIdle->geometry(), QRect(834, 8, 199, 27));
  EXPECT_EQ(Window->bCancel->geometry(), QRect(834, 45, 199, 27));
  EXPECT_EQ(Window->lCurrFile->y(), 42);
  EXPECT_EQ(Window->lCurrSpd->y(), 67);
  // The chart and the tab control have the same size. The chart ends at 102 + 299 = 401, and the
  // tabs start 20 pixels lower, at 421.
  EXPECT_EQ(Window->cLog->geometry(), QRect(7, 102, 1023, 299));
  EXPECT_EQ(Window->tSelectLogRange->geometry(), QRect(8, 421, 1023, 299));
  EXPECT_EQ(Window->tSelectLogRange->geometry().bottom() + 1, 730 - 10);
  EXPECT_EQ(Window->lCafe->y(), 266);
  // The label sits inside the chart, so its y of 266 is measured from the chart's top, not from
  // the window's.
  EXPECT_EQ(Window->lCafe->parentWidget(), Window->cLog);
  EXPECT_EQ(Window->lCurrentLog->geometry(), Window->lLastAndCurrentLog->geometry());
  const QRect List = Window->lLastAndCurrentLog->geometry();
  EXPECT_EQ(List.x(), 2);
  // The list is inset 2 pixels on the left and 4 pixels on the right of the 1023-pixel tab
  // control, and its bottom ends 2 pixels above the control's bottom.
  EXPECT_EQ(List.width(), 1023 - 6);
  EXPECT_EQ(List.y() + List.height(), 299 - 2);
  EXPECT_EQ(Window->font().pixelSize(), 12);
  EXPECT_EQ(Window->lCafe->font().pixelSize(), 16);
}

TEST_F(TMainWindowTest, ResizeAfterHiddenButtonsNarrowsTheBarAgain) {
  Window->View().HideButtons();
  // With both buttons hidden, the bar grows to where the buttons ended: 834 + 199 - 8 = 1025.
  EXPECT_EQ(Window->pProgress->width(), 834 + 199 - 8);  // up to where the pause button ended
  EXPECT_FALSE(Window->bIdle->isVisible());
  EXPECT_FALSE(Window->bCancel->isVisible());
  Window->View().HideButtons();  // a second call changes nothing
  EXPECT_EQ(Window->pProgress->width(), 1025);

  // After a resize the bar is laid out from the new width alone, so it no longer reaches past the
  // hidden buttons.
  Window->resize(900, 600);
  QCoreApplication::processEvents();
  EXPECT_EQ(Window->pProgress->width(), 702);  // floor(900 / 5 * 4 - 8 - 10)
  EXPECT_FALSE(Window->bIdle->isVisible());
  // Worked: (600 - 67 - 15 - 10) / 2 = 254, minus the 20-pixel gap, gives a chart 234 pixels high.
  EXPECT_EQ(Window->cLog->height(), (600 - 67 - 15 - 10) / 2 - 20);
}

TEST_F(TMainWindowTest, TinyWindowGivesNoNegativeSizesAndRecovers) {
  // A 12 by 40 window leaves less room than the margins need, so any size the layout computes
  // below zero must be clamped.
  Window->resize(12, 40);
  QCoreApplication::processEvents();
  for (const QWidget* Control :
       {static_cast<QWidget*>(Window->pProgress), static_cast<QWidget*>(Window->bIdle),
        static_cast<QWidget*>(Window->cLog), static_cast<QWidget*>(Window->tSelectLogRange),
        static_cast<QWidget*>(Window->lCurrentLog)}) {
    EXPECT_GE(Control->width(), 0);
    EXPECT_GE(Control->height(), 0);
  }
  // Going back to the creation size restores the exact creation geometry. This shows the layout
  // depends only on the current size, not on the sizes passed through.
  Window->resize(1043, 730);
  QCoreApplication::processEvents();
  EXPECT_EQ(Window->cLog->geometry(), QRect(7, 102, 1023, 299));
}

TEST_F(TMainWindowTest, TabsShowOneListEach) {
  EXPECT_EQ(Window->tSelectLogRange->TabIndex(), 0);
  EXPECT_EQ(Window->tSelectLogRange->Tabs->tabText(0), QStringLiteral("이전 + 현재 회차"));
  EXPECT_EQ(Window->tSelectLogRange->Tabs->tabText(1), QStringLiteral("현재 회차"));
  Window->tSelectLogRange->Tabs->setCurrentIndex(1);
  // Only the selected tab's list is visible: index 1 shows the current-pass list and index 0 the
  // list of the last and current passes.
  EXPECT_TRUE(Window->lCurrentLog->isVisible());
  EXPECT_FALSE(Window->lLastAndCurrentLog->isVisible());
  Window->tSelectLogRange->Tabs->setCurrentIndex(0);
  EXPECT_FALSE(Window->lCurrentLog->isVisible());
  EXPECT_TRUE(Window->lLastAndCurrentLog->isVisible());
}

TEST_F(TMainWindowTest, PauseCaptionFollowsTheClicksWithoutAWorker) {
  EXPECT_EQ(Window->bIdle->text(), QStringLiteral("일시정지"));
  // The caption toggles even though there is no worker behind it.
  QTest::mouseClick(Window->bIdle, Qt::LeftButton);
  EXPECT_EQ(Window->bIdle->text(), QStringLiteral("재개"));
  QTest::mouseClick(Window->bIdle, Qt::LeftButton);
  EXPECT_EQ(Window->bIdle->text(), QStringLiteral("일시정지"));
  // A cancel with nothing running must not close the window.
  QTest::mouseClick(Window->bCancel, Qt::LeftButton);  // nothing to stop
  EXPECT_TRUE(Window->isVisible());
}

TEST_F(TMainWindowTest, ViewWritesLabelsListsAndChart) {
  TTesterView& View = Window->View();
  View.SetProgress(12);
  View.SetCurrFileText("현재 채워진 용량 : 12.50GiB / 100.00GiB");
  View.SetCurrSpdText("속도 : 512MiB/s");
  EXPECT_EQ(Window->pProgress->value(), 12);
  EXPECT_EQ(Window->lCurrFile->text(), QStringLiteral("현재 채워진 용량 : 12.50GiB / 100.00GiB"));
  // The label is widened to fit its new text, while the speed label keeps its height of 15.
  EXPECT_GE(Window->lCurrFile->width(), Window->lCurrFile->sizeHint().width());
  EXPECT_EQ(Window->lCurrSpd->height(), 15);

  // Both lists are visible at creation; a tab switch hides the current-pass list.
  Window->tSelectLogRange->Tabs->setCurrentIndex(1);
  Window->tSelectLogRange->Tabs->setCurrentIndex(0);
  // Each line goes to both lists, so both counts reach 60.
  for (int Line = 0; Line < 60; ++Line) {
    View.AddLogLine("line " + std::to_string(Line));
  }
  ASSERT_EQ(Window->lCurrentLog->count(), 60);
  ASSERT_EQ(Window->lLastAndCurrentLog->count(), 60);
  QCoreApplication::processEvents();
  // Only the visible list follows the new lines.
  EXPECT_GT(Window->lLastAndCurrentLog->verticalScrollBar()->value(), 0);
  EXPECT_EQ(Window->lCurrentLog->verticalScrollBar()->value(), 0);

  View.RotateLogs(50);
  EXPECT_EQ(Window->lCurrentLog->count(), 0);
  ASSERT_EQ(Window->lLastAndCurrentLog->count(), 10);
  EXPECT_EQ(Window->lLastAndCurrentLog->item(0)->text(), QStringLiteral("line 50"));
  View.RotateLogs(99);  // more than there are
  // The list is emptied and no error is raised.
  EXPECT_EQ(Window->lLastAndCurrentLog->count(), 0);

  // The points are kept on the chart itself, so they can be counted without drawing.
  View.AddChartPoint(87.5, 512);
  View.AddChartPoint(87.25, 500);
  EXPECT_EQ(Window->cLog->Points().size(), 2u);
  View.ClearChart();
  EXPECT_TRUE(Window->cLog->Points().empty());
}

// Picks the chart menu's entry Text, checking that it is enabled as Enabled says.
void ChooseFromChartMenu(TfMain& Window, const QString& Text, bool Enabled = true) {
  // The menu runs its own event loop, so the handler must be registered before ShowChartMenu opens
  // it. A disabled entry is only checked, never chosen.
  WhenModalShown<QMenu>([Text, Enabled](QMenu* Menu) {
    for (QAction* Action : Menu->actions()) {
      if (Action->text() == Text) {
        EXPECT_EQ(Action->isEnabled(), Enabled) << Text.toStdString();
        if (Enabled) {
          Menu->setActiveAction(Action);
          QTest::keyClick(Menu, Qt::Key_Return);
          return;
        }
      }
    }
    // Reached when the entry is missing or disabled. Closing the menu lets ShowChartMenu return so
    // the test does not hang.
    Menu->close();
  });
  Window.ShowChartMenu(QPoint(10, 10));
}

TEST_F(TMainWindowTest, TheChartMenuChoosesTheAxisAndResetsTheZoom) {
  TSpeedChart& Chart = *Window->cLog;
  for (int Index = 0; Index < 1000; ++Index) {
    // The remaining share falls from 90 in steps of 0.08, so the 1000th point sits at 90 - 999 *
    // 0.08 = 10.08.
    Chart.AddPoint(90.0 - Index * 0.08, 100.0);
  }
  Chart.Refresh();
  // The reset entry is disabled while nothing is zoomed.
  ChooseFromChartMenu(*Window, QStringLiteral("확대 되돌리기"), false);  // nothing zoomed

  ChooseFromChartMenu(*Window, QStringLiteral("가로축: 쓴 용량 (GiB)"));
  EXPECT_EQ(Chart.Choices().XAxis, TChartXAxis::Written);
  TChartShown Shown = Chart.Shown();
  EXPECT_FALSE(Shown.X.Reverse);
  EXPECT_EQ(Shown.X.Title, QStringLiteral("쓴 용량 (GiB)"));
  // 1000 writes of 8 MiB: the axis runs from nothing written to 7.8125 GiB.
  EXPECT_DOUBLE_EQ(Shown.X.Min, 0.0);
  EXPECT_DOUBLE_EQ(Shown.X.Max, 1000 * 8.0 / 1024);
  EXPECT_DOUBLE_EQ(Shown.Only(TChartLineRole::Speed).Points.last().x(), 1000 * 8.0 / 1024);

  Chart.ZoomAt(4.0, 0.5);
  ASSERT_TRUE(Chart.IsZoomed());
  // The reset brings the axis back to its full range of 7.8125 GiB.
  ChooseFromChartMenu(*Window, QStringLiteral("확대 되돌리기"));
  EXPECT_FALSE(Chart.IsZoomed());
  EXPECT_DOUBLE_EQ(Chart.Shown().X.Max, 1000 * 8.0 / 1024);

  // On the remaining-share axis, values fall as the test runs, so the axis is drawn reversed and
  // its top is the first point's 90.
  ChooseFromChartMenu(*Window, QStringLiteral("가로축: 남은 용량 (%)"));
  Shown = Chart.Shown();
  EXPECT_TRUE(Shown.X.Reverse);
  EXPECT_DOUBLE_EQ(Shown.X.Max, 90.0);
  EXPECT_EQ(Shown.X.Title, QStringLiteral("남은 용량 (%)"));

  // The speed axis turns logarithmic and back, with the zoom and its reset still working.
  ChooseFromChartMenu(*Window, QStringLiteral("세로축: 로그 눈금"));
  EXPECT_TRUE(Chart.Choices().LogY);
  EXPECT_TRUE(Chart.Shown().Y.Log);
  // Zooming still works on a log axis, and the reset keeps the log choice.
  Chart.ZoomAt(50.0, 0.5);
  ChooseFromChartMenu(*Window, QStringLiteral("확대 되돌리기"));
  EXPECT_FALSE(Chart.IsZoomed());
  EXPECT_DOUBLE_EQ(Chart.Shown().X.Max, 90.0);
  EXPECT_TRUE(Chart.Shown().Y.Log);
  ChooseFromChartMenu(*Window, QStringLiteral("세로축: 로그 눈금"));
  EXPECT_FALSE(Chart.Choices().LogY);
  EXPECT_FALSE(Chart.Shown().Y.Log);
  // Back on a linear axis, the speed axis starts at zero again.
  EXPECT_EQ(Chart.Shown().Y.Min, 0.0);
}

TEST_F(TMainWindowTest, ErrorOfAWriteIsShownInAMessageBox) {
  Window->View().ShowError("WriteFileError: 28");
  QMessageBox* Box = nullptr;
  // The box is shown asynchronously as a child of the window, so the test polls until it exists
  // and is visible.
  ASSERT_TRUE(WaitUntil([&] {
    Box = Window->findChild<QMessageBox*>();
    return Box != nullptr && Box->isVisible();
  }));
  EXPECT_TRUE(Box->text().contains(QStringLiteral("WriteFileError: 28")));
  Box->close();
}

// Start-up through the posted request, the settings window answered by Answer.
struct TStartUpTest : testing::Test {
  int FactoryCalls = 0;
  std::unique_ptr<TfMain> Window;
  bool SettingOpenedOverVisibleMain = false;

  // An empty Factory falls back to NoTester, which counts in FactoryCalls.
  void StartUp(std::function<void(TfSetting*)> Answer, TTesterFactory Factory = {}) {
    ReportedErrors().clear();
    Window = std::make_unique<TfMain>(OneDrive(), Factory ? Factory : NoTester(FactoryCalls));
    // Registered before show(), because showing the window delivers the posted request that opens
    // the modal settings window.
    WhenModalShown<TfSetting>([this, Answer](TfSetting* Setting) {
      // Records that the settings window appeared over the already visible main window and is the
      // one the main window holds.
      SettingOpenedOverVisibleMain = Window->isVisible() && Window->fSetting() == Setting;
      Answer(Setting);
    });
    Window->show();
    // Waits until the settings window is gone and the handler has run. The extra processEvents
    // then lets the main window act on the answer.
    ASSERT_TRUE(WaitUntil(
        [this] { return Window->fSetting() == nullptr && SettingOpenedOverVisibleMain; }));
    QCoreApplication::processEvents();
  }
};

TEST_F(TStartUpTest, ClosingTheSettingsWindowClosesTheMainWindowQuietly) {
  StartUp([](TfSetting* Setting) { Setting->close(); });
  EXPECT_TRUE(SettingOpenedOverVisibleMain);
  // Closing the settings window without a start hides the main window too, with no worker built
  // and no error reported.
  EXPECT_FALSE(Window->isVisible());
  EXPECT_FALSE(Window->HasTester());
  EXPECT_EQ(FactoryCalls, 0);
  EXPECT_FALSE(Window->TestSetting().IsSet);
  EXPECT_TRUE(ReportedErrors().isEmpty());
}

TEST_F(TStartUpTest, AnErrorOfTheGetterIsReportedAndNoTestStarts) {
  StartUp([](TfSetting* Setting) {
    // An index of -1 makes the setting getter throw. The main window reports the message and stays
    // open.
    Setting->cSelection->setCurrentIndex(-1);
    Setting->bStart->click();
  });
  EXPECT_EQ(ReportedErrors(), QStringList{QStringLiteral("Wrong ItemIndex at cSelection: -1")});
  EXPECT_TRUE(Window->isVisible());
  EXPECT_EQ(FactoryCalls, 0);
  EXPECT_FALSE(Window->TestSetting().IsSet);  // not replaced
}

TEST_F(TStartUpTest, AWorkerThatCannotBeBuiltIsReportedAndTheWindowStays) {
  TSetting Seen;
  StartUp(
      [](TfSetting* Setting) {
        Setting->eLeft->setText(QStringLiteral("7"));
        Setting->bStart->click();
      },
      [&Seen](const TSetting& Setting, TTesterView&,
              std::function<void()>) -> std::unique_ptr<TTesterWorker> {
        Seen = Setting;
        // The factory's exception is caught and reported by its message, and the window is left
        // with no tester.
        throw std::runtime_error("FileCreateError: /nowhere/log.txt");
      });
  EXPECT_EQ(Seen.DrivePath, "/vol/");
  EXPECT_EQ(Seen.ToLeft, 7);
  EXPECT_EQ(ReportedErrors(), QStringList{QStringLiteral("FileCreateError: /nowhere/log.txt")});
  EXPECT_TRUE(Window->isVisible());
  EXPECT_FALSE(Window->HasTester());
}

// A real worker thread on an in-memory volume whose presenter hands the end of the test to
// the window synchronously, as the real one does: a stop that did not run GUI work would hang.
class TSyncEndPresenter : public TTesterPresenter {
 public:
  TSyncEndPresenter(TTesterView& View, std::atomic<int>& Destroyed)
      : FView(View), FDestroyed(Destroyed) {}
  // Counts destructions, so the stop tests can check that the presenter, and with it the worker,
  // is destroyed exactly once.
  ~TSyncEndPresenter() override { ++FDestroyed; }

  void PrintInitialSetting(std::int32_t, std::int64_t, std::int64_t, std::int64_t) override {}
  void ApplyProgress(std::int32_t, std::int32_t, std::int32_t Speed) override {
    // Queued without waiting, so each progress report adds one chart point at x = 50. The stop
    // fixture waits for these points.
    FDispatcher.Queue([this, Speed] { FView.AddChartPoint(50, Speed); });
  }
  void ApplyWriteTime(double, std::optional<float>) override {}
  void ApplyCloseTime(double) override {}
  void StartIdle() override {}
  void EndIdle() override {}
  void EndTest(double, std::uint64_t) override {
    // Sync blocks the worker thread until the GUI thread has run the call. The added "end" line is
    // the single log line the stop tests expect.
    FDispatcher.Sync([this] { FView.AddLogLine("end"); });
  }
  void HideButtons() override {
    FDispatcher.Sync([this] { FView.HideButtons(); });
  }
  void PrintError(const TTesterError&) override {}
  void PrintLeftoverFiles(std::int32_t, std::int64_t) override {}
  void PrintReplacedFile(const std::string&) override {}
  void StartDeleting() override {}
  void EndDeleting() override {}
  void StartVerify(std::int32_t) override {}
  void ApplyReadProgress(std::int32_t, std::int32_t, std::int32_t, double) override {}
  void EndVerify(const TVerifyTally&) override {}

 private:
  TTesterView& FView;
  std::atomic<int>& FDestroyed;
  // The one dispatcher carries both queued and synchronous calls from the worker thread to the GUI
  // thread.
  TQtDispatcher FDispatcher;
};

struct TStopTest : testing::Test {
  std::atomic<int> Destroyed{0};
  // An in-memory volume of 1 TiB (1 << 40 bytes), far more than the test writes before it is
  // stopped.
  std::shared_ptr<TFakeTesterPlatform> Volume =
      std::make_shared<TFakeTesterPlatform>(std::int64_t{1} << 40);
  std::unique_ptr<TfMain> Window;

  void SetUp() override {
    // Slow enough that the test is still running when it is cancelled.
    Volume->OnWrite = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
    Window = std::make_unique<TfMain>(
        OneDrive(),
        [this](const TSetting& Setting, TTesterView& View,
               std::function<void()> OnFinished) -> std::unique_ptr<TTesterWorker> {
          // Each start builds a real tester thread that writes to Volume. It reports through a
          // TSyncEndPresenter, and the window's view and finish callback are passed along.
          return std::make_unique<TTesterThreadWorker>(std::make_unique<TTesterThread>(
              Setting, std::make_unique<TSyncEndPresenter>(View, Destroyed), Volume,
              std::move(OnFinished)));
        });
    // Presses Start as soon as the posted settings window opens, so the test begins right after
    // show().
    WhenModalShown<TfSetting>([](TfSetting* Setting) { Setting->bStart->click(); });
    Window->show();
    ASSERT_TRUE(WaitUntil([this] { return Window->HasTester(); }));
    // More than three chart points means the worker is writing, not just created, when a test
    // stops it.
    ASSERT_TRUE(WaitUntil([this] { return Window->cLog->Points().size() > 3; }));
  }
};

TEST_F(TStopTest, CancelWhilePausedEndsTheTestAndKeepsTheWindow) {
  QTest::mouseClick(Window->bIdle, Qt::LeftButton);
  EXPECT_EQ(Window->bIdle->text(), QStringLiteral("재개"));
  // The cancel returns only after the worker has ended. By then its synchronous calls have hidden
  // the buttons and added the one "end" line.
  QTest::mouseClick(Window->bCancel, Qt::LeftButton);
  EXPECT_FALSE(Window->HasTester());
  EXPECT_EQ(Destroyed, 1);
  EXPECT_FALSE(Window->bIdle->isVisible());  // the worker's synchronous end ran during the wait
  EXPECT_EQ(Window->lCurrentLog->count(), 1);
  EXPECT_TRUE(Window->isVisible());
}

TEST_F(TStopTest, SecondStopAndCloseDuringTheWaitStopOnceThenClose) {
  // Arrive while the first stop waits: another cancel and a close.
  QTimer::singleShot(0, Window.get(), [this] {
    Window->bCancelClick();
    Window->close();
  });
  Window->bCancelClick();
  EXPECT_FALSE(Window->HasTester());
  EXPECT_EQ(Destroyed, 1);
  EXPECT_FALSE(Window->isVisible());  // the close that came in during the wait happened after it
}

// SIGTERM, SIGHUP and SIGINT reach the window as a close: the worker is stopped and ended
// first, and the process lives on to do it.
TEST_F(TStopTest, ASignalClosesTheWindowAsClosingDoes) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no such signals: a window there is closed by its own messages";
#else
  int Stops = 0;
  // The callback counts each delivered signal and closes the window, as the application's handler
  // does.
  const TStopSignals Signals([&] {
    ++Stops;
    Window->close();
  });
  ASSERT_TRUE(Signals.Watching());
  ASSERT_EQ(raise(SIGTERM), 0);
  // Closing waits for the worker to end, hence the long limit of 60000 ms.
  ASSERT_TRUE(WaitUntil([this] { return !Window->isVisible(); }, 60000));
  EXPECT_EQ(Stops, 1);
  EXPECT_EQ(Destroyed, 1);
  EXPECT_FALSE(Window->HasTester());
  EXPECT_EQ(Window->lCurrentLog->count(), 1);  // its closing work reached the window
  // The other two arrive the same way, each once.
  for (const int Signal : {SIGHUP, SIGINT}) {
    const int Before = Stops;
    ASSERT_EQ(raise(Signal), 0);
    // After the first close, SIGHUP and SIGINT still reach the callback, once each.
    EXPECT_TRUE(WaitUntil([&] { return Stops == Before + 1; }, 60000)) << Signal;
  }
#endif
}

TEST_F(TStopTest, ClosingDuringATestStopsTheWorkerFirst) {
  QTimer::singleShot(0, Window.get(), [this] { Window->close(); });  // closed again while waiting
  // Closing during a test first stops the worker. The nested close, posted above, runs during that
  // wait and does not stop it a second time.
  Window->close();
  EXPECT_EQ(Destroyed, 1);
  EXPECT_FALSE(Window->HasTester());
  EXPECT_FALSE(Window->isVisible());
  EXPECT_EQ(Window->lCurrentLog->count(), 1);  // its closing work reached the window
}

}  // namespace
