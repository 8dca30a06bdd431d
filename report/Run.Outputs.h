#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Analysis.Write.h"
#include "platform/Platform.LogFile.h"
#include "report/Tester.Logger.h"
#include "report/Tester.View.h"
#include "results/Writes.CsvFile.h"

// A file of the run that could not be written: its full path, the system's code, and which of
// the run's files it is.
struct TOutputFailure {
  std::string Path;
  int Code = 0;
  TOutputKind Kind = TOutputKind::Log;
};
// A file's first failure; nothing for a write that went through, and nothing for every later
// failure of the same file (the user is told once a run).
using TOutputFailed = std::optional<TOutputFailure>;

// The files a run writes beside its test files: the log, the detailed log, the per-write CSV
// and the result file, each for its path when that is set. All are opened, held and checked
// up front and none is emptied until the run writes (Start): a run refused before that leaves
// every file byte for byte as it was, and removes only the files it made.
//
// Threads: the log is written where its lines are shown (the GUI thread: StartLog, AddLogLine),
// everything else on the worker. Each file's state, the "already said" mark included, is only
// touched by the thread that writes it, so nothing here is shared; whoever calls decides how
// the failure reaches the user from that thread. Created and destroyed while no thread writes.
class TRunOutputs {
 public:
  struct TPaths {
    std::string Log;
    std::string DetailedLog;
    std::string WritesCsv;
    std::string ResultJson;
  };

  // Each a file of its own, none in TargetFolder named as a test file. Throws TCreateFileError,
  // having closed every file it opened (and removed those it made).
  TRunOutputs(const TPaths& Paths, const std::string& TargetFolder);
  // A file never started, and a result file never saved, is closed as it was (and removed when
  // made here); the CSV's held-back lines are written out.
  ~TRunOutputs();
  TRunOutputs(const TRunOutputs&) = delete;
  TRunOutputs& operator=(const TRunOutputs&) = delete;

  // The files held, for a further output that must be a file of its own (a chart).
  std::vector<const Platform::TLogFile*> Files() const;

  // Worker: the run writes now. The detailed log and the CSV are emptied (the log waits for
  // StartLog, the result file for its first save); their failures, in that order. The CSV
  // begins with CsvSettings after its header (WritesCsvSettingsLines).
  [[nodiscard]] std::vector<TOutputFailure> Start(std::string_view CsvSettings = {});
  bool Started() const { return FStarted; }

  // GUI thread: the log is emptied and gets the lines added so far.
  bool HasLog() const { return FLog.Logger != nullptr; }
  [[nodiscard]] TOutputFailed StartLog();
  // GUI thread: a line of the log (kept in memory until StartLog).
  [[nodiscard]] TOutputFailed AddLogLine(std::string Line);

  // Worker, as every call below.
  bool HasDetailedLog() const { return FDetailed.Logger != nullptr; }
  [[nodiscard]] TOutputFailed AddDetailedLine(std::string Line);

  // The CSV's lines (results/Writes.CsvFile.h), from Start on; nothing before.
  [[nodiscard]] TOutputFailed AppendWrite(std::int32_t Pass, const TWriteRecord& Write);
  [[nodiscard]] TOutputFailed AppendClose(std::int32_t Pass, const TWriteRecord& Write,
                                          double Seconds);
  [[nodiscard]] TOutputFailed AppendRest(std::int32_t Pass, const TRestPoint& Rest);
  [[nodiscard]] TOutputFailed AppendAnswer(std::int32_t Pass, const std::string& Answer);
  [[nodiscard]] TOutputFailed AppendRead(std::int32_t Pass, const TWriteRecord& Read);
  [[nodiscard]] TOutputFailed AppendTimeline(std::int32_t Pass,
                                             const std::vector<double>& PerSecond,
                                             const std::vector<double>& PerPercent);
  [[nodiscard]] TOutputFailed FlushWritesCsv();

  // The result file replaced by Text as a whole; once saved, it is kept.
  bool HasResult() const { return FResult.File != nullptr; }
  [[nodiscard]] TOutputFailed SaveResult(const std::string& Text);

 private:
  // One output's failure, said once.
  struct TSaid {
    explicit TSaid(TOutputKind Of) : Kind(Of) {}
    TOutputKind Kind;
    std::string FullPath;
    bool Said = false;
    TOutputFailed Fail(int Code);
  };
  struct TLog : TSaid {
    using TSaid::TSaid;
    std::unique_ptr<TTesterLogger> Logger;
  };
  struct TCsv : TSaid {
    TCsv() : TSaid(TOutputKind::WritesCsv) {}
    std::unique_ptr<Platform::TLogFile> Held;  // until Start
    std::unique_ptr<TWritesCsvFile> File;
    TOutputFailed Check(bool Written);
  };
  struct TResult : TSaid {
    TResult() : TSaid(TOutputKind::Result) {}
    std::unique_ptr<Platform::TLogFile> File;
    bool Saved = false;
  };

  static TOutputFailed Logged(TLog& Log, bool Written);

  TLog FLog{TOutputKind::Log};               // GUI thread
  TLog FDetailed{TOutputKind::DetailedLog};  // worker
  TCsv FCsv;                                 // worker
  TResult FResult;                           // worker
  bool FStarted = false;                     // worker
};
