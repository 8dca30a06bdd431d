#include "cli/Cli.TerminalView.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "report/Report.TempFolder.h"
#include "text/Text.Catalogue.h"
#include "text/Text.Table.h"

namespace {

std::size_t CountOf(const std::string& Text, const std::string& Part) {
  std::size_t Count = 0;
  for (std::size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1)) {
    ++Count;
  }
  return Count;
}

// Both streams on one file, as on a terminal: the bytes land in the order they are written.
struct TSharedScreen {
  TTempFolder Folder;
  std::string Path = Folder.File("screen.txt");
  std::FILE* Output = std::fopen(Path.c_str(), "ab");
  std::FILE* Errors = std::fopen(Path.c_str(), "ab");
  ~TSharedScreen() {
    std::fclose(Output);
    std::fclose(Errors);
  }
  std::string Text() {
    std::fflush(Output);
    std::fflush(Errors);
    return ReadBytes(Path);
  }
};

TEST(CliTerminalView, TheCancelNoteStartsALineOfItsOwnAfterTheStatusLine) {
  TSharedScreen Screen;
  TTerminalView View(Screen.Output, Screen.Errors, true);
  View.StartPass();
  View.UpdatePass(8, 32, 100);
  View.RefreshStatus(true);
  View.Note("cancelling: the pass ends after the current write");
  const std::string Text = Screen.Text();
  EXPECT_NE(Text.find("] "), std::string::npos) << Text;  // the status line was drawn
  EXPECT_NE(Text.find("\r\033[Kvarnell-cli: cancelling"), std::string::npos) << Text;
}

// Several drives on one screen: a status line each, redrawn in place; a drive's report line
// takes the area's place with its label, and the area comes back below it.
TEST(CliTerminalView, SeveralDrivesShareOneStatusAreaAndLabelTheirLines) {
  TSharedScreen Shared;
  TTerminalScreen Screen(Shared.Output, Shared.Errors, true);
  TTerminalView First(Screen, "usb0");
  TTerminalView Second(Screen, "sd");
  First.StartPass();
  First.UpdatePass(512, 1024, 40);
  const std::vector<std::string> Lines{First.DriveStatusLine(79, 4), Second.DriveStatusLine(79, 4)};
  EXPECT_EQ(Lines[0].rfind("usb0  [", 0), 0u) << Lines[0];
  EXPECT_NE(Lines[0].find(" 50%  0.50/1.00 GiB  40 MiB/s  쓰는 중"), std::string::npos) << Lines[0];
  EXPECT_EQ(Lines[1].rfind("sd    [", 0), 0u) << Lines[1];
  EXPECT_NE(Lines[1].find("대기 중"), std::string::npos) << Lines[1];
  // In the run's language: English when it is.
  ASSERT_TRUE(SetTextLanguage("en"));
  const std::string English = First.DriveStatusLine(79, 4);
  SetTextLanguage("ko");
  EXPECT_NE(English.find("40 MiB/s  writing"), std::string::npos) << English;
  for (const std::string& Line : Lines) {
    EXPECT_LE(DisplayWidth(Line), 79u) << Line;  // in columns: Korean words take two each
  }
  // Labels are padded in columns: a Hangul name takes two a character.
  TTerminalView Hangul(Screen, "디스크");
  EXPECT_EQ(Hangul.DriveStatusLine(79, 8).rfind("디스크    [", 0), 0u);
  Screen.ShowStatus(Lines);
  Screen.ShowStatus(Lines);
  Second.AddLogLine("테스트 회차 : 1");
  Second.SetState("failed");
  EXPECT_NE(Second.DriveStatusLine(79, 4).find("  실패"), std::string::npos);
  Screen.ShowStatus(Lines);
  EXPECT_EQ(Shared.Text(), "\r" + Lines[0] + "\033[K\n" + Lines[1] + "\033[K" +
                               // in place: up to the first line, then both again
                               "\033[1A\r" + Lines[0] + "\033[K\n" + Lines[1] + "\033[K" +
                               // cleared for the report line, which carries its label
                               "\033[1A\r\033[J[sd] 테스트 회차 : 1\n" + "\r" + Lines[0] +
                               "\033[K\n" + Lines[1] + "\033[K");
}

