#include "platform/Crash.Cleanup.h"

#include <map>
#include <mutex>
#include <utility>

namespace Platform {

namespace {

// Passes every call on, and keeps the table of crash deletions in step with the files made and
// deleted.
class TCrashCleanedPlatform final : public TTesterPlatform {
 public:
  explicit TCrashCleanedPlatform(std::shared_ptr<TTesterPlatform> System)
      : FSystem(std::move(System)) {}

  ~TCrashCleanedPlatform() override {
    for (const auto& [Key, Entry] : FEntries) {
      ForgetCrashFile(Entry);
    }
  }

  // Every question passes through: a default of the interface here would silently answer for
  // the system (no system drive, no other fill, a folder that never vanishes).
  TVolumeSpace VolumeSpace(TFolderHandle Folder) override { return FSystem->VolumeSpace(Folder); }
  TOpenedFolder OpenFolder(const std::string& Path) override { return FSystem->OpenFolder(Path); }
  bool HoldsRunningSystem(TFolderHandle Folder) override {
    return FSystem->HoldsRunningSystem(Folder);
  }
  int LockFilesystem(TFolderHandle Folder) override { return FSystem->LockFilesystem(Folder); }
  bool FolderVanished(TFolderHandle Folder) override { return FSystem->FolderVanished(Folder); }
  std::string FolderReference(TFolderHandle Folder) override {
    return FSystem->FolderReference(Folder);
  }

  void CloseFolder(TFolderHandle Folder) override {
    // Forgotten first: once closed, the handle's number may come to mean another folder.
    Forget(Folder, nullptr);
    FSystem->CloseFolder(Folder);
  }

  TNameInfo LookUp(TFolderHandle Folder, const std::string& Name) override {
    return FSystem->LookUp(Folder, Name);
  }
  TFolderListing ListFiles(TFolderHandle Folder, const std::string& Prefix) override {
    return FSystem->ListFiles(Folder, Prefix);
  }

  TCreatedFile CreateNewFile(TFolderHandle Folder, const std::string& Name,
                             bool Unbuffered) override {
    InstallCrashCleanup();
    const TCreatedFile Created = FSystem->CreateNewFile(Folder, Name, Unbuffered);
    if (Created.Handle != NoFile) {
      const int Entry = RegisterCrashFile(Folder, Name, Created.Identity);
      if (Entry >= 0) {
        const std::lock_guard Lock(FMutex);
        FEntries.emplace(std::make_pair(Folder, Name), Entry);
      }
    }
    return Created;
  }

  int WriteAll(TFileHandle File, const std::byte* Data, std::size_t Length) override {
    return FSystem->WriteAll(File, Data, Length);
  }
  int FlushFile(TFileHandle File) override { return FSystem->FlushFile(File); }
  void CloseFile(TFileHandle File) override { FSystem->CloseFile(File); }

  TDeleteResult DeleteOwnFile(TFolderHandle Folder, const std::string& Name,
                              const TFileIdentity& Identity) override {
    const TDeleteResult Result = FSystem->DeleteOwnFile(Folder, Name, Identity);
    // Gone, or no longer the run's: either way no longer a crash's to delete.
    if (Result.Outcome != TDeleteOutcome::Failed) {
      Forget(Folder, &Name);
    }
    return Result;
  }

  TOpenedForRead OpenForRead(TFolderHandle Folder, const std::string& Name,
                             bool Unbuffered) override {
    return FSystem->OpenForRead(Folder, Name, Unbuffered);
  }
  TReadResult ReadAt(TFileHandle File, std::int64_t Offset, std::byte* Data,
                     std::size_t Length) override {
    return FSystem->ReadAt(File, Offset, Data, Length);
  }

  std::int64_t PerformanceCounter() override { return FSystem->PerformanceCounter(); }
  std::int64_t PerformanceFrequency() override { return FSystem->PerformanceFrequency(); }
  std::uint32_t TickCount() override { return FSystem->TickCount(); }
  void SleepMs(std::uint32_t Milliseconds) override { FSystem->SleepMs(Milliseconds); }
  bool SleepUnlessStopped(std::uint32_t Milliseconds, std::stop_token Stop) override {
    return FSystem->SleepUnlessStopped(Milliseconds, std::move(Stop));
  }
  double Now() override { return FSystem->Now(); }

 private:
  // The entry of Name in Folder, or every entry of Folder when Name is null.
  void Forget(TFolderHandle Folder, const std::string* Name) {
    const std::lock_guard Lock(FMutex);
    for (auto At = FEntries.begin(); At != FEntries.end();) {
      if (At->first.first == Folder && (Name == nullptr || At->first.second == *Name)) {
        ForgetCrashFile(At->second);
        At = FEntries.erase(At);
      } else {
        ++At;
      }
    }
  }

  std::shared_ptr<TTesterPlatform> FSystem;
  std::mutex FMutex;
  std::map<std::pair<TFolderHandle, std::string>, int> FEntries;
};

}  // namespace

std::shared_ptr<TTesterPlatform> WithCrashCleanup(std::shared_ptr<TTesterPlatform> System) {
  return std::make_shared<TCrashCleanedPlatform>(std::move(System));
}

}  // namespace Platform
