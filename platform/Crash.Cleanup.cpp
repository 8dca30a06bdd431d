#include "platform/Crash.Cleanup.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/Platform.Forwarding.h"

namespace Platform {

namespace {

// Passes every call on, and keeps the table of crash deletions in step with the files made and
// deleted.
class TCrashCleanedPlatform final : public TForwardingTesterPlatform {
 public:
  explicit TCrashCleanedPlatform(std::shared_ptr<TTesterPlatform> System)
      : TForwardingTesterPlatform(std::move(System)) {}

  ~TCrashCleanedPlatform() override {
    for (const auto& [Key, Entry] : FEntries) {
      ForgetCrashFile(Entry);
    }
  }

  void CloseFolder(TFolderHandle Folder) override {
    // Forgotten first: once closed, the handle's number may come to mean another folder.
    Forget(Folder, nullptr);
    FReal->CloseFolder(Folder);
  }

  TCreatedFile CreateNewFile(TFolderHandle Folder, const std::string& Name,
                             bool Unbuffered) override {
    InstallCrashCleanup();
    const TCreatedFile Created = FReal->CreateNewFile(Folder, Name, Unbuffered);
    if (Created.Handle != NoFile) {
      const int Entry = RegisterCrashFile(Folder, Name, Created.Identity);
      if (Entry >= 0) {
        const std::lock_guard Lock(FMutex);
        FEntries.emplace(std::make_pair(Folder, Name), Entry);
      }
    }
    return Created;
  }

  TDeleteResult DeleteOwnFile(TFolderHandle Folder, const std::string& Name,
                              const TFileIdentity& Identity) override {
    const TDeleteResult Result = FReal->DeleteOwnFile(Folder, Name, Identity);
    // Gone, or no longer the run's: either way no longer a crash's to delete.
    if (Result.Outcome != TDeleteOutcome::Failed) {
      Forget(Folder, &Name);
    }
    return Result;
  }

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

  std::mutex FMutex;
  std::map<std::pair<TFolderHandle, std::string>, int> FEntries;
};

}  // namespace

std::shared_ptr<TTesterPlatform> WithCrashCleanup(std::shared_ptr<TTesterPlatform> System) {
  return std::make_shared<TCrashCleanedPlatform>(std::move(System));
}

}  // namespace Platform
