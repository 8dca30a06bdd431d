#include "platform/Crash.Cleanup.h"

#include "platform/linux/File.Identity.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>

namespace Platform {

namespace {

// A file to delete at a crash. Filled while Busy, read by the handler only when Live: a crash
// in the middle of an entry's change skips that one entry.
enum TEntryState : int { Free, Busy, Live };
struct TCrashFile {
  std::atomic<int> State{Free};
  int Folder = -1;
  char Name[32] = {};
  TFileIdentity Identity;
};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

// One file every 4 GiB: enough for the runs of a few dozen terabytes at once. The table is
// fixed in size, filled before the crash: the handler allocates nothing and takes no lock.
constexpr std::size_t MostCrashFiles = 16384;
TCrashFile CrashFiles[MostCrashFiles];

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGQUIT};
struct sigaction Previous[std::size(FatalSignals)];

void DeleteCrashFiles() {
  for (TCrashFile& File : CrashFiles) {
    if (File.State.load(std::memory_order_acquire) != Live) {
      continue;
    }
    TFileIdentity Now;
    if (IdentityAt(File.Folder, File.Name, Now) && Now == File.Identity) {
      unlinkat(File.Folder, File.Name, 0);
    }
  }
}

extern "C" void DeleteFilesAndDie(int Signal) {
  const int Saved = errno;
  DeleteCrashFiles();
  // The signal's earlier action (the system's by default) takes over: a fault recurs when the
  // handler returns, a raised signal is delivered again once it does.
  for (std::size_t Index = 0; Index < std::size(FatalSignals); ++Index) {
    if (FatalSignals[Index] == Signal) {
      sigaction(Signal, &Previous[Index], nullptr);
    }
  }
  raise(Signal);
  errno = Saved;
}

// The calling thread's stack for the handler, given back when the thread ends.
struct TSignalStack {
  std::unique_ptr<char[]> Memory;
  ~TSignalStack() {
    if (Memory) {
      stack_t Off{};
      Off.ss_flags = SS_DISABLE;
      sigaltstack(&Off, nullptr);
    }
  }
};

void GiveThreadASignalStack() {
  thread_local TSignalStack Stack;
  stack_t Current{};
  if (Stack.Memory || (sigaltstack(nullptr, &Current) == 0 && !(Current.ss_flags & SS_DISABLE))) {
    return;
  }
  constexpr std::size_t Size = std::size_t{64} << 10;
  Stack.Memory = std::make_unique<char[]>(Size);
  stack_t Own{};
  Own.ss_sp = Stack.Memory.get();
  Own.ss_size = Size;
  if (sigaltstack(&Own, nullptr) != 0) {
    Stack.Memory.reset();
  }
}

}  // namespace

void InstallCrashCleanup() {
  GiveThreadASignalStack();
  static std::once_flag Installed;
  std::call_once(Installed, [] {
    struct sigaction Action {};
    Action.sa_handler = DeleteFilesAndDie;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_ONSTACK;
    for (std::size_t Index = 0; Index < std::size(FatalSignals); ++Index) {
      sigaction(FatalSignals[Index], &Action, &Previous[Index]);
    }
  });
}

int RegisterCrashFile(TFolderHandle Folder, const std::string& Name,
                      const TFileIdentity& Identity) {
  if (Name.size() >= sizeof(TCrashFile::Name)) {
    return -1;
  }
  for (std::size_t Index = 0; Index < MostCrashFiles; ++Index) {
    TCrashFile& File = CrashFiles[Index];
    int Expected = Free;
    if (!File.State.compare_exchange_strong(Expected, Busy, std::memory_order_acquire)) {
      continue;
    }
    File.Folder = static_cast<int>(Folder);
    std::memcpy(File.Name, Name.c_str(), Name.size() + 1);
    File.Identity = Identity;
    File.State.store(Live, std::memory_order_release);
    return static_cast<int>(Index);
  }
  return -1;
}

void ForgetCrashFile(int Entry) {
  if (Entry >= 0 && static_cast<std::size_t>(Entry) < MostCrashFiles) {
    CrashFiles[Entry].State.store(Free, std::memory_order_release);
  }
}

std::size_t CrashFileCount() {
  std::size_t Count = 0;
  for (const TCrashFile& File : CrashFiles) {
    Count += File.State.load(std::memory_order_acquire) == Live ? 1 : 0;
  }
  return Count;
}

}  // namespace Platform
