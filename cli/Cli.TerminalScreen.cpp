#include "cli/Cli.TerminalScreen.h"

#include "platform/Platform.Locale.h"
#include "text/Text.Catalogue.h"

TTerminalScreen::TTerminalScreen(std::FILE* Output, std::FILE* Errors, bool LiveStatus)
    : FOutput(Output), FErrors(Errors), FLiveStatus(LiveStatus) {}

void TTerminalScreen::Write(const std::string& Text) {
  const bool FailedBefore = FOutput.Failed();
  FOutput.Write(Text);
  if (FOutput.Failed() && !FailedBefore) {
    WriteErrors("varnell-cli: " +
                Localized("보고 줄을 출력에 쓰지 못했습니다: {0}",
                          Platform::SystemErrorText(FOutput.Error())) +
                "\n");
  }
}

void TTerminalScreen::WriteOutput(const std::string& Text) {
  ClearStatus();
  Write(Text);
}

void TTerminalScreen::Note(const std::string& Text) {
  // The status area goes first, so that the note starts a line of its own.
  ClearStatus();
  WriteErrors("varnell-cli: " + Text + "\n");
}

void TTerminalScreen::ShowStatus(const std::vector<std::string>& Lines) {
  if (Lines.empty()) {
    ClearStatus();
    return;
  }
  if (Lines.size() == 1 && FShownLines <= 1) {
    Write("\r" + Lines.front() + "\033[K");
    FShownLines = 1;
    return;
  }
  // Back to the start of the area, then each line over the old one; the cursor stays at the
  // end of the last line, as it does below a single line.
  std::string Text;
  if (FShownLines > Lines.size()) {
    ClearStatus();
  }
  if (FShownLines > 1) {
    Text += "\033[" + std::to_string(FShownLines - 1) + "A";
  }
  Text += "\r";
  for (std::size_t Index = 0; Index < Lines.size(); ++Index) {
    Text += Lines[Index] + "\033[K" + (Index + 1 < Lines.size() ? "\n" : "");
  }
  Write(Text);
  FShownLines = Lines.size();
}

void TTerminalScreen::ClearStatus() {
  if (FShownLines == 1) {
    Write("\r\033[K");
  } else if (FShownLines > 1) {
    Write("\033[" + std::to_string(FShownLines - 1) + "A\r\033[J");
  }
  FShownLines = 0;
}
