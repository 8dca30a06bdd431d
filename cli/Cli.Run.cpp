#include "cli/Cli.Run.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>

#include "cli/Cli.Analyze.h"
#include "cli/Cli.Compare.h"
#include "cli/Cli.Drives.h"
#include "cli/Cli.InputFile.h"
#include "cli/Cli.Metrics.h"
#include "cli/Cli.Options.h"
#include "cli/Cli.Presenter.h"
#include "cli/Cli.TerminalScreen.h"
#include "cli/Cli.TerminalView.h"
#include "device/Disk.Temperature.h"
#include "device/System.Drive.h"
#include "engine/Tester.Thread.h"
#include "platform/Crash.Cleanup.h"
#include "platform/Device.Backend.h"
#include "platform/Interrupt.Exit.h"
#include "platform/Platform.Clock.h"
#include "platform/Platform.Files.h"
#include "platform/Platform.Locale.h"
#include "platform/Platform.LogFile.h"
#include "platform/Platform.Terminal.h"
#include "report/Gui.QueueDispatcher.h"
#include "report/Tester.ToView.h"
#include "results/Chart.Model.h"
#include "results/Compare.Table.h"
#include "text/DateTime.Text.h"
#include "text/Text.Catalogue.h"
#include "text/Text.Table.h"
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

std::string ForeignLinkRefusal(const std::string& Folder) {
  return Localized(
      "폴더 \"{0}\"는 모두가 쓸 수 있는 공유 폴더에 다른 사용자가 만든 심볼릭 링크라 따라가지 "
      "않습니다",
      Folder);
}

std::string FolderRefusal(const std::string& Folder, int Code) {
  return Localized("폴더 \"{0}\"를 쓸 수 없습니다: {1}", Folder, Platform::SystemErrorText(Code));
}

// One drive of the run: what it was asked, its view, and its worker.
struct TDriveRun {
  TDrivePlan Plan;
  std::unique_ptr<TTerminalView> View;
  bool Refused = false;  // written only by units on the main thread
  std::size_t MetricsDrive = 0;
  // The chart's file, when it exists, is held from the start as the other outputs are; a new one
  // is only checked with them. It is written only at the end, and a run that draws nothing
  // leaves it as it was.
  Platform::TLogFile PlotFile;
  bool Cancelled = false;  // its worker was still running at the cancel
  // Last: the worker ends (and frees its presenter) before the view goes.
  std::unique_ptr<TTesterThread> Worker;
};

// What the status area says of a drive whose worker has ended.
std::string EndedState(const TDriveRun& Drive) {
  if (Drive.Worker->Error()) {
    const TTesterError Error = *Drive.Worker->Error();
    return IsFolderInUse(Error) || IsSystemDriveRefused(Error) ? "refused" : "failed";
  }
  if (Drive.Worker->DataDamaged()) {
    return "damaged";
  }
  if (!Drive.Worker->DeleteErrors().empty()) {
    return "files left";
  }
  return Drive.Cancelled ? "cancelled" : Drive.Refused ? "refused" : "done";
}

// The same, for the metrics: the final table's states.
TDriveState EndedMetricsState(const TDriveRun& Drive) {
  const std::string State = EndedState(Drive);
  return State == "refused"      ? TDriveState::Refused
         : State == "failed"     ? TDriveState::Failed
         : State == "damaged"    ? TDriveState::Damaged
         : State == "files left" ? TDriveState::FilesLeft
         : State == "cancelled"  ? TDriveState::Cancelled
                                 : TDriveState::Done;
}

// The status area of a run over several drives: a line for each, redrawn a few times a second.
void RefreshDrivesStatus(std::vector<TDriveRun>& Drives, TTerminalScreen& Screen,
                         std::chrono::steady_clock::time_point& LastDrawn) {
  if (!Screen.LiveStatus()) {
    return;
  }
  const auto Now = std::chrono::steady_clock::now();
  if (Screen.StatusShown() && Now - LastDrawn < std::chrono::milliseconds(250)) {
    return;
  }
  LastDrawn = Now;
  std::size_t LabelWidth = 0;
  for (const TDriveRun& Drive : Drives) {
    LabelWidth = std::max(LabelWidth, DisplayWidth(Drive.Plan.Label));
  }
  std::vector<std::string> Lines;
  for (const TDriveRun& Drive : Drives) {
    Lines.push_back(Drive.View->DriveStatusLine(Platform::TerminalWidth() - 1, LabelWidth));
  }
  Screen.ShowStatus(Lines);
}