#ifndef _WIN32  // pseudo-terminals are POSIX
// The terminal went away (its window closed): every write fails with EIO, as final as a closed
// pipe, so the run is cancelled and cleaned up instead of running on to its end.
TEST(CliTerminalView, AHungUpTerminalClosesTheOutputLikeAClosedPipe) {
  const int Master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(Master, 0);
  ASSERT_EQ(grantpt(Master), 0);
  ASSERT_EQ(unlockpt(Master), 0);
  const int Slave = open(ptsname(Master), O_RDWR | O_NOCTTY);
  ASSERT_GE(Slave, 0);
  std::FILE* Terminal = fdopen(Slave, "w");
  ASSERT_NE(Terminal, nullptr);
  TTempFolder Folder;
  std::FILE* Errors = std::fopen(Folder.File("errors.txt").c_str(), "wb");
  {
    TTerminalView View(Terminal, Errors, false);
    View.AddLogLine("Varnell 6.0.5");
    EXPECT_FALSE(View.OutputClosed());
    close(Master);  // the hang-up
    View.AddLogLine("***************************************");
    EXPECT_TRUE(View.OutputClosed());
  }
  std::fclose(Terminal);
  std::fclose(Errors);
}
#endif

TEST(CliTerminalView, AFailedWriteIsSaidOnceOnTheOtherStreamAndCounts) {
  TTempFolder Folder;
  WriteBytes(Folder.File("out.txt"), "");
  std::FILE* Unwritable = std::fopen(Folder.File("out.txt").c_str(), "rb");
  std::FILE* Errors = std::fopen(Folder.File("errors.txt").c_str(), "wb");
  {
    TTerminalView View(Unwritable, Errors, false);
    EXPECT_FALSE(View.WriteFailed());
    View.AddLogLine("***************************************");
    View.AddLogLine("Varnell 6.0.5");
    EXPECT_TRUE(View.WriteFailed());
    EXPECT_FALSE(View.OutputClosed());  // a failure, not a reader that went away
    View.ShowOutputFileError(TOutputKind::Log, "/logs/k.log", 28, "No space left on device");
  }
  std::fclose(Unwritable);
  std::fclose(Errors);
  const std::string Said = ReadBytes(Folder.File("errors.txt"));
  EXPECT_EQ(CountOf(Said, "보고 줄을 출력에 쓰지 못했습니다"), 1u) << Said;
  EXPECT_NE(Said.find("varnell-cli: 로그 파일 \"/logs/k.log\"에 줄을 쓰지 못했습니다: "
                      "No space left on device (코드 28); 파일에 빠진 줄이 있습니다\n"),
            std::string::npos)
      << Said;
}

}  // namespace

namespace {

// The picture of a repeating, verified run: pass 1 and the last passes, the current one last
// and solid, then its read-back, solid too, and a note of the passes left out; a new pass
// starts its reads afresh.
TEST(CliTerminalView, ThePictureHoldsPassOneTheLastPassesAndTheCurrentPassesReads) {
  TSharedScreen Screen;
  TTerminalView View(Screen.Output, Screen.Errors, false);
  View.RecordChart();
  for (int Pass = 1; Pass <= 7; ++Pass) {
    View.ClearChart();
    View.AddChartPoint(90.0, 100.0 * Pass);
    View.AddReadChartPoint(90.0, 50.0 * Pass);
  }
  TSetting Setting;
  const TPlotFigure Figure =
      View.Chart().Figure({TChartXAxis::Left, false, false}, {&Setting, "2026/12/11 03:20"});
  std::vector<std::string> Labels;
  std::vector<bool> Faint;
  for (const TPlotCurve& Curve : Figure.Curves) {
    Labels.push_back(Curve.Label);
    Faint.push_back(Curve.Faint);
  }
  EXPECT_EQ(Labels, (std::vector<std::string>{"1회차", "4회차", "5회차", "6회차", "7회차",
                                              "7회차 읽기 속도"}));
  EXPECT_EQ(Faint, (std::vector<bool>{true, true, true, true, false, false}));
  EXPECT_EQ(Figure.Note, "2–3회차 생략");
  EXPECT_EQ(Figure.Curves.back().Points, (std::vector<TPlotPoint>{{90.0, 350.0}}));

  View.ClearChart();
  EXPECT_TRUE(View.Chart().Current().Reads.empty());
}

}  // namespace
