#include "cli/Cli.TerminalView.h"

#include <cmath>

#include "platform/Platform.Locale.h"
#include "platform/Platform.Terminal.h"
#include "results/Compare.Table.h"
#include "text/Text.Catalogue.h"
#include "text/Text.Table.h"

namespace {

constexpr auto StatusPeriod = std::chrono::milliseconds(250);

}  // namespace

TTerminalView::TTerminalView(std::FILE* Output, std::FILE* Errors, bool LiveStatus)
    : FOwnScreen(std::make_unique<TTerminalScreen>(Output, Errors, LiveStatus)),
      FScreen(*FOwnScreen) {}

TTerminalView::TTerminalView(TTerminalScreen& Screen, std::string Label)
    : FScreen(Screen),
      FLabel(std::move(Label)),
      FPrefix(FLabel.empty() ? "" : "[" + FLabel + "] ") {}

std::string TTerminalView::Said(const std::string& Text) const {
  return "varnell-cli: " + FPrefix + Text + "\n";
}

void TTerminalView::AddLogLine(const std::string& Line) {
  FScreen.WriteOutput(FPrefix + Line + "\n");
}

void TTerminalView::ShowError(const std::string& Text) {
  // On a terminal the error line of the report already says it; elsewhere the output may be
  // going to a file, so the error also goes where scripts look for it.
  if (!FScreen.LiveStatus()) {
    WriteErrors(Said(Text));
  }
}

void TTerminalView::ShowOutputFileError(TOutputKind Kind, const std::string& Path, int Code,
                                        const std::string& SystemText) {
  FLogWriteFailed = true;
  FScreen.ClearStatus();
  WriteErrors(
      Said(Kind == TOutputKind::Result
               ? Localized("결과 파일 \"{0}\"을 저장하지 못했습니다: {1} (코드 {2}); 앞서 저장한 "
                           "내용이 그대로 남아 있습니다",
                           Path, SystemText, std::to_string(Code))
               : Localized("{0} \"{1}\"에 줄을 쓰지 못했습니다: {2} (코드 {3}); 파일에 빠진 줄이 "
                           "있습니다",
                           OutputKindName(Kind), Path, SystemText, std::to_string(Code))));
}

void TTerminalView::SetRunResult(std::shared_ptr<const TRunResult> Run) {
  FRunResult = Run;
  if (FRecordChart && Run) {
    FChart.TakeResult(*Run);
  }
  if (FOnRunResult && Run) {
    FOnRunResult(*Run);
  }
}

void TTerminalView::ShowOutputError(const std::string& Text) {
  FLogWriteFailed = true;
  FScreen.ClearStatus();
  WriteErrors(Said(Text));
}

void TTerminalView::StartPass() {
  FStatus = {};
  FPassRunning = true;
  FPassStart = std::chrono::steady_clock::now();
}

void TTerminalView::StartRead() {
  FStatus = {};
  FStatus.Reading = true;
  FPassStart = std::chrono::steady_clock::now();
}

void TTerminalView::EndPass() {
  if (FLabel.empty()) {
    FScreen.ClearStatus();
  }
  FPassRunning = false;
}

void TTerminalView::UpdatePass(std::int32_t WrittenInMiB, std::int32_t TargetInMiB,
                               std::int32_t SpeedInMiB) {
  FStatus.WrittenInMiB = WrittenInMiB;
  FStatus.TargetInMiB = TargetInMiB;
  FStatus.SpeedInMiB = SpeedInMiB;
}

void TTerminalView::Note(const std::string& Text) {
  FScreen.Note(FPrefix + Text);
}

void TTerminalView::NoteInterrupt(bool First, bool OutputClosed) {
  if (OutputClosed) {
    Note(Localized("출력이 닫혀 취소합니다"));
  }
  if (FDeleting) {
    Note(First ? Localized("취소하는 중: 먼저 쓴 파일을 지우고 있습니다. 잠시 기다려 주세요")
               : Localized("아직 쓴 파일을 지우고 있습니다. 잠시 기다려 주세요"));
  } else if (FStatus.Reading) {
    Note(First ? Localized("취소하는 중: 지금 읽는 블록을 마치면 검증을 끝냅니다")
               : Localized("아직 회차를 끝내는 중입니다. 잠시 기다려 주세요"));
  } else {
    Note(First ? Localized("취소하는 중: 지금 쓰는 블록을 마치면 회차를 끝냅니다")
               : Localized("아직 회차를 끝내는 중입니다. 잠시 기다려 주세요"));
  }
}

void TTerminalView::SetRest(std::optional<double> SecondsLeft) {
  FRestLeft = SecondsLeft;
  if (!FRestLeft) {
    FScreen.ClearStatus();
  }
}

void TTerminalView::RefreshStatus(bool Force) {
  if (FScreen.LiveStatus() && FRestLeft) {
    // Once a second is enough for a count of seconds, and its changes come from the worker.
    FScreen.ShowStatus(
        {Localized("쉬는 중") + "  " + Localized("{0} 남음", FormatClock(std::ceil(*FRestLeft)))});
    return;
  }
  if (!FScreen.LiveStatus() || !FPassRunning || FStatus.TargetInMiB == 0) {
    return;
  }
  const auto Now = std::chrono::steady_clock::now();
  if (!Force && FScreen.StatusShown() && Now - FLastDrawn < StatusPeriod) {
    return;
  }
  FLastDrawn = Now;
  FStatus.ElapsedSeconds = std::chrono::duration<double>(Now - FPassStart).count();
  FScreen.ShowStatus({FormatStatusLine(FStatus, Platform::TerminalWidth() - 1)});
}

std::string TTerminalView::DriveStatusLine(int Width, std::size_t LabelWidth) const {
  TPassStatus Status = FStatus;
  std::string State = FState;
  if (State.empty()) {
    State = !FPassRunning    ? "waiting"
            : FDeleting      ? "deleting"
            : Status.Reading ? "verifying"
                             : "writing";
  }
  const bool Active = FState.empty() && FPassRunning;
  if (Active) {
    Status.ElapsedSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - FPassStart).count();
  }
  // Padded in terminal columns: a mount point may be named in Hangul.
  std::string Label = FLabel;
  const std::size_t Columns = DisplayWidth(Label);
  if (Columns < LabelWidth) {
    Label.append(LabelWidth - Columns, ' ');
  }
  return FormatDriveStatusLine(Label, DriveStateText(State), Status, Active, Width);
}

void TTerminalView::Finish() {
  FScreen.ClearStatus();
}

void TTerminalView::AddChartPoint(double X, double Y) {
  if (FRecordChart) {
    FChart.AddWrite(X, Y);
  }
}

void TTerminalView::ClearChart() {
  if (FRecordChart) {
    FChart.StartPass();
  }
}

void TTerminalView::AddReadChartPoint(double X, double Y) {
  if (FRecordChart) {
    FChart.AddRead(X, Y);
  }
}

void TTerminalView::ShowChartPhases(const std::vector<TChartPhase>& Phases) {
  if (FRecordChart) {
    FChart.SetPhases(Phases);
  }
}