// Serves the workers' units on this thread until every worker has ended, turning Ctrl-C,
// SIGTERM, SIGHUP and a closed output into the cancel request of every worker still running.
// Each worker's closing work (deleting its files, the summary) still runs to its end after a
// cancel. A drive that ends, by a failure or by its last pass, leaves the others running.
void ServeUntilFinished(std::vector<TDriveRun>& Drives, TQueueDispatcher& Queue,
                        TTerminalScreen& Screen, TCliMetrics* Metrics, bool Keep) {
  const bool Several = Drives.size() > 1;
  int InterruptsSeen = 0;
  bool Cancelled = false;
  std::chrono::steady_clock::time_point LastDrawn{};
  std::vector<bool> Ended(Drives.size(), false);
  const auto Running = [&Drives] {
    return std::any_of(Drives.begin(), Drives.end(),
                       [](const TDriveRun& Drive) { return !Drive.Worker->IsFinished(); });
  };
  while (Running()) {
    Queue.WaitAndRunPending(std::chrono::milliseconds(100));
    const int Interrupts = Platform::InterruptCount();
    const bool Interrupted = Interrupts > InterruptsSeen;
    InterruptsSeen = Interrupts;
    if (!Cancelled && (Interrupted || Screen.OutputClosed())) {
      if (!Several) {
        Drives.front().View->NoteInterrupt(true, !Interrupted);
      } else {
        if (!Interrupted) {
          Screen.Note(Localized("출력이 닫혀 취소합니다"));
        }
        Screen.Note(Keep ? Localized("모든 드라이브를 취소합니다: 각 드라이브는 지금의 쓰기나 "
                                     "읽기 뒤에 회차를 끝냅니다")
                         : Localized("모든 드라이브를 취소합니다: 각 드라이브는 지금의 쓰기나 "
                                     "읽기 뒤에 회차를 끝내고 쓴 파일을 지웁니다"));
      }
      for (TDriveRun& Drive : Drives) {
        if (!Drive.Worker->IsFinished()) {
          Drive.Worker->Terminate();
          Drive.Cancelled = true;
          Drive.View->SetState("cancelling");
        }
      }
      Cancelled = true;
    } else if (Interrupted) {
      if (!Several) {
        Drives.front().View->NoteInterrupt(false, false);
      } else {
        Screen.Note(Localized("아직 드라이브들의 회차를 끝내는 중입니다. 잠시 기다려 주세요"));
      }
    }
    if (Several) {
      for (std::size_t Index = 0; Index < Drives.size(); ++Index) {
        if (!Ended[Index] && Drives[Index].Worker->IsFinished()) {
          Ended[Index] = true;
          Queue.RunPending();  // its last units first: whether it was refused
          Drives[Index].View->SetState(EndedState(Drives[Index]));
        }
      }
      RefreshDrivesStatus(Drives, Screen, LastDrawn);
    } else {
      Drives.front().View->RefreshStatus();
    }
    if (Metrics) {
      Metrics->Refresh();
    }
  }
  Queue.RunPending();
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

// The end of one drive's run once its worker has ended: its metrics' last state, its chart,
// and its exit code.
int FinishDrive(TDriveRun& Drive, TCliMetrics* Metrics, std::FILE* Errors,
                const TPlotSaver& SavePlot, const std::string& StartedAt,
                const TChartChoices& Choices, bool Several) {
  const TSetting& Setting = Drive.Plan.Setting;
  TTerminalView& View = *Drive.View;
  const TDriveState Ended = EndedMetricsState(Drive);
  const auto Error = Drive.Worker->Error();
  const bool Undeleted = !Drive.Worker->DeleteErrors().empty();
  const bool Damaged = Drive.Worker->DataDamaged();
  Drive.Worker.reset();
  if (Metrics) {
    Metrics->Finish(Drive.MetricsDrive, Ended);
  }
  const std::string& PlotPath = Drive.Plan.PlotPath;
  const bool Draws = !PlotPath.empty() && !View.Chart().Current().Writes.empty();
  if (!Draws) {
    Drive.PlotFile.Abandon();
  }
  const std::string Label = Several ? "[" + Drive.Plan.Label + "] " : "";
  if (Error && IsFolderInUse(*Error)) {
    std::fprintf(
        Errors, "varnell-cli: %s%s\n", Label.c_str(),
        (Error->Operation == TOperation::LockFilesystem
             ? Localized("폴더 \"{0}\"가 있는 파일 시스템은 다른 실행이 채우고 있습니다. 아무것도 "
                         "쓰지 않았습니다",
                         Setting.DrivePath)
             : Localized("폴더 \"{0}\"는 다른 실행이 쓰고 있습니다. 아무것도 쓰지 않았습니다",
                         Setting.DrivePath))
            .c_str());
    return CliExitBadArguments;
  }
  if (Error && IsSystemDriveRefused(*Error)) {
    // The path was checked before the start; the folder opened was another one.
    std::fprintf(Errors, "varnell-cli: %s%s\n", Label.c_str(),
                 SystemDriveRefusal(Setting.DrivePath).c_str());
    return CliExitBadArguments;
  }
  bool PlotFailed = false;
  if (Draws) {
    const TPlotFigure Figure = View.Chart().Figure(Choices, {&Setting, StartedAt});
    // The drawing is renamed over the held file, which Windows refuses while it is open: let
    // go of it first. A file that was there stays until the finished drawing replaces it, and
    // stays as it was if drawing fails; a new one exists only once the drawing is done.
    Drive.PlotFile.Abandon();
    if (const std::string Failure = SavePlot(Figure, PlotPath); !Failure.empty()) {
      std::fprintf(Errors, "varnell-cli: %s--plot: %s\n", Label.c_str(), Failure.c_str());
      PlotFailed = true;
    }
  }
  if (Damaged) {
    return CliExitDataDamaged;
  }
  if (Error || Undeleted || View.WriteFailed() || PlotFailed) {
    return CliExitWriteFailed;
  }
  return Drive.Refused ? CliExitBadArguments : CliExitDone;
}

}  // namespace

