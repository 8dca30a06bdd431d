/*
 * Tests the settings window. It covers the defaults and row layout, the free-space text, the
 * amount box's key filter, the signed 32-bit amount check, how GetSetting reads the controls into
 * a TSetting, the log-file and folder pickers, keys and focus order, and the question before
 * filling the system drive. TSettingWindowTest builds one window over two drives. Its free-space
 * source records each path asked and knows only "/mnt/usb"; every other path gets -1. The shared
 * save dialog sdText starts in a temporary folder. Dialogs and message boxes are answered by
 * WhenModalShown and AnswerMessageBox handlers registered before the click that opens them.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

#include "forms/Forms.Setting.h"
#include "forms/Setting.Getter.h"
#include "platform/Platform.Locale.h"
#include "tests/forms/Forms.Fixtures.h"

namespace {

// 5 * 1073741824 + 512 * 1048576 = 5905580032 bytes, which the window shows as 5632.0 MiB.
constexpr std::int64_t FreeOfDrive = 5LL * 1073741824 + 512LL * 1048576;  // 5.5 GiB

struct TSettingWindowTest : testing::Test {
  std::vector<std::string> Drives{"/", "/mnt/usb"};
  std::vector<std::string> Asked;  // paths whose free space was asked for
  // Declared after Drives and Asked because members are built in declaration order. The window's
  // constructor already lists the drives and asks for the first one's free space, so both must
  // exist first.
  TfSetting Window{nullptr, TSettingSources{[this] { return Drives; },
                                            [this](const std::string& Path) {
                                              Asked.push_back(Path);
                                              return Path == "/mnt/usb" ? FreeOfDrive : -1;
                                            }}};
  // A fresh folder for each test, so a file created by one test is never found by another.
  QTemporaryDir Folder;

  void SetUp() override {
    ASSERT_TRUE(Folder.isValid());
    Window.sdText->setDirectory(Folder.path());
  }

  // Answers the next save dialog with FileName typed in, or cancels it when FileName is empty.
  // The question before creating a new file gets CreateAnswer; Shown receives its title and text.
  void AnswerSaveDialog(const QString& FileName, const QString& CreateAnswer = QStringLiteral("예"),
                        QStringList* Shown = nullptr) {
    WhenModalShown<QFileDialog>([FileName, CreateAnswer, Shown](QFileDialog* Dialog) {
      if (FileName.isEmpty()) {
        Dialog->reject();
        return;
      }
      Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(FileName);
      // The question about creating a file is only asked when the typed name does not exist yet.
      // Its handler must be registered before accept(), because accept() shows the question.
      if (!QFileInfo::exists(Dialog->directory().filePath(FileName))) {
        AnswerMessageBox(CreateAnswer, Shown);
      }
      static_cast<QDialog*>(Dialog)->accept();
    });
  }

  // Replaces each '.' with the platform's decimal separator, so expected texts match under any
  // locale.
  QString Decimal(const char* Text) const {
    return QString::fromLatin1(Text).replace(
        '.', QString::fromStdString(Platform::LocaleDecimalSeparator()));
  }
};

TEST_F(TSettingWindowTest, OpensWithTheDefaults) {
  EXPECT_EQ(Window.windowTitle(), QStringLiteral("설정"));
  // Two rows more than 337: the verification's and the rest's.
  EXPECT_EQ(Window.size(), QSize(470, 405));
  // Equal minimum and maximum sizes mean the window cannot be resized.
  EXPECT_EQ(Window.minimumSize(), Window.maximumSize());
  EXPECT_EQ(Window.eDrive->count(), 2);
  EXPECT_EQ(Window.eDrive->currentIndex(), 0);
  EXPECT_EQ(Window.eLeft->text(), QStringLiteral("0"));
  EXPECT_EQ(Window.cSelection->currentText(), QStringLiteral("GiB"));
  EXPECT_EQ(Window.cUnitSpeed->currentText(), QStringLiteral("0.1%"));
  EXPECT_FALSE(Window.cCacheEffect->isChecked());
  EXPECT_FALSE(Window.cRepeat->isChecked());
  EXPECT_TRUE(Window.cDelete->isChecked());
  EXPECT_FALSE(Window.cVerify->isChecked());
  EXPECT_EQ(Window.cVerify->text(), QStringLiteral("쓰기 후 검증"));
  EXPECT_EQ(Window.eRest->value(), 0);
  EXPECT_FALSE(Window.eRest->isEnabled()) << "a rest is between the passes of a repeating run";
  EXPECT_FALSE(Window.cLogNeeded->isChecked());
  EXPECT_FALSE(Window.cDetailedRecord->isChecked());
  EXPECT_TRUE(Window.eLogPath->text().isEmpty());
  EXPECT_TRUE(Window.eDetailedLogPath->text().isEmpty());
  EXPECT_TRUE(Window.eLogPath->isReadOnly());
  EXPECT_FALSE(Window.IsSet());
  // "/" cannot be read here: the -1 byte count shows as zero, without a minus sign.
  EXPECT_EQ(Window.lCurrRemain->text(), Decimal("0.0 MiB(0.0GiB)"));
  Window.eDrive->setCurrentIndex(1);
  EXPECT_EQ(Window.lCurrRemain->text(), Decimal("5632.0 MiB(5.5GiB)"));
  // "/" was asked while the window was built, and "/mnt/usb" when the selection changed. Each was
  // asked exactly once.
  EXPECT_EQ(Asked, (std::vector<std::string>{"/", "/mnt/usb"}));
}

// The verification's row sits below "종료 후 파일 삭제", the rest's below it; the rows after them
// moved down by two, and no control covers another or leaves the window.
TEST_F(TSettingWindowTest, TheVerificationAndRestRowsPushTheLogRowsDownWithoutOverlap) {
  // Rows are 34 pixels apart, one after another: delete at 197, verify at 231, rest at 265, log at
  // 299, detailed log at 333, Start at 367.
  EXPECT_EQ(Window.cVerify->geometry(), QRect(13, 231, 448, 26));
  EXPECT_EQ(Window.cDelete->geometry(), QRect(13, 197, 448, 26));
  EXPECT_EQ(Window.eRest->geometry().top(), 265);
  EXPECT_EQ(Window.eLogPath->geometry(), QRect(109, 299, 305, 27));
  EXPECT_EQ(Window.eDetailedLogPath->geometry(), QRect(131, 333, 285, 27));
  EXPECT_EQ(Window.bStart->geometry(), QRect(13, 367, 448, 30));
  // Start's bottom is 367 + 30 - 1 = 396, leaving 405 - 396 = 9 pixels. That is the same margin a
  // 337-high window had with Start at 299: 337 - 329 + 1 = 9.
  EXPECT_EQ(Window.height() - Window.bStart->geometry().bottom(), 337 - (299 + 30) + 1);
  // Text widths depend on the fonts available. Without measured text the overlap checks would not
  // mean anything, so they are skipped.
  if (!TextsAreMeasured()) {
    return;
  }
  const QList<QWidget*> Controls =
      Window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  for (QWidget* A : Controls) {
    // Child windows such as the save dialog are not laid out in the window, so they are left out
    // of both checks.
    if (!A->isWindow()) {
      EXPECT_TRUE(Window.rect().contains(A->geometry())) << A->metaObject()->className();
    }
    for (QWidget* B : Controls) {
      if (A != B && !A->isWindow() && !B->isWindow()) {
        EXPECT_FALSE(A->geometry().intersects(B->geometry()))
            << A->metaObject()->className() << " " << B->metaObject()->className() << " at "
            << A->y() << " and " << B->y();
      }
    }
  }
}

TEST(FreeSpaceText, RoundsToOneDecimalWithTheLocaleSeparator) {
  // Zero and -1 bytes both give zero, with the separator passed in and no minus sign.
  EXPECT_EQ(FreeSpaceText(0, ","), QStringLiteral("0,0 MiB(0,0GiB)"));
  EXPECT_EQ(FreeSpaceText(-1, "."), QStringLiteral("0.0 MiB(0.0GiB)"));
  // 1610612736 bytes are 1536 MiB and 1.5 GiB. 4 << 40 bytes are 4194304 MiB and 4096 GiB.
  EXPECT_EQ(FreeSpaceText(1610612736, "."), QStringLiteral("1536.0 MiB(1.5GiB)"));
  EXPECT_EQ(FreeSpaceText(4LL << 40, "."), QStringLiteral("4194304.0 MiB(4096.0GiB)"));
}

TEST_F(TSettingWindowTest, AmountBoxTakesDigitsOnly) {
  Window.eLeft->clear();
  // Of "1a2-+ 3", only the digits reach the box. Letters, signs and the space are dropped.
  QTest::keyClicks(Window.eLeft, QStringLiteral("1a2-+ 3"));
  EXPECT_EQ(Window.eLeft->text(), QStringLiteral("123"));
  QTest::keyClick(Window.eLeft, Qt::Key_Backspace);
  EXPECT_EQ(Window.eLeft->text(), QStringLiteral("12"));
  // A paste shortcut never reaches the box.
  QApplication::clipboard()->setText(QStringLiteral("99"));
  QTest::keyClick(Window.eLeft, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(Window.eLeft, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(Window.eLeft->text(), QStringLiteral("12"));
  // Text that arrives another way is shown in capitals.
  Window.eLeft->setText(QStringLiteral("12ab"));
  EXPECT_EQ(Window.eLeft->text(), QStringLiteral("12AB"));
}

// A key as a keyboard delivers it: X11 gives Delete the text "\x7f" (QTest would give none).
void KeyboardClick(QWidget* Widget, Qt::Key Key, const QString& Text,
                   Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  // Sends the press and the release with the given text, as a keyboard would, instead of the text
  // QTest would choose.
  QTest::sendKeyEvent(QTest::Press, Widget, Key, Text, Modifiers);
  QTest::sendKeyEvent(QTest::Release, Widget, Key, Text, Modifiers);
}

// Navigation and editing keys are not typed characters: Tab and Shift+Tab leave the box, Delete,
// the arrows and Home/End edit in it, as in any other box.
TEST_F(TSettingWindowTest, AmountBoxLetsTabLeaveAndDeleteEdit) {
  Window.show();
  QApplication::setActiveWindow(&Window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
  Window.eLeft->setFocus();
  // Tab carries the text "\t", but it moves focus to the next control instead of being filtered as
  // a character.
  KeyboardClick(Window.eLeft, Qt::Key_Tab, QStringLiteral("\t"));
  EXPECT_EQ(QApplication::focusWidget(), Window.cSelection);
  KeyboardClick(Window.cSelection, Qt::Key_Backtab, {}, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), Window.eLeft);
  // Shift+Tab from the amount box goes back to the folder button, the control before it in the
  // focus chain.
  KeyboardClick(Window.eLeft, Qt::Key_Backtab, {}, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), Window.bDriveFolder);

  Window.eLeft->setFocus();
  Window.eLeft->setText(QStringLiteral("12345"));
  QTest::keyClick(Window.eLeft, Qt::Key_Home);
  // With the cursor at the start of "12345", Delete removes the "1" and leaves "2345".
  KeyboardClick(Window.eLeft, Qt::Key_Delete, QStringLiteral("\x7f"));
  EXPECT_EQ(Window.eLeft->text(), QStringLiteral("2345"));
  QTest::keyClick(Window.eLeft, Qt::Key_End);
  QTest::keyClick(Window.eLeft, Qt::Key_Left);
  QTest::keyClick(Window.eLeft, Qt::Key_Left);
  // End and two Lefts put the cursor between "23" and "45", so Delete removes the "4". Right then
  // moves past the "5", and typing 7 gives "2357".
  KeyboardClick(Window.eLeft, Qt::Key_Delete, QStringLiteral("\x7f"));
  QTest::keyClick(Window.eLeft, Qt::Key_Right);
  QTest::keyClick(Window.eLeft, Qt::Key_7);
  EXPECT_EQ(Window.eLeft->text(), QStringLiteral("2357"));
  // Still no other character, control characters included.
  QTest::keyClick(Window.eLeft, Qt::Key_Escape);
  // Even with all the text selected by Ctrl+A, a letter is refused, so it cannot replace the
  // selection.
  QTest::keyClick(Window.eLeft, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(Window.eLeft, Qt::Key_X);
  EXPECT_EQ(Window.eLeft->text(), QStringLiteral("2357"));
}

TEST_F(TSettingWindowTest, StartAcceptsOnlyASigned32BitAmount) {
  struct TCase {
    const char* Text;
    bool Accepted;
    std::int64_t ToLeft;
  };
  // Amounts outside the signed 32-bit range, or with letters, are refused. A minus sign is
  // accepted here because setText bypasses the key filter.
  const TCase Cases[] = {
      {"", false, 0},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"-5", true, -5},
      {"0", true, 0},
      {"12AB", false, 0},
      {"-2147483648", true, -2147483648LL},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    // A new window for each case, so a start accepted in one case cannot carry over into the next.
    TfSetting Fresh(nullptr, TSettingSources{[] { return std::vector<std::string>{"/mnt/d"}; },
                                             [](const std::string&) { return 0; }});
    Fresh.show();
    Fresh.eLeft->setText(QString::fromLatin1(Case.Text));
    Fresh.bStart->click();
    EXPECT_EQ(Fresh.IsSet(), Case.Accepted);
    EXPECT_EQ(Fresh.isVisible(), !Case.Accepted);  // a refused start leaves the window open
    const TSetting Setting = GetSetting(&Fresh);
    EXPECT_EQ(Setting.IsSet, Case.Accepted);
    // A refused start gives a ToLeft of 0, not the typed amount.
    EXPECT_EQ(Setting.ToLeft, Case.ToLeft);
  }
}

TEST_F(TSettingWindowTest, GetSettingReadsEveryControl) {
  Window.eDrive->setCurrentIndex(1);
  Window.eLeft->setText(QStringLiteral("0"));
  // Index 2 of each list maps to LeaveByPercent and TenPercent in the expected record. Index 1
  // maps to LeaveByMiB and OnePercent further down.
  Window.cSelection->setCurrentIndex(2);
  Window.cUnitSpeed->setCurrentIndex(2);
  Window.cCacheEffect->setChecked(true);
  Window.cRepeat->setChecked(true);
  Window.cDelete->setChecked(false);
  Window.cVerify->setChecked(true);
  // The rest box becomes usable once repetition is checked.
  EXPECT_TRUE(Window.eRest->isEnabled());
  Window.eRest->setValue(30);
  // Without a start, GetSetting returns an empty record, so the click is needed to compare the
  // full one.
  Window.bStartClick();
  TSetting Expected;
  Expected.IsSet = true;
  // The chosen drive gets a trailing separator.
  Expected.DrivePath = "/mnt/usb/";
  Expected.ToLeftUnit = TLeftUnit::LeaveByPercent;
  Expected.UnitSpeed = TUnitSpeed::TenPercent;
  Expected.NeedCache = true;
  Expected.InfiniteRepetition = true;
  Expected.NeedVerify = true;
  Expected.RestSeconds = 30;
  EXPECT_EQ(GetSetting(&Window), Expected);
  // Without repetition there is no rest to take, whatever the box still says.
  Window.cRepeat->setChecked(false);
  EXPECT_FALSE(Window.eRest->isEnabled());
  EXPECT_EQ(GetSetting(&Window).RestSeconds, 0);
  Window.cRepeat->setChecked(true);

  Window.eDrive->setCurrentIndex(0);  // the root keeps its single separator
  EXPECT_EQ(GetSetting(&Window).DrivePath, "/");
  Window.cSelection->setCurrentIndex(1);
  Window.cUnitSpeed->setCurrentIndex(1);
  EXPECT_EQ(GetSetting(&Window).ToLeftUnit, TLeftUnit::LeaveByMiB);
  EXPECT_EQ(GetSetting(&Window).UnitSpeed, TUnitSpeed::OnePercent);
}

TEST_F(TSettingWindowTest, ClosedWithoutStartOrNoWindowGivesAnEmptyRecord) {
  Window.cRepeat->setChecked(true);
  Window.show();
  Window.close();
  // A window closed without Start, or no window at all, gives a default TSetting, even though
  // repetition was checked.
  EXPECT_EQ(GetSetting(&Window), TSetting{});
  EXPECT_EQ(GetSetting(nullptr), TSetting{});
}

TEST_F(TSettingWindowTest, ListIndexOutsideTheEntriesRaises) {
  Window.bStartClick();
  // The start is pressed first, so reading the list is what fails, not the unset state.
  Window.cSelection->setCurrentIndex(-1);
  try {
    GetSetting(&Window);
    FAIL() << "no error";
  } catch (const std::invalid_argument& Error) {
    EXPECT_STREQ(Error.what(), "Wrong ItemIndex at cSelection: -1");
  }
  Window.cSelection->setCurrentIndex(0);
  Window.cUnitSpeed->setCurrentIndex(-1);
  // The inner catch checks the message and rethrows it, so EXPECT_THROW still sees the exception
  // type.
  EXPECT_THROW(
      {
        try {
          GetUnitSpeed(Window);
        } catch (const std::invalid_argument& Error) {
          EXPECT_STREQ(Error.what(), "Wrong ItemIndex at cUnitSpeed: -1");
          throw;
        }
      },
      std::invalid_argument);
}

TEST_F(TSettingWindowTest, WithoutDrivesNoStartAndNoPath) {
  // With no drives, nothing is selected, the free space shows zero, Start is refused and the path
  // stays empty.
  TfSetting Empty(nullptr, TSettingSources{[] { return std::vector<std::string>{}; }, nullptr});
  EXPECT_EQ(Empty.eDrive->currentIndex(), -1);
  EXPECT_EQ(Empty.lCurrRemain->text(), Decimal("0.0 MiB(0.0GiB)"));
  Empty.bStartClick();
  EXPECT_FALSE(Empty.IsSet());
  EXPECT_TRUE(GetSetting(&Empty).DrivePath.empty());
}

TEST_F(TSettingWindowTest, PickerStoresTheRealPathAndShowsCapitals) {
  const QString Dir = QDir(Folder.path()).canonicalPath();
  AnswerSaveDialog(QStringLiteral("log"));
  Window.bLogPath->click();
  // The name "log" got ".txt" added, and the path is stored with the folder's canonical form.
  EXPECT_EQ(Window.RecordPath(), Dir + QStringLiteral("/log.txt"));
  // The box shows the path in capitals, while the tooltip and RecordPath keep the real spelling.
  EXPECT_EQ(Window.eLogPath->text(), (Dir + QStringLiteral("/log.txt")).toUpper());
  EXPECT_EQ(Window.eLogPath->toolTip(), Window.RecordPath());
  EXPECT_TRUE(Window.cLogNeeded->isChecked());
  // The shared dialog's title is set for each use, so it names the log being chosen.
  EXPECT_EQ(Window.sdText->windowTitle(), QStringLiteral("로그 저장 위치"));

  // A name with an extension keeps it; the shared dialog also serves the detailed log.
  AnswerSaveDialog(QStringLiteral("Run.log"));
  Window.bDetailedRecordClick();
  EXPECT_EQ(Window.DetailedRecordPath(), Dir + QStringLiteral("/Run.log"));
  EXPECT_EQ(Window.eDetailedLogPath->text(), (Dir + QStringLiteral("/Run.log")).toUpper());
  EXPECT_EQ(Window.sdText->windowTitle(), QStringLiteral("상세 로그 저장 위치"));
  EXPECT_TRUE(Window.cDetailedRecord->isChecked());

  Window.bStartClick();
  const TSetting Setting = GetSetting(&Window);
  EXPECT_EQ(Setting.RecordPath, (Dir + QStringLiteral("/log.txt")).toStdString());
  EXPECT_EQ(Setting.DetailedRecordPath, (Dir + QStringLiteral("/Run.log")).toStdString());

  // Cancelling after a choice switches the log off.
  AnswerSaveDialog({});
  // The path box is read-only, but clicking it opens the same picker. Cancelling there clears the
  // path and unchecks the log.
  QTest::mouseClick(Window.eLogPath, Qt::LeftButton);  // the path box opens the picker too
  EXPECT_TRUE(Window.RecordPath().isEmpty());
  EXPECT_TRUE(Window.eLogPath->text().isEmpty());
  EXPECT_FALSE(Window.cLogNeeded->isChecked());
}

// The save dialog asks before creating a file that does not exist yet; a "no" returns to the
// dialog. An existing file gets only Qt's own question about replacing it.
TEST_F(TSettingWindowTest, PickerAsksBeforeCreatingANewFile) {
  const QString Dir = QDir(Folder.path()).canonicalPath();
  QStringList Shown;
  AnswerSaveDialog(QStringLiteral("new"), QStringLiteral("예"), &Shown);
  Window.bLogPath->click();
  // Shown receives the box's title, then its text. The text names the new file with the system's
  // separators.
  EXPECT_EQ(Shown,
            (QStringList{QStringLiteral("로그 저장 위치"),
                         QDir::toNativeSeparators(Dir + QStringLiteral("/new.txt")) +
                             QStringLiteral("\n이 파일이 없습니다.\n새로 만드시겠습니까?")}));
  EXPECT_EQ(Window.RecordPath(), Dir + QStringLiteral("/new.txt"));
  EXPECT_FALSE(QFileInfo::exists(Window.RecordPath()));  // created when the test starts

  // "No" opens the dialog again; cancelling it then switches the log off.
  Shown.clear();
  int Opened = 0;
  // The handler for the reopened dialog is registered inside this one, before accept() leads to
  // the "no" and the dialog comes back.
  WhenModalShown<QFileDialog>([&](QFileDialog* Dialog) {
    ++Opened;
    Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("other"));
    AnswerMessageBox(QStringLiteral("아니요"), &Shown);
    WhenModalShown<QFileDialog>([&](QFileDialog* Again) {
      ++Opened;
      Again->reject();
    });
    static_cast<QDialog*>(Dialog)->accept();
  });
  Window.bDetailedLogPath->click();
  // The dialog opened twice: once for "other", then again after the "no", and the second one was
  // cancelled.
  EXPECT_EQ(Opened, 2);
  EXPECT_EQ(Shown.value(0), QStringLiteral("상세 로그 저장 위치"));
  EXPECT_TRUE(Window.DetailedRecordPath().isEmpty());
  EXPECT_FALSE(Window.cDetailedRecord->isChecked());

  // An existing file: no question about creating it.
  QFile Existing(Dir + QStringLiteral("/old.txt"));
  ASSERT_TRUE(Existing.open(QIODevice::WriteOnly));
  Existing.close();
  Shown.clear();
  WhenModalShown<QFileDialog>([&](QFileDialog* Dialog) {
    Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
        ->setText(QStringLiteral("old.txt"));
    // For an existing name, only Qt's own replace confirmation appears, and it is answered with
    // its "Yes".
    AnswerMessageBox(QStringLiteral("&Yes"), &Shown);  // Qt's "replace it?"
    static_cast<QDialog*>(Dialog)->accept();
  });
  Window.bLogPath->click();
  EXPECT_EQ(Window.RecordPath(), Dir + QStringLiteral("/old.txt"));
  // Waits until every modal window has closed before checking what was shown.
  EXPECT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
  ASSERT_EQ(Shown.size(), 2);
  // Shown holds the title and the text of one box, and that text is not the question about
  // creating a file.
  EXPECT_FALSE(Shown[1].contains(QStringLiteral("새로 만드시겠습니까?")));
}

TEST_F(TSettingWindowTest, LogCheckBoxOpensThePickerOrClearsThePath) {
  Window.show();
  AnswerSaveDialog(QStringLiteral("a"));
  // Checking the log box opens the picker, and choosing "a" stores a path ending in "/a.txt".
  QTest::mouseClick(Window.cLogNeeded, Qt::LeftButton);
  EXPECT_TRUE(Window.cLogNeeded->isChecked());
  EXPECT_TRUE(Window.RecordPath().endsWith(QStringLiteral("/a.txt")));

  // Unchecking clears both the stored and the shown path.
  QTest::mouseClick(Window.cLogNeeded, Qt::LeftButton);
  EXPECT_FALSE(Window.cLogNeeded->isChecked());
  EXPECT_TRUE(Window.RecordPath().isEmpty());
  EXPECT_TRUE(Window.eLogPath->text().isEmpty());

  // Checking by keyboard opens it too; a cancel leaves the box unchecked.
  Window.cDetailedRecord->setFocus();
  AnswerSaveDialog({});
  // Space checks the box from the keyboard and opens the picker. A cancel leaves the box
  // unchecked.
  QTest::keyClick(Window.cDetailedRecord, Qt::Key_Space);
  EXPECT_FALSE(Window.cDetailedRecord->isChecked());
  EXPECT_TRUE(Window.DetailedRecordPath().isEmpty());
}

TEST_F(TSettingWindowTest, FolderChoiceBecomesTheDrivePath) {
  const QString Dir = QDir(Folder.path()).canonicalPath();
  WhenModalShown<QFileDialog>([Dir](QFileDialog* Dialog) {
    Dialog->setDirectory(Dir);
    // An empty file name with a directory set makes the dialog return the folder itself.
    Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->clear();
    static_cast<QDialog*>(Dialog)->accept();
  });
  Window.bDriveFolder->click();
  EXPECT_EQ(Window.eDrive->currentText(), Dir);
  // The free space is asked for the chosen folder's path.
  EXPECT_EQ(Asked.back(), Dir.toStdString());  // the free space is the folder's filesystem's
  Window.bStartClick();
  // The folder path gets a trailing "/", just like a drive from the list.
  EXPECT_EQ(GetSetting(&Window).DrivePath, (Dir + QStringLiteral("/")).toStdString());
}

TEST_F(TSettingWindowTest, EscapeDoesNothingAndEnterPressesOnlyTheFocusedButton) {
  Window.show();
  // Escape leaves the window open.
  QTest::keyClick(&Window, Qt::Key_Escape);
  EXPECT_TRUE(Window.isVisible());
  Window.eLeft->setFocus();
  // Return in the amount box presses no default button, so nothing starts.
  QTest::keyClick(Window.eLeft, Qt::Key_Return);
  EXPECT_TRUE(Window.isVisible());
  EXPECT_FALSE(Window.IsSet());
  Window.bStart->setFocus();
  // Return on the focused Start button starts and hides the window.
  QTest::keyClick(Window.bStart, Qt::Key_Return);
  EXPECT_TRUE(Window.IsSet());
  EXPECT_FALSE(Window.isVisible());
}

}  // namespace

namespace {

TEST(SettingWindowFocus, TabGoesThroughTheControlsInTheirOrder) {
  TfSetting Window(nullptr, TSettingSources{[] { return std::vector<std::string>{"/"}; },
                                            [](const std::string&) { return 0; }});
  // Start comes between the repeat box and the delete box in the focus order, not after the log
  // rows.
  const std::vector<QWidget*> Expected{
      Window.eDrive,     Window.bDriveFolder,    Window.eLeft,
      Window.cSelection, Window.cUnitSpeed,      Window.cCacheEffect,
      Window.cRepeat,    Window.bStart,          Window.cDelete,
      Window.cVerify,    Window.eRest,           Window.cDetailedRecord,
      Window.cLogNeeded, Window.eLogPath,        Window.eDetailedLogPath,
      Window.bLogPath,   Window.bDetailedLogPath};
  std::vector<QWidget*> Seen;
  QWidget* Widget = Window.eDrive;
  // Walks the focus chain once around, from the drive box back to it. Only the listed controls are
  // kept, so widgets added inside others do not disturb the order.
  do {
    if (std::find(Expected.begin(), Expected.end(), Widget) != Expected.end()) {
      Seen.push_back(Widget);
    }
    Widget = Widget->nextInFocusChain();
  } while (Widget != Window.eDrive);
  EXPECT_EQ(Seen, Expected);
}

}  // namespace

namespace {

// A start on the running system's drive asks first, naming the drive and what will be written;
// a "no" keeps the window open. Any other drive, or a pass with no room, is not asked about.
TEST(SettingWindowSystemDrive, StartAsksBeforeFillingTheSystemsDrive) {
  constexpr std::int64_t GiB = 1073741824;
  const struct {
    const char* Drive;
    const char* Leave;  // GiB
    const char* Answer;
    bool Asked;
    bool Started;
  } Cases[] = {
      {"/", "1", "아니요", true, false},
      {"/", "1", "예", true, true},
      {"/mnt/usb", "1", "", false, true},
      {"/", "6", "", false, true},  // leaves more than is free: nothing is written
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Drive) + " leave " + Case.Leave);
    TSettingSources Sources{[] {
                              return std::vector<std::string>{"/", "/mnt/usb"};
                            },
                            [](const std::string&) { return FreeOfDrive; }};
    // Each drive reports 10 GiB in total, and only "/" holds the running system.
    Sources.TotalBytes = [](const std::string&) { return 10 * GiB; };
    Sources.HoldsSystem = [](const std::string& Path) { return Path == "/"; };
    TfSetting Window(nullptr, Sources);
    Window.eDrive->setCurrentText(QString::fromLatin1(Case.Drive));
    Window.eLeft->setText(QString::fromLatin1(Case.Leave));
    Window.show();

    // Answers any question while this case runs, so that an unexpected one cannot hang it.
    QStringList Shown;
    QTimer Answerer;
    Answerer.setInterval(10);
    // Polls every 10 ms, because the click below blocks inside the modal question. An empty Answer
    // clicks the first button, so an unexpected question cannot hang the case.
    QObject::connect(&Answerer, &QTimer::timeout, [&] {
      auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (Box == nullptr || !Box->isVisible()) {
        return;
      }
      Shown << Box->text();
      for (QAbstractButton* Button : Box->buttons()) {
        if (Button->text() == QString::fromUtf8(Case.Answer) || *Case.Answer == '\0') {
          Button->click();
          return;
        }
      }
    });
    Answerer.start();
    // Returns only after any question has been answered and the start has been accepted or
    // refused.
    Window.bStart->click();
    Answerer.stop();

    EXPECT_EQ(Window.IsSet(), Case.Started);
    EXPECT_EQ(Window.isVisible(), !Case.Started);
    // Exactly one question is expected for the system drive, and none for any other case.
    ASSERT_EQ(Shown.size(), Case.Asked ? 1 : 0);
    if (Case.Asked) {
      // 5.5 GiB free, 1 GiB and the spare MiB left, rounded down to whole 8 MiB writes.
      const QString Separator = QString::fromStdString(Platform::LocaleDecimalSeparator());
      // The drive as the system writes paths ("\\" on Windows).
      EXPECT_EQ(Shown[0], QStringLiteral("드라이브 : ") +
                              QDir::toNativeSeparators(QStringLiteral("/")) +
                              QStringLiteral("\n쓸 용량 : 4600") + Separator +
                              QStringLiteral("0 MiB(4") + Separator +
                              QStringLiteral("5GiB)\n\n실행 중인 시스템이 있는 드라이브입니다.\n"
                                             "가득 채우면 다른 프로그램이 멈추거나 실패할 수 "
                                             "있습니다.\n시작하시겠습니까?"));
    }
  }
}

}  // namespace
