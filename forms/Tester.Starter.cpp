#include "forms/Tester.Starter.h"

#include "device/Disk.Temperature.h"
#include "engine/Tester.Thread.h"
#include "forms/Qt.Dispatcher.h"
#include "forms/Tester.Thread.Worker.h"
#include "platform/Crash.Cleanup.h"
#include "report/Tester.ToView.h"

TTesterFactory MakeTesterFactory() {
  return [](const TSetting& Setting, TTesterView& View,
            std::function<void()> OnFinished) -> std::unique_ptr<TTesterWorker> {
    // The presenter (and with it the log files) first: if it fails, no thread was started.
    auto Presenter =
        std::make_unique<TTesterToView>(Setting, View, std::make_unique<TQtDispatcher>());
    // A crash of the window deletes the files as a cancel would, unless they are to be kept.
    auto System = Platform::MakeTesterPlatform();
    if (Setting.NeedDelete) {
      System = Platform::WithCrashCleanup(std::move(System));
    }
    return std::make_unique<TTesterThreadWorker>(
        std::make_unique<TTesterThread>(Setting, std::move(Presenter), std::move(System),
                                        std::move(OnFinished), DiskTemperatureReaderOf));
  };
}
