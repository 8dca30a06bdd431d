#include "cli/Cli.Metrics.h"

#include <cerrno>
#include <filesystem>

#include "cli/Cli.Drives.h"
#include "cli/Cli.TerminalScreen.h"
#include "cli/Cli.TerminalView.h"
#include "device/Drive.Backend.h"
#include "device/Drive.Label.h"
#include "engine/Tester.FileName.h"
#include "platform/Device.Backend.h"
#include "platform/Platform.FileReplace.h"
#include "platform/Platform.Files.h"
#include "platform/Platform.Locale.h"
#include "platform/Platform.LogFile.h"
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
                               const std::vector<std::string>& OtherOutputs,
                               const std::vector<std::string>& Folders) {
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
  for (const std::string& Filled : Folders) {
    if (IsTestFileName(Named.filename().string()) && Platform::SameFolder(Folder, Filled)) {
      return "--metrics: " + Localized(
                                 "\"{0}\"는 채우는 폴더 안에 있고 테스트 파일처럼 이름이 "
                                 "붙어 있습니다({1}0, {2}1 ...). 다른 이름이나 폴더를 "
                                 "주십시오",
                                 Path, TestFilePrefix, TestFilePrefix);
    }
  }
  if (Platform::IsForeignLink(Path)) {
    return "--metrics: " + Localized(
                               "\"{0}\"는 모두가 쓸 수 있는 공유 폴더에 다른 사용자가 만든 "
                               "심볼릭 링크라 따라가지 않습니다",
                               Path);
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
  // Another run's metrics file is held by it (as every output file is) for as long as it runs.
  Platform::TLogFile Probe;
  if (Probe.Open(Path) == Platform::TLogFile::InUse) {
    return "--metrics: " +
           Localized("\"{0}\"는 다른 실행이 쓰고 있습니다. 실행마다 측정값 파일을 따로 주십시오",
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
  // Held from its first write to the end of the run, as every output file is, so that a second
  // run given the same file is refused instead of replacing it under this one. Each replacement
  // takes the hold over to the new file before it takes the name.
  auto Held = std::make_shared<Platform::TLogFile>();
  auto Opened = std::make_shared<bool>(false);
  auto Writer = [Held, Opened](const std::string& File, const std::string& Text) -> int {
    if (!*Opened) {
      switch (const int Code = Held->Open(File)) {
        case 0:
          *Opened = true;
          break;
        case Platform::TLogFile::InUse:
          return EBUSY;
        case Platform::TLogFile::ForeignLink:
          return EACCES;
        default:
          return Code;
      }
    }
    return Held->Replace(Text.data(), Text.size()) ? 0 : Held->WriteError();
  };
  return std::make_unique<TCliMetrics>(
      Path,
      [&Screen, &Failed](const std::string& File, int Code) {
        Failed = true;
        Screen.Note("--metrics: " +
                    Localized("\"{0}\"에 쓰지 못했습니다: {1} (코드 {2}); 측정값이 최신이 아닙니다",
                              File, Platform::SystemErrorText(Code), std::to_string(Code)));
      },
      Writer);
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
