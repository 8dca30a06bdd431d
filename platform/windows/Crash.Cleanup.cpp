#include "platform/Crash.Cleanup.h"

// Windows has none of these signals: a crash there ends in the system's error report, and the
// files are left as they are. The table stays empty.
namespace Platform {

void InstallCrashCleanup() {}

int RegisterCrashFile(TFolderHandle, const std::string&, const TFileIdentity&) {
  return -1;
}

void ForgetCrashFile(int) {}

std::size_t CrashFileCount() {
  return 0;
}

}  // namespace Platform
