#pragma once

#include <cstdio>
#include <string>
#include <thread>

namespace Platform {

// While one lives, a SIGINT, SIGTERM or SIGHUP (as InstallInterruptCounter counts them) ends
// the program within InterruptExitPollMs, whatever its main thread is doing: parsing, analysing,
// drawing, or writing to a pipe nobody reads. Message goes to Errors as a line, and the program
// exits with ExitCode at once, printing nothing more. For commands that make no file but through a
// TInterruptExitHold.
class TExitAtInterrupt {
 public:
  static constexpr int InterruptExitPollMs = 20;
  TExitAtInterrupt(std::FILE* Errors, std::string Message, int ExitCode);

 private:
  std::jthread FWatcher;
};

// True for the first caller only: whoever says that the program was interrupted (the watcher
// above, or the main thread that noticed it while reading) says it once.
bool ClaimInterruptMessage();

// Held while a file is being put in place: an exit at an interrupt waits for its release, so
// that no half-made file is left.
class TInterruptExitHold {
 public:
  TInterruptExitHold();
  ~TInterruptExitHold();
  TInterruptExitHold(const TInterruptExitHold&) = delete;
  TInterruptExitHold& operator=(const TInterruptExitHold&) = delete;
};

}  // namespace Platform
