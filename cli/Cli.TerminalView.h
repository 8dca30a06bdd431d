#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/Cli.StatusLine.h"
#include "cli/Cli.TerminalScreen.h"
#include "report/Tester.View.h"
#include "results/Chart.Model.h"
#include "results/Plot.Figure.h"

// The presenter's view on a terminal: report lines go to the output as they come; a live
// status line, when wanted, sits below them and is redrawn in place, never mixed into them.
// Runs on the thread that serves the dispatcher (the program's main thread). In a run over
// several drives each drive has a view of its own on the one screen, and its label begins each
// of its lines.
class TTerminalView final : public TTesterView {
 public:
  TTerminalView(std::FILE* Output, std::FILE* Errors, bool LiveStatus);
  TTerminalView(TTerminalScreen& Screen, std::string Label);

  void SetProgress(int) override {}
  void SetCurrFileText(const std::string&) override {}
  void SetCurrSpdText(const std::string&) override {}
  void AddChartPoint(double X, double Y) override;
  void AddReadChartPoint(double X, double Y) override;
  void ClearChart() override;
  void ShowChartPhases(const std::vector<TChartPhase>& Phases) override;
  void RefreshHorizontalLine(bool, double Level) override { FChart.SetHalfAverage(Level); }
  void RotateLogs(int) override {}
  void HideButtons() override {}
  void AddLogLine(const std::string& Line) override;
  void ShowError(const std::string& Text) override;
  void ShowRefusal(const std::string& Reason) override { ShowError(Reason); }
  // Always said on the error stream: no report line says it.
  void ShowOutputFileError(TOutputKind Kind, const std::string& Path, int Code,
                           const std::string& SystemText) override;
  // The run so far, after each pass has ended: handed on to whoever asked for it.
  void SetRunResult(std::shared_ptr<const TRunResult> Run) override;
  void OnRunResult(std::function<void(const TRunResult&)> Take) { FOnRunResult = std::move(Take); }
  // An output of the run beside the logs failed (the metrics file): said on the error stream,
  // and the run ends as a failed one.
  void ShowOutputError(const std::string& Text);

  // The pass's figures, handed over after every write.
  void StartPass();
  // The pass's files are read back: the status line counts the reads from here on.
  void StartRead();
  // The pass has ended: the status line goes until the next pass starts.
  void EndPass();
  void UpdatePass(std::int32_t WrittenInMiB, std::int32_t TargetInMiB, std::int32_t SpeedInMiB);
  // A message of the program itself (cancelling, still cleaning up), on the error stream.
  void Note(const std::string& Text);
  // Files of the pass are being deleted: a cancel cannot cut that short.
  void SetDeleting(bool Deleting) { FDeleting = Deleting; }
  bool Deleting() const { return FDeleting; }
  // The worker rests, writing nothing, for SecondsLeft more; none once it writes again. The
  // status line says so instead of the pass's figures.
  void SetRest(std::optional<double> SecondsLeft);
  // Says what an interrupt (or a closed output) does now: the first cancels, later ones only
  // wait.
  void NoteInterrupt(bool First, bool OutputClosed = false);
  // Redraws the status line when it is due (a few times a second) or when Force is set.
  void RefreshStatus(bool Force = false);
  // The drive's line in the status area of a run over several drives, fitted to Width, with
  // LabelWidth terminal columns for the label.
  std::string DriveStatusLine(int Width, std::size_t LabelWidth) const;
  // The drive's worker is cancelling, or has ended as State says ("done", "failed", ...).
  void SetState(std::string State) { FState = std::move(State); }
  const std::string& Label() const { return FLabel; }
  // The run so far, as the last ended pass left it; none before.
  const std::shared_ptr<const TRunResult>& RunResult() const { return FRunResult; }
  // Leaves the terminal with the cursor on a fresh line.
  void Finish();

  // Keeps the chart's points, for a picture at the end (--plot); off by default, as a run
  // without a picture has no use for them.
  void RecordChart() { FRecordChart = true; }
  // The chart as the window would show it: pass 1 and the last few passes, the current one
  // last, its reads, phases and the half-average line, and each pass's analysis once its result
  // is in.
  const TChartModel& Chart() const { return FChart; }

  // The reader of the output or of the error stream has gone: the run is to be cancelled.
  bool OutputClosed() const { return FScreen.OutputClosed(); }
  // A log line, or a report line on the output, could not be written.
  bool WriteFailed() const { return FLogWriteFailed || FScreen.OutputFailed(); }

 private:
  void WriteErrors(const std::string& Text) { FScreen.WriteErrors(Text); }
  // "varnell-cli: ", the label when there is one, and Text.
  std::string Said(const std::string& Text) const;

  std::function<void(const TRunResult&)> FOnRunResult;
  std::shared_ptr<const TRunResult> FRunResult;
  std::unique_ptr<TTerminalScreen> FOwnScreen;
  TTerminalScreen& FScreen;
  const std::string FLabel;
  // What begins each report line: "[label] " in a run over several drives.
  const std::string FPrefix;
  std::string FState;
  bool FLogWriteFailed = false;
  bool FPassRunning = false;
  bool FDeleting = false;
  std::optional<double> FRestLeft;
  TPassStatus FStatus;
  std::chrono::steady_clock::time_point FPassStart;
  std::chrono::steady_clock::time_point FLastDrawn;
  bool FRecordChart = false;
  TChartModel FChart;
};