int RunCli(const std::vector<std::string>& Arguments, std::FILE* Output, std::FILE* Errors,
           const TPlotSaver& SavePlot) {
  // From the start: a hangup or a closed output must never end the program half-way.
  Platform::InstallInterruptCounter();
  // The language before the arguments are parsed: "--lang en --bogus" is refused in English.
  SetTextLanguage(CliLanguageBeforeParsing(Arguments));
  const TCliParseResult Parsed = ParseCliArguments(Arguments);
  // The same choice, made again by the parser (none for --help and --version).
  if (Parsed.Ok() && !Parsed.Options.Language.empty()) {
    SetTextLanguage(Parsed.Options.Language);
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
    case TCliCommand::Analyze: {
      // They make no file but the picture (which waits for an exit in its hold): an interrupt
      // ends them at once in every phase, a long parse, analysis or drawing, or a write into a
      // pipe that nobody reads, as it does while they read.
      const Platform::TExitAtInterrupt ExitAtInterrupt(
          Errors, "varnell-cli: " + Localized(InputInterrupted), CliExitWriteFailed);
      return Parsed.Command == TCliCommand::Compare
                 ? RunCompare(Parsed, Output, Errors, SavePlot)
                 : RunAnalyze(Parsed.AnalyzeFiles, Parsed.AnalyzeJson, Output, Errors);
    }
    case TCliCommand::Fill:
      break;
  }
  const TCliOptions& Options = Parsed.Options;
  const bool Several = Options.Folders.size() > 1;
  for (const std::string& Folder : Options.Folders) {
    if (Platform::IsForeignLink(Folder)) {
      return Refuse(Errors, ForeignLinkRefusal(Folder));
    }
    int FolderError = 0;
    if (!Platform::IsWritableDirectory(Folder.c_str(), FolderError)) {
      return Refuse(Errors, FolderRefusal(Folder, FolderError));
    }
  }
  for (const std::string& Folder : Options.Folders) {
    if (!Options.AllowSystemDrive && HoldsRunningSystem(Folder)) {
      return Refuse(Errors, SystemDriveRefusal(Folder));
    }
  }
  if (const std::string Error = SameFilesystemRefusal(Options.Folders); !Error.empty()) {
    return Refuse(Errors, Error);
  }
  std::vector<TDrivePlan> Plans = PlanDrives(Options);
  if (const std::string Error = SharedOutputRefusal(Plans); !Error.empty()) {
    return Refuse(Errors, Error);
  }
  std::vector<std::string> Outputs;
  for (const TDrivePlan& Plan : Plans) {
    if (const std::string Error = PlotRefusal(Plan.PlotPath, SavePlot); !Error.empty()) {
      return Refuse(Errors, Error);
    }
    for (const std::string& Path : OutputPathsOf(Plan)) {
      Outputs.push_back(Path);
    }
  }
  if (!Options.MetricsPath.empty()) {
    if (const std::string Error = MetricsPathRefusal(Options.MetricsPath, Outputs, Options.Folders);
        !Error.empty()) {
      return Refuse(Errors, Error);
    }
  }
  const std::string StartedAt = FormatDateTimeToMinute(Platform::Now());

  TQueueDispatcher Queue;
  TTerminalScreen Screen(Output, Errors, Platform::StdoutIsTerminal() && !Options.Quiet);
  bool MetricsFailed = false;
  std::unique_ptr<TCliMetrics> Metrics;
  if (!Options.MetricsPath.empty()) {
    Metrics = MakeCliMetrics(Options.MetricsPath, Screen, MetricsFailed);
  }
  // One block of random data for every drive, made once and only read by the workers.
  std::shared_ptr<const TRandomBuffer> SharedBlock;
  if (Several) {
    auto Block =
        std::make_shared<TRandomBuffer>(static_cast<std::uint32_t>(Platform::PerformanceCounter()));
    if (!Block->CreateBuffer(TTesterThread::BufferKiB) || !Block->FillBuffer(100)) {
      return Refuse(Errors, Localized("무작위 데이터 블록을 만들 메모리가 없습니다"));
    }
    SharedBlock = std::move(Block);
  }
  std::vector<TDriveRun> Drives(Plans.size());
  std::vector<std::unique_ptr<TTesterPresenter>> Presenters;
  for (std::size_t Index = 0; Index < Plans.size(); ++Index) {
    TDriveRun& Drive = Drives[Index];
    Drive.Plan = std::move(Plans[Index]);
    // One drive's lines stay as they always were: no label before them.
    Drive.View = std::make_unique<TTerminalView>(Screen, Several ? Drive.Plan.Label : "");
    if (!Drive.Plan.PlotPath.empty()) {
      Drive.View->RecordChart();
    }
    if (Metrics) {
      Drive.MetricsDrive = AddCliMetricsDrive(
          *Metrics, Drive.Plan.Setting.DrivePath,
          Several || !Options.Labels.empty() ? Drive.Plan.Label : "", *Drive.View);
    }
    try {
      auto Presenter = std::make_unique<TTesterToView>(Drive.Plan.Setting, *Drive.View,
                                                       std::make_unique<TSharedDispatcher>(Queue));
      if (!Drive.Plan.PlotPath.empty()) {
        const bool Existed = Platform::PathExists(Drive.Plan.PlotPath);
        TTesterLogger::OpenBeside(Drive.PlotFile, Drive.Plan.PlotPath, Presenter->OutputFiles(),
                                  Drive.Plan.Setting.DrivePath);
        // A new chart's name is checked and let go again: the finished drawing makes the file,
        // so a run killed before its end leaves no empty one behind.
        if (!Existed) {
          Drive.PlotFile.Abandon();
        }
      }
      Presenters.push_back(std::make_unique<TCliPresenter>(std::move(Presenter), Queue, *Drive.View,
                                                           Drive.Refused, Metrics.get(),
                                                           Drive.MetricsDrive));
    } catch (const std::exception& Error) {
      // Nothing was written yet: every output opened so far is left as it was.
      Presenters.clear();
      for (TDriveRun& Opened : Drives) {
        Opened.PlotFile.Abandon();
      }
      return Refuse(Errors, (Several ? "[" + Drive.Plan.Label + "] " : "") + Error.what());
    }
  }
  for (std::size_t Index = 0; Index < Drives.size(); ++Index) {
    // The wake-up unit lets the main thread notice an end at once instead of at its next poll.
    // A crash deletes the files as a cancel would, unless they are to be kept.
    auto System = Platform::MakeTesterPlatform();
    if (Drives[Index].Plan.Setting.NeedDelete) {
      System = Platform::WithCrashCleanup(std::move(System));
    }
    Drives[Index].Worker = std::make_unique<TTesterThread>(
        Drives[Index].Plan.Setting, std::move(Presenters[Index]), std::move(System),
        [&Queue] { Queue.Queue([] {}); }, DiskTemperatureReaderOf, SharedBlock);
  }

  ServeUntilFinished(Drives, Queue, Screen, Metrics.get(), !Options.Setting.NeedDelete);
  Screen.ClearStatus();
  int ExitCode = MetricsFailed ? CliExitWriteFailed : CliExitDone;
  std::vector<TDriveOutcome> Outcomes;
  for (TDriveRun& Drive : Drives) {
    const std::string End = EndedState(Drive);
    const int Code =
        FinishDrive(Drive, Metrics.get(), Errors, SavePlot, StartedAt,
                    {Options.PlotXAxis, Options.PlotLogY, Options.PlotTimeline}, Several);
    ExitCode = WorseExitCode(ExitCode, Code);
    Outcomes.push_back({Drive.Plan.Label, Drive.View->RunResult().get(), End});
  }
  if (Several) {
    // A terminal's width, else the width that a pipe's reader is assumed to have.
    const int Width = Output == stdout && Platform::StdoutIsTerminal() ? Platform::TerminalWidth()
                                                                       : CompareDefaultWidth;
    Screen.WriteOutput("\n" + DrivesTable(Outcomes, static_cast<std::size_t>(std::max(Width, 1))));
    if (Screen.OutputFailed()) {
      ExitCode = WorseExitCode(ExitCode, CliExitWriteFailed);
    }
  }
  return ExitCode;
}
