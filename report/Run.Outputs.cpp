#include "report/Run.Outputs.h"

#include <utility>

TOutputFailed TRunOutputs::TSaid::Fail(int Code) {
  if (Said) {
    return std::nullopt;
  }
  Said = true;
  return TOutputFailure{FullPath, Code, Kind};
}

TOutputFailed TRunOutputs::TCsv::Check(bool Written) {
  return Written ? std::nullopt : Fail(File->WriteError());
}

TOutputFailed TRunOutputs::Logged(TLog& Log, bool Written) {
  return Written ? std::nullopt : Log.Fail(Log.Logger->WriteError());
}

TRunOutputs::TRunOutputs(const TPaths& Paths, const std::string& TargetFolder) {
  auto Files = TTesterLogger::OpenAll(
      {Paths.Log, Paths.DetailedLog, Paths.WritesCsv, Paths.ResultJson}, TargetFolder);
  FLog.Logger = TTesterLogger::OnFile(std::move(Files[0]), Paths.Log);
  FDetailed.Logger = TTesterLogger::OnFile(std::move(Files[1]), Paths.DetailedLog);
  FCsv.Held = std::move(Files[2]);
  FResult.File = std::move(Files[3]);
  // Named in full once, while the folder they were opened from is the current one.
  for (TLog* Log : {&FLog, &FDetailed}) {
    if (Log->Logger) {
      Log->FullPath = Log->Logger->FullPath();
    }
  }
  if (FCsv.Held) {
    FCsv.FullPath = Platform::FullPath(Paths.WritesCsv);
  }
  if (FResult.File) {
    FResult.FullPath = Platform::FullPath(Paths.ResultJson);
  }
}

TRunOutputs::~TRunOutputs() {
  FCsv.File.reset();
  if (FCsv.Held) {
    FCsv.Held->Abandon();
  }
  if (FResult.File && !FResult.Saved) {
    FResult.File->Abandon();
  }
  FResult.File.reset();
  FLog.Logger.reset();
  FDetailed.Logger.reset();
}

std::vector<const Platform::TLogFile*> TRunOutputs::Files() const {
  std::vector<const Platform::TLogFile*> Held;
  for (const TTesterLogger* Logger : {FLog.Logger.get(), FDetailed.Logger.get()}) {
    if (Logger != nullptr) {
      Held.push_back(&Logger->File());
    }
  }
  for (const Platform::TLogFile* File : {FCsv.Held.get(), FResult.File.get()}) {
    if (File != nullptr) {
      Held.push_back(File);
    }
  }
  return Held;
}

std::vector<TOutputFailure> TRunOutputs::Start(std::string_view CsvSettings) {
  FStarted = true;
  std::vector<TOutputFailure> Failures;
  if (FDetailed.Logger) {
    if (auto Failure = Logged(FDetailed, FDetailed.Logger->Start())) {
      Failures.push_back(std::move(*Failure));
    }
  }
  if (FCsv.Held) {
    if (const int Code = FCsv.Held->Empty(); Code != 0) {
      // Not emptied, so never written: the file keeps what it had.
      FCsv.Held.reset();
      if (auto Failure = FCsv.Fail(Code)) {
        Failures.push_back(std::move(*Failure));
      }
    } else {
      FCsv.File = std::make_unique<TWritesCsvFile>(std::move(FCsv.Held), CsvSettings);
    }
  }
  return Failures;
}

TOutputFailed TRunOutputs::StartLog() {
  return FLog.Logger ? Logged(FLog, FLog.Logger->Start()) : std::nullopt;
}

TOutputFailed TRunOutputs::AddLogLine(std::string Line) {
  return FLog.Logger ? Logged(FLog, FLog.Logger->Add(std::move(Line))) : std::nullopt;
}

TOutputFailed TRunOutputs::AddDetailedLine(std::string Line) {
  return FDetailed.Logger ? Logged(FDetailed, FDetailed.Logger->Add(std::move(Line)))
                          : std::nullopt;
}

TOutputFailed TRunOutputs::AppendWrite(std::int32_t Pass, const TWriteRecord& Write) {
  return FCsv.File ? FCsv.Check(FCsv.File->Append(Pass, Write)) : std::nullopt;
}

TOutputFailed TRunOutputs::AppendClose(std::int32_t Pass, const TWriteRecord& Write,
                                       double Seconds) {
  return FCsv.File ? FCsv.Check(FCsv.File->AppendClose(Pass, Write, Seconds)) : std::nullopt;
}

TOutputFailed TRunOutputs::AppendRest(std::int32_t Pass, const TRestPoint& Rest) {
  return FCsv.File ? FCsv.Check(FCsv.File->AppendRest(Pass, Rest)) : std::nullopt;
}

TOutputFailed TRunOutputs::AppendAnswer(std::int32_t Pass, const std::string& Answer) {
  return FCsv.File ? FCsv.Check(FCsv.File->AppendAnswer(Pass, Answer)) : std::nullopt;
}

TOutputFailed TRunOutputs::AppendRead(std::int32_t Pass, const TWriteRecord& Read) {
  return FCsv.File ? FCsv.Check(FCsv.File->AppendRead(Pass, Read)) : std::nullopt;
}

TOutputFailed TRunOutputs::AppendTimeline(std::int32_t Pass, const std::vector<double>& PerSecond,
                                          const std::vector<double>& PerPercent) {
  return FCsv.File ? FCsv.Check(FCsv.File->AppendTimeline(Pass, PerSecond, PerPercent))
                   : std::nullopt;
}

TOutputFailed TRunOutputs::FlushWritesCsv() {
  return FCsv.File ? FCsv.Check(FCsv.File->Flush()) : std::nullopt;
}

TOutputFailed TRunOutputs::SaveResult(const std::string& Text) {
  if (!FResult.File) {
    return std::nullopt;
  }
  if (FResult.File->Replace(Text.data(), Text.size())) {
    FResult.Saved = true;
    return std::nullopt;
  }
  return FResult.Fail(FResult.File->WriteError());
}
