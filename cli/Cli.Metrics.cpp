#include "cli/Cli.Metrics.h"

#include <filesystem>

#include "cli/Cli.Drives.h"
#include "cli/Cli.TerminalScreen.h"
#include "cli/Cli.TerminalView.h"
#include "device/Drive.Backend.h"
#include "device/Drive.Label.h"
#include "platform/Device.Backend.h"
#include "platform/Platform.FileReplace.h"
#include "platform/Platform.Locale.h"
#include "platform/Platform.Terminal.h"
#include "text/Text.Catalogue.h"

namespace {

// How every file this program writes begins: the first family's HELP line.
constexpr std::string_view OwnFileStart = "# HELP varnell_";

}  // namespace

TCliMetrics::TCliMetrics(std::string Path, TFailure Failure, TWriter Writer, TClock Clock)
    : FPath(std::move(Path)),
      FFailure(std::move(Failure)),
      FWriter(std::move(Writer)),
      FClock(std::move(Clock)) {}

std::size_t TCliMetrics::AddDrive(TDriveMetrics Drive) {
  FDrives.push_back(std::move(Drive));
  FChanged = true;
  return FDrives.size() - 1;
}

TDriveMetrics& TCliMetrics::Drive(std::size_t Index) {
  return FDrives.at(Index);
}

void TCliMetrics::Start() {
  if (!FStarted) {
    FStarted = true;
    Write();
  }
}

void TCliMetrics::Refresh() {
  if (FStarted && FChanged && FClock() - FLastWritten >= std::chrono::seconds(1)) {
    Write();
  }
}

void TCliMetrics::Flush() {
  if (FStarted) {
    Write();
  }
}

void TCliMetrics::Finish(std::size_t Index, TDriveState State) {
  Drive(Index).State = State;
  Flush();
}

void TCliMetrics::Write() {
  FChanged = false;
  FLastWritten = FClock();
  if (const int Code = FWriter(FPath, MetricsText(FDrives)); Code != 0 && !FFailed) {
    FFailed = true;
    FFailure(FPath, Code);
  }
}

int TCliMetrics::DefaultWriter(const std::string& Path, const std::string& Text) {
  return Platform::ReplaceFileContents(Path, Text);
}

std::string MetricsPathRefusal(const std::string& Path,
                               const std::vector<std::string>& OtherOutputs) {
  const std::filesystem::path Named(Path);
  if (Path.empty() || !Named.has_filename()) {
    return "--metrics: " + Localized("파일 이름이 필요합니다: \"{0}\"", Path);
  }
  std::string Folder = Named.parent_path().string();
  if (Folder.empty()) {
    Folder = ".";
  }
  int FolderError = 0;
  if (!Platform::IsWritableDirectory(Folder.c_str(), FolderError)) {
    return "--metrics: " + Localized("폴더 \"{0}\"를 쓸 수 없습니다: {1}", Folder,
                                     Platform::SystemErrorText(FolderError));
  }
  for (const std::string& Other : OtherOutputs) {
    if (!Other.empty() && OutputPlace(Other) == OutputPlace(Path)) {
      return "--metrics: " +
             Localized("\"{0}\"는 \"{1}\"의 파일이기도 합니다. 측정값에는 따로 파일이 필요합니다",
                       Path, Other);
    }
  }
  if (!Platform::PathExists(Path)) {
    return {};
  }
  std::string Start;
  if (!Platform::IsExistingNonFolder(Path) || !Platform::ReadSmallFile(Path, Start, 64 << 20) ||
      Start.compare(0, OwnFileStart.size(), OwnFileStart) != 0) {
    return "--metrics: " +
           Localized("\"{0}\"는 이미 있고 varnell-cli의 측정값 파일이 아닙니다. 덮어쓰지 않습니다",
                     Path);
  }
  return {};
}

TDriveMetrics DriveMetricsOf(const std::string& Folder, const std::string& Label) {
  const TDriveIdentity Identity = SystemDriveBackend().IdentifyDriveOf(Folder);
  TDriveMetrics Drive;
  Drive.Label = Label.empty() ? DefaultDriveLabel(Folder) : Label;
  Drive.Device = Identity.DiskName;
  Drive.Model = Identity.Model.empty() ? Identity.ReportModel : Identity.Model;
  Drive.Serial = Identity.Serial;
  return Drive;
}

std::unique_ptr<TCliMetrics> MakeCliMetrics(const std::string& Path, TTerminalScreen& Screen,
                                            bool& Failed) {
  return std::make_unique<TCliMetrics>(Path, [&Screen, &Failed](const std::string& File, int Code) {
    Failed = true;
    Screen.Note("--metrics: " +
                Localized("\"{0}\"에 쓰지 못했습니다: {1} (코드 {2}); 측정값이 최신이 아닙니다",
                          File, Platform::SystemErrorText(Code), std::to_string(Code)));
  });
}

std::size_t AddCliMetricsDrive(TCliMetrics& Metrics, const std::string& Folder,
                               const std::string& Label, TTerminalView& View) {
  const std::size_t Drive = Metrics.AddDrive(DriveMetricsOf(Folder, Label));
  View.OnRunResult([&Metrics, Drive](const TRunResult& Run) {
    if (!Run.Passes.empty()) {
      Metrics.Drive(Drive).LastEndedPass = EndedPassMetrics(Run.Passes.back());
      Metrics.Flush();
    }
  });
  return Drive;
}
