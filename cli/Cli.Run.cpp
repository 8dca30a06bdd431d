#include "cli/Cli.Run.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>

#include "cli/Cli.Analyze.h"
#include "cli/Cli.Compare.h"
#include "cli/Cli.Metrics.h"
#include "cli/Cli.Options.h"
#include "cli/Cli.Presenter.h"
#include "cli/Cli.TerminalView.h"
#include "device/Disk.Temperature.h"
#include "device/System.Drive.h"
#include "engine/Tester.Thread.h"
#include "platform/Platform.Clock.h"
#include "platform/Platform.Locale.h"
#include "platform/Platform.LogFile.h"
#include "platform/Platform.Terminal.h"
#include "report/Gui.QueueDispatcher.h"
#include "report/Tester.ToView.h"
#include "results/Speed.Figure.h"
#include "text/DateTime.Text.h"
#include "text/Text.Catalogue.h"
#include "text/Varnell.Identity.h"

namespace {

std::string SystemDriveRefusal(const std::string& Folder) {
#ifdef _WIN32
  const std::string Holding =
      Localized("실행 중인 시스템의 드라이브(Windows나 사용자 프로필이 있는 드라이브)");
#else
  const std::string Holding =
      Localized("실행 중인 시스템의 파일 시스템(/, /usr, /var 또는 홈 폴더가 있는 곳)");
#endif
  return Localized(
      "폴더 \"{0}\"는 {1}에 있습니다. 채우면 다른 프로그램이 실패할 수 있습니다. 그래도 "
      "채우려면 --allow-system-drive를 주십시오",
      Folder, Holding);
}

// Message, and where the options are described, in the run's language once it is known.
int Refuse(std::FILE* Errors, const std::string& Message) {
  std::fprintf(Errors, "varnell-cli: %s\n%s\n", Message.c_str(),
               Localized("옵션은 'varnell-cli --help'로 볼 수 있습니다.").c_str());
  return CliExitBadArguments;
}

std::string FolderRefusal(const std::string& Folder, int Code) {
  return Localized("폴더 \"{0}\"를 쓸 수 없습니다: {1}", Folder, Platform::SystemErrorText(Code));
}

// Serves the worker's units on this thread until the worker has ended, turning Ctrl-C,
// SIGTERM, SIGHUP and a closed output into the cancel request. The worker's closing work
// (deleting the files, the summary) still runs to its end after a cancel. True when cancelled.
bool ServeUntilFinished(TTesterThread& Worker, TQueueDispatcher& Queue, TTerminalView& View,
                        TCliMetrics* Metrics) {
  int InterruptsSeen = 0;
  bool Cancelled = false;
  while (!Worker.IsFinished()) {
    Queue.WaitAndRunPending(std::chrono::milliseconds(100));
    const int Interrupts = Platform::InterruptCount();
    const bool Interrupted = Interrupts > InterruptsSeen;
    InterruptsSeen = Interrupts;
    if (!Cancelled && (Interrupted || View.OutputClosed())) {
      View.NoteInterrupt(true, !Interrupted);
      Worker.Terminate();
      Cancelled = true;
    } else if (Interrupted) {
      View.NoteInterrupt(false, false);
    }
    View.RefreshStatus();
    if (Metrics) {
      Metrics->Refresh();
    }
  }
  Queue.RunPending();
  return Cancelled;
}

// Why the chart asked for cannot be drawn, before anything is written: this build cannot draw,
// or the image's folder cannot take it.
std::string PlotRefusal(const std::string& PlotPath, const TPlotSaver& SavePlot) {
  if (PlotPath.empty()) {
    return {};
  }
  if (!SavePlot) {
    return "--plot: " + Localized("이 varnell-cli는 차트를 그릴 수 없게 빌드되었습니다");
  }
  std::string Folder = std::filesystem::path(PlotPath).parent_path().string();
  if (Folder.empty()) {
    Folder = ".";
  }
  int FolderError = 0;
  if (!Platform::IsWritableDirectory(Folder.c_str(), FolderError)) {
    return "--plot: " + FolderRefusal(Folder, FolderError);
  }
  return {};
}

}  // namespace

