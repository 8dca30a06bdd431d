#include "platform/Interrupt.Exit.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "platform/Platform.Terminal.h"

namespace Platform {

namespace {

std::mutex& FileBeingMade() {
  static std::mutex Mutex;
  return Mutex;
}

}  // namespace

TExitAtInterrupt::TExitAtInterrupt(std::FILE* Errors, std::string Message, int ExitCode)
    : FWatcher([Errors, Message = std::move(Message), ExitCode,
                Before = InterruptCount()](std::stop_token Stop) {
        std::mutex Mutex;
        std::condition_variable_any Woken;
        std::unique_lock Lock(Mutex);
        while (!Woken.wait_for(Lock, Stop, std::chrono::milliseconds(InterruptExitPollMs), [] {
          return false;
        }) && !Stop.stop_requested()) {
          if (InterruptCount() == Before) {
            continue;
          }
          if (!ClaimInterruptMessage()) {
            return;  // the main thread saw it first and is ending the program
          }
          // Kept to the end: no file is begun after this.
          FileBeingMade().lock();
          std::fputs((Message + "\n").c_str(), Errors);
          std::fflush(Errors);
          std::_Exit(ExitCode);
        }
      }) {}

bool ClaimInterruptMessage() {
  static std::atomic<bool> Claimed{false};
  return !Claimed.exchange(true);
}

TInterruptExitHold::TInterruptExitHold() {
  FileBeingMade().lock();
}

TInterruptExitHold::~TInterruptExitHold() {
  FileBeingMade().unlock();
}

}  // namespace Platform
