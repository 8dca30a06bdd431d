#include "cli/Cli.Drives.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "cli/Cli.Options.h"
#include "cli/Cli.Run.h"
#include "device/Drive.Label.h"
#include "platform/Device.Backend.h"
#include "platform/Platform.SystemPlaces.h"
#include "text/Text.Catalogue.h"

std::string OutputPlace(const std::string& Path) {
  const std::filesystem::path Named(Path);
  const std::string Folder = Named.parent_path().empty() ? "." : Named.parent_path().string();
  const std::string Canonical = Platform::CanonicalPath(Folder);
  return (Canonical.empty() ? Folder : Canonical) + "/" + Named.filename().string();
}

bool HasLabelTemplate(const std::string& Path) {
  return Path.find(LabelTemplate) != std::string::npos;
}

std::string WithLabel(const std::string& Path, const std::string& Label) {
  const std::string Template = LabelTemplate;
  std::string Result;
  std::size_t Start = 0;
  for (std::size_t Found = Path.find(Template); Found != std::string::npos;
       Found = Path.find(Template, Start)) {
    Result.append(Path, Start, Found - Start);
    Result += Label;
    Start = Found + Template.size();
  }
  Result.append(Path, Start);
  return Result;
}

std::vector<std::string> UniqueLabels(const std::vector<std::string>& Labels) {
  std::set<std::string> Taken;
  std::vector<std::string> Unique;
  for (const std::string& Label : Labels) {
    std::string Candidate = Label;
    for (int Suffix = 2; Taken.count(Candidate) > 0; ++Suffix) {
      Candidate = Label + "-" + std::to_string(Suffix);
    }
    Taken.insert(Candidate);
    Unique.push_back(Candidate);
  }
  return Unique;
}

std::string FolderLabel(const std::string& Folder) {
  std::string Label = DefaultDriveLabel(Folder);
  if (Label == "/") {
    return "root";
  }
  if (Label.empty()) {
    return "drive";
  }
  for (char& C : Label) {
    if (C == '/' || C == '\\' || C == ':' || static_cast<unsigned char>(C) < 0x20 || C == 0x7f) {
      C = '_';
    }
  }
  return Label;
}

std::vector<TDrivePlan> PlanDrives(const TCliOptions& Options) {
  std::vector<std::string> Labels = Options.Labels;
  if (Labels.empty()) {
    for (const std::string& Folder : Options.Folders) {
      Labels.push_back(FolderLabel(Folder));
    }
  }
  Labels = UniqueLabels(Labels);
  std::vector<TDrivePlan> Drives;
  for (std::size_t Index = 0; Index < Options.Folders.size(); ++Index) {
    TDrivePlan Drive;
    Drive.Label = Labels[Index];
    Drive.Setting = Options.Setting;
    TSetting& Setting = Drive.Setting;
    Setting.DrivePath = Options.Folders[Index];
    Setting.RefuseSystemDrive = !Options.AllowSystemDrive;
    Setting.OneFillPerFilesystem = true;
    for (std::string* Path : {&Setting.RecordPath, &Setting.DetailedRecordPath,
                              &Setting.WritesCsvPath, &Setting.ResultJsonPath}) {
      *Path = WithLabel(*Path, Drive.Label);
    }
    Drive.PlotPath = WithLabel(Options.PlotPath, Drive.Label);
    Drives.push_back(std::move(Drive));
  }
  return Drives;
}

std::string SameFilesystemRefusal(const std::vector<std::string>& Folders) {
  for (std::size_t Later = 1; Later < Folders.size(); ++Later) {
    const std::string Filesystem = Platform::FilesystemOf(Folders[Later]);
    for (std::size_t Earlier = 0; Earlier < Later && !Filesystem.empty(); ++Earlier) {
      if (Platform::FilesystemOf(Folders[Earlier]) == Filesystem) {
        return Localized(
            "폴더 \"{0}\"와 \"{1}\"는 한 파일 시스템에 있어 함께 채우면 빈 공간을 "
            "나눠 쓰게 됩니다: 파일 시스템마다 폴더를 하나씩 주십시오",
            Folders[Earlier], Folders[Later]);
      }
    }
  }
  return {};
}

std::vector<std::string> OutputPathsOf(const TDrivePlan& Drive) {
  std::vector<std::string> Paths;
  for (const std::string* Path :
       {&Drive.Setting.RecordPath, &Drive.Setting.DetailedRecordPath, &Drive.Setting.WritesCsvPath,
        &Drive.Setting.ResultJsonPath, &Drive.PlotPath}) {
    if (!Path->empty()) {
      Paths.push_back(*Path);
    }
  }
  return Paths;
}

std::string SharedOutputRefusal(const std::vector<TDrivePlan>& Drives) {
  // One drive's own outputs are checked as the single run always checked them, by its logger.
  for (std::size_t Later = 1; Later < Drives.size(); ++Later) {
    for (const std::string& Path : OutputPathsOf(Drives[Later])) {
      for (std::size_t Earlier = 0; Earlier < Later; ++Earlier) {
        for (const std::string& Other : OutputPathsOf(Drives[Earlier])) {
          if (OutputPlace(Path) == OutputPlace(Other)) {
            return Localized(
                "드라이브 {0}와 {1}가 같은 파일 \"{2}\"에 쓰게 됩니다. 드라이브마다 "
                "자기 파일이 필요합니다",
                Drives[Earlier].Label, Drives[Later].Label, Path);
          }
        }
      }
    }
  }
  return {};
}

int WorseExitCode(int First, int Second) {
  const auto Rank = [](int Code) {
    switch (Code) {
      case CliExitDataDamaged:
        return 3;
      case CliExitWriteFailed:
        return 2;
      case CliExitBadArguments:
        return 1;
      default:
        return 0;
    }
  };
  return Rank(Second) > Rank(First) ? Second : First;
}