int RunCli(const std::vector<std::string>& Arguments, std::FILE* Output, std::FILE* Errors,
           const TPlotSaver& SavePlot) {
  // From the start: a hangup or a closed output must never end the program half-way.
  Platform::InstallInterruptCounter();
  const TCliParseResult Parsed = ParseCliArguments(Arguments);
  // The language as chosen; for arguments refused before it was, as it would have been.
  std::string Language = Parsed.Options.Language;
  if (Language.empty()) {
    const TLanguageChoice Choice = ChooseLanguage({}, std::getenv("VARNELL_LANG"),
                                                  LanguageOfLocale(LocaleVariablesOfProcess()));
    Language = Choice.Known ? Choice.Language : "ko";
  }
  if (!SetTextLanguage(Language)) {
    SetTextLanguage("ko");
  }
  if (!Parsed.Ok()) {
    return Refuse(Errors, Parsed.Error);
  }
  if (!Parsed.Warning.empty()) {
    std::fprintf(Errors, "varnell-cli: %s\n", Parsed.Warning.c_str());
  }
  switch (Parsed.Command) {
    case TCliCommand::ShowHelp:
      std::fputs(Parsed.HelpText.c_str(), Output);
      return CliExitDone;
    case TCliCommand::ShowVersion:
      std::fprintf(Output, "varnell-cli %s\n", VarnellIdentity::ProductVersion);
      return CliExitDone;
    case TCliCommand::Compare:
      return RunCompare(Parsed, Output, Errors, SavePlot);
    case TCliCommand::Analyze:
      return RunAnalyze(Parsed.AnalyzeFiles, Parsed.AnalyzeJson, Output, Errors);
    case TCliCommand::Fill:
      break;
  }
  const TCliOptions& Options = Parsed.Options;
  int FolderError = 0;
  if (!Platform::IsWritableDirectory(Options.Setting.DrivePath.c_str(), FolderError)) {
    return Refuse(Errors, FolderRefusal(Options.Setting.DrivePath, FolderError));
  }
  if (!Options.AllowSystemDrive && HoldsRunningSystem(Options.Setting.DrivePath)) {
    return Refuse(Errors, SystemDriveRefusal(Options.Setting.DrivePath));
  }
  if (const std::string Error = PlotRefusal(Options.PlotPath, SavePlot); !Error.empty()) {
    return Refuse(Errors, Error);
  }
  if (!Options.MetricsPath.empty()) {
    const TSetting& Setting = Options.Setting;
    if (const std::string Error = MetricsPathRefusal(
            Options.MetricsPath, {Setting.RecordPath, Setting.DetailedRecordPath,
                                  Setting.WritesCsvPath, Setting.ResultJsonPath, Options.PlotPath});
        !Error.empty()) {
      return Refuse(Errors, Error);
    }
  }
  const std::string StartedAt = FormatDateTimeToMinute(Platform::Now());

  TQueueDispatcher Queue;
  TTerminalView View(Output, Errors, Platform::StdoutIsTerminal() && !Options.Quiet);
  if (!Options.PlotPath.empty()) {
    View.RecordChart();
  }
  std::unique_ptr<TCliMetrics> Metrics;
  if (!Options.MetricsPath.empty()) {
    Metrics = MakeCliMetrics(Options.MetricsPath, Options.Setting.DrivePath, View);
  }
  bool Refused = false;
  // The chart's file is held from here on as the other outputs are, and checked with them; it
  // is written only at the end, and a run that draws nothing leaves it as it was.
  Platform::TLogFile PlotFile;
  std::unique_ptr<TTesterThread> Worker;
  try {
    auto Presenter = std::make_unique<TTesterToView>(Options.Setting, View,
                                                     std::make_unique<TSharedDispatcher>(Queue));
    if (!Options.PlotPath.empty()) {
      TTesterLogger::OpenBeside(PlotFile, Options.PlotPath, Presenter->OutputFiles(),
                                Options.Setting.DrivePath);
    }
    auto Watched =
        std::make_unique<TCliPresenter>(std::move(Presenter), Queue, View, Refused, Metrics.get());
    // The wake-up unit lets the main thread notice the end at once instead of at its next poll.
    Worker = std::make_unique<TTesterThread>(
        Options.Setting, std::move(Watched), nullptr, [&Queue] { Queue.Queue([] {}); },
        DiskTemperatureReaderOf);
  } catch (const std::exception& Error) {
    PlotFile.Abandon();
    return Refuse(Errors, Error.what());
  }

  const bool Cancelled = ServeUntilFinished(*Worker, Queue, View, Metrics.get());
  View.Finish();
  const auto Error = Worker->Error();
  const bool Undeleted = !Worker->DeleteErrors().empty();
  const bool Damaged = Worker->DataDamaged();
  Worker.reset();
  if (Metrics) {
    Metrics->Finish(0, Error       ? TDriveState::Failed
                       : Cancelled ? TDriveState::Cancelled
                                   : TDriveState::Done);
  }
  const bool Draws = !Options.PlotPath.empty() && !View.ChartPasses().empty();
  if (!Draws) {
    PlotFile.Abandon();
  }
  if (Error && IsFolderInUse(*Error)) {
    std::fprintf(Errors, "varnell-cli: %s\n",
                 Localized("폴더 \"{0}\"는 다른 실행이 쓰고 있습니다. 아무것도 쓰지 않았습니다",
                           Options.Setting.DrivePath)
                     .c_str());
    return CliExitBadArguments;
  }
  bool PlotFailed = false;
  if (Draws) {
    TPlotFigure Figure = SpeedChartFigure(View.ChartPasses(), Options.Setting, StartedAt,
                                          View.HalfAverage(), View.ChartReads());
    Figure.Steps = PhaseSteps(View.ChartPhases());
    // The drawing is renamed over the held file, which Windows refuses while it is open: let
    // go of it first. A file this run created as a placeholder goes; one that was there stays
    // until the finished drawing replaces it, and stays as it was if drawing fails.
    PlotFile.Abandon();
    if (const std::string Failure = SavePlot(Figure, Options.PlotPath); !Failure.empty()) {
      std::fprintf(Errors, "varnell-cli: --plot: %s\n", Failure.c_str());
      PlotFailed = true;
    }
  }
  if (Damaged) {
    return CliExitDataDamaged;
  }
  if (Error || Undeleted || View.WriteFailed() || PlotFailed) {
    return CliExitWriteFailed;
  }
  return Refused ? CliExitBadArguments : CliExitDone;
}
