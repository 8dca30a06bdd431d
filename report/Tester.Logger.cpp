#include "report/Tester.Logger.h"

#include <filesystem>
#include <utility>

#include "engine/Tester.FileName.h"
#include "platform/Platform.Locale.h"
#include "text/Text.Catalogue.h"

namespace {

TCreateFileError CreateFileError(const std::string& Path, const std::string& Reason) {
  return TCreateFileError(
      Localized("파일 \"{0}\"를 만들 수 없습니다. {1}", Platform::FullPath(Path), Reason));
}

// Why Path cannot be an output of a run in TargetFolder; empty when it can. A test file's name
// there would be counted as a test file left by an earlier run, and deleted by none.
std::string TestFileNameRefusal(const std::string& Path, const std::string& TargetFolder) {
  if (TargetFolder.empty()) {
    return {};
  }
  const std::filesystem::path Name(Path);
  const std::filesystem::path Parent = Name.parent_path();
  const std::string Folder = Parent.empty() ? std::string(".") : Parent.string();
  if (!IsTestFileName(Name.filename().string()) || !Platform::SameFolder(Folder, TargetFolder)) {
    return {};
  }
  return Localized(
      "채우는 폴더 안에 있고 테스트 파일처럼 이름이 붙어 있습니다({0}0, {1}1 ...). 다른 이름이나 "
      "폴더를 주십시오.",
      TestFilePrefix, TestFilePrefix);
}

}  // namespace

TTesterLogger::TTesterLogger(std::unique_ptr<Platform::TLogFile> File, std::string FullPath)
    : FLogFileStream(std::move(File)), FFullPath(std::move(FullPath)) {}

TTesterLogger::TTesterLogger(const std::string& LogPath)
    : FLogFileStream(std::make_unique<Platform::TLogFile>()),
      FFullPath(Platform::FullPath(LogPath)),
      FStarted(true) {
  const int Code = FLogFileStream->Create(LogPath);
  if (Code != 0) {
    throw CreateFileError(LogPath, Platform::SystemErrorText(Code));
  }
}

TTesterLogger::~TTesterLogger() {
  if (!FStarted && !FFailed) {
    FLogFileStream->Abandon();
  }
}

std::vector<std::unique_ptr<TTesterLogger>> TTesterLogger::CreateAll(
    const std::vector<std::string>& LogPaths) {
  std::vector<std::unique_ptr<Platform::TLogFile>> Files = OpenAll(LogPaths);
  std::vector<std::unique_ptr<TTesterLogger>> Loggers(LogPaths.size());
  for (std::size_t I = 0; I < Files.size(); ++I) {
    if (Files[I]) {
      if (const int Code = Files[I]->Empty(); Code != 0) {
        for (auto& File : Files) {
          if (File) {
            File->Abandon();
          }
        }
        throw CreateFileError(LogPaths[I], Platform::SystemErrorText(Code));
      }
    }
  }
  for (std::size_t I = 0; I < Files.size(); ++I) {
    Loggers[I] = OnFile(std::move(Files[I]), LogPaths[I]);
    if (Loggers[I]) {
      Loggers[I]->FStarted = true;
    }
  }
  return Loggers;
}

std::unique_ptr<TTesterLogger> TTesterLogger::OnFile(std::unique_ptr<Platform::TLogFile> File,
                                                     const std::string& LogPath) {
  if (!File) {
    return nullptr;
  }
  return std::unique_ptr<TTesterLogger>(
      new TTesterLogger(std::move(File), Platform::FullPath(LogPath)));
}

void TTesterLogger::OpenBeside(Platform::TLogFile& File, const std::string& Path,
                               const std::vector<const Platform::TLogFile*>& Held,
                               const std::string& TargetFolder) {
  if (const std::string Refusal = TestFileNameRefusal(Path, TargetFolder); !Refusal.empty()) {
    throw CreateFileError(Path, Refusal);
  }
  const Platform::TLogFile* Same = nullptr;
  switch (const int Code = File.Open(Path, Held, &Same)) {
    case 0:
      return;
    case Platform::TLogFile::SameFile:
      throw CreateFileError(
          Path, Localized("이 실행의 다른 출력 파일 \"{0}\"과 같은 파일입니다. 출력마다 파일이 "
                          "따로 있어야 합니다.",
                          Platform::FullPath(Same->Path())));
    case Platform::TLogFile::ForeignLink:
      throw CreateFileError(Path, Localized("모두가 쓸 수 있는 공유 폴더에 다른 사용자가 만든 "
                                            "심볼릭 링크라 따라가지 않습니다."));
    case Platform::TLogFile::InUse:
      throw CreateFileError(
          Path, Localized("다른 실행이 쓰고 있는 파일입니다. 실행마다 파일을 따로 주십시오."));
    default:
      throw CreateFileError(Path, Platform::SystemErrorText(Code));
  }
}

std::vector<std::unique_ptr<Platform::TLogFile>> TTesterLogger::OpenAll(
    const std::vector<std::string>& LogPaths, const std::string& TargetFolder) {
  std::vector<std::unique_ptr<Platform::TLogFile>> Files(LogPaths.size());
  std::vector<const Platform::TLogFile*> Held;
  for (std::size_t I = 0; I < LogPaths.size(); ++I) {
    if (LogPaths[I].empty()) {
      continue;
    }
    auto File = std::make_unique<Platform::TLogFile>();
    try {
      OpenBeside(*File, LogPaths[I], Held, TargetFolder);
    } catch (const TCreateFileError&) {
      for (const auto& Opened : Files) {
        if (Opened) {
          Opened->Abandon();
        }
      }
      throw;
    }
    Held.push_back(File.get());
    Files[I] = std::move(File);
  }
  return Files;
}

bool TTesterLogger::Start() {
  if (FStarted || FFailed) {
    return !FFailed;
  }
  if (FLogFileStream->Empty() != 0) {
    FFailed = true;
    return false;
  }
  FStarted = true;
  for (std::string& Line : FLogList) {
    if (!WriteToFile(Line)) {
      return false;
    }
  }
  return true;
}

bool TTesterLogger::WriteToFile(std::string& Line) {
  // The line end is written from the same string and taken off again: one file write and no
  // second string per line.
  Line += "\r\n";
  const bool Written = FLogFileStream->Write(Line.data(), Line.size());
  Line.resize(Line.size() - 2);
  return Written;
}

bool TTesterLogger::Add(std::string Value) {
  bool Written = !FFailed;
  if (FStarted) {
    Written = WriteToFile(Value);
  }
  FLogList.push_back(std::move(Value));
  return Written;
}

const std::string& TTesterLogger::GetItem(int Index) const {
  return FLogList.at(static_cast<std::size_t>(Index));
}
