#include "cli/Cli.Analyze.h"

#include <cerrno>
#include <nlohmann/json.hpp>
#include <optional>

#include "analysis/Analysis.Mode.h"
#include "analysis/Analysis.Pass.h"
#include "cli/Cli.InputFile.h"
#include "cli/Cli.Run.h"
#include "platform/Interrupt.Exit.h"
#include "platform/Platform.Locale.h"
#include "report/Analysis.Report.h"
#include "results/Analysis.Json.h"
#include "results/Run.Json.h"
#include "results/Writes.Csv.h"
#include "text/Escape.Control.h"
#include "text/Text.Catalogue.h"

namespace {

// What analyze will print, set aside until every file has been read (a bad file prints nothing
// but its error): in a nameless file of its own, so that memory holds one pass however many
// passes the files have. The system removes the file when it is closed, or the program ends.
class TSpool {
 public:
  TSpool() : FFile(std::tmpfile()), FError(FFile == nullptr ? errno : 0) {}
  ~TSpool() {
    if (FFile != nullptr) {
      std::fclose(FFile);
    }
  }
  TSpool(const TSpool&) = delete;
  TSpool& operator=(const TSpool&) = delete;

  void Add(const std::string& Text) {
    if (FError == 0 && std::fwrite(Text.data(), 1, Text.size(), FFile) != Text.size()) {
      FError = errno != 0 ? errno : EIO;
    }
  }
  // The system's code of the first failure, 0 when none.
  int Error() const { return FError; }
  // False when Output refused a write.
  bool CopyTo(std::FILE* Output) {
    if (std::fflush(FFile) != 0 || std::fseek(FFile, 0, SEEK_SET) != 0) {
      FError = errno;
      return true;
    }
    char Chunk[1 << 16];
    std::size_t Count = 0;
    while ((Count = std::fread(Chunk, 1, sizeof Chunk, FFile)) > 0) {
      if (std::fwrite(Chunk, 1, Count, Output) != Count) {
        return false;
      }
    }
    if (std::ferror(FFile)) {
      FError = EIO;
    }
    return true;
  }

 private:
  std::FILE* FFile;
  int FError;
};

std::string Indented(const std::string& Text, const std::string& Indent) {
  std::string Out = Indent;
  for (const char Character : Text) {
    Out += Character;
    if (Character == '\n') {
      Out += Indent;
    }
  }
  return Out;
}

// How a pass was written, and whether the file said so or its close waits had to tell.
struct TPassMode {
  bool Buffered = false;
  bool Inferred = false;
};

// One file's passes, each analysed as soon as the file's next pass begins, its writes let go
// and its lines set aside. The JSON is written piece by piece as nlohmann's dump(2) writes the
// whole document: {"files": [{"file": ..., "passes": [{"analysis": ..., "pass": N}]}]}.
struct TAnalysedFile {
  bool Json = false;
  std::string Separator;
  TSpool& Spool;
  bool Empty = true;

  void Begin(const std::string& Path, bool First) {
    if (!Json) {
      Spool.Add(Localized("파일 : {0}", EscapeControlCharacters(Path)) + "\n");
      return;
    }
    // The path as given, kept readable back to its bytes when it is not UTF-8.
    Spool.Add(std::string(First ? "" : ",\n") + "    {\n      \"file\": " +
              nlohmann::json(EscapeResultText(Path)).dump() + ",\n      \"passes\": [\n");
  }

  // A pass's analysis, with how it was written: as the file said, or as its close waits showed.
  void AddAnalysis(std::int32_t PassNumber, const TPassAnalysis& Analysis, TPassMode Mode) {
    if (Json) {
      const nlohmann::json Object = {{"pass", PassNumber},
                                     {"mode", Mode.Buffered ? "buffered" : "unbuffered"},
                                     {"mode_from", Mode.Inferred ? "close_waits" : "file"},
                                     {"analysis", AnalysisToJson(Analysis)}};
      Spool.Add((Empty ? "" : ",\n") + Indented(Object.dump(2), "        "));
    } else {
      std::string Lines = Localized("테스트 회차 : {0}", std::to_string(PassNumber)) + "\n";
      if (Mode.Inferred) {
        Lines += (Mode.Buffered ? Localized("- 파일에 쓰기 방식이 없어 닫기 대기로 판단했습니다: "
                                            "빠른 쓰기 뒤 닫기가 오래 기다렸으므로 시스템 캐시를 "
                                            "거친 쓰기입니다 -")
                                : Localized("- 파일에 쓰기 방식이 없어 닫기 대기로 판단했습니다: "
                                            "닫기 대기가 짧으므로 시스템 캐시를 거치지 않은 "
                                            "쓰기입니다 -")) +
                 "\n";
      }
      for (const std::string& Line : AnalysisReportLines(Analysis, Separator)) {
        Lines += Line + "\n";
      }
      Spool.Add(Lines);
    }
    Empty = false;
  }

  // A pass of a per-write CSV: written as its settings say, or as its close waits show.
  void AddPass(TPassWrites&& Pass, TWritesCsvReader& Reader) {
    const TWritesCsvSettings& Settings = Reader.Settings();
    TPassMode Mode;
    Mode.Inferred = !Settings.Buffered;
    Mode.Buffered = Settings.Buffered ? *Settings.Buffered : LooksBuffered(Pass.Writes);
    AddAnalysis(Pass.Pass, AnalysePass(Pass.Writes, Mode.Buffered, Reader.TakeRest(Pass.Pass)),
                Mode);
  }

  void End() {
    if (Json) {
      Spool.Add("\n      ]\n    }");
    }
  }
};

// What a file's text is, known from its first character that is not white space.
enum class TFileKind { Unknown, WritesCsv, ResultJson };

TFileKind KindOf(std::string_view Start) {
  constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
  if (Start.substr(0, ByteOrderMark.size()) == ByteOrderMark) {
    Start.remove_prefix(ByteOrderMark.size());
  }
  const std::size_t First = Start.find_first_not_of(" \t\r\n");
  if (First == std::string_view::npos) {
    return TFileKind::Unknown;
  }
  return Start[First] == '{' ? TFileKind::ResultJson : TFileKind::WritesCsv;
}

struct TTooLarge {};

// The file's passes analysed, or the message that says why there are none. A result file
// (JSON) gives the analysis it holds, a per-write CSV its writes analysed.
TInputEnd ReadPasses(const std::string& Path, TAnalysedFile& File, std::string& Error) {
  const std::string Shown = "\"" + EscapeControlCharacters(Path) + "\"";
  TWritesCsvReader Reader;
  const auto Analyse = [&](TPassWrites&& Pass) { File.AddPass(std::move(Pass), Reader); };
  TFileKind Kind = TFileKind::Unknown;
  // The text before its kind is known (white space), or a result file's whole text.
  std::string Held;
  const auto Take = [&](std::string_view Piece) {
    if (Kind == TFileKind::WritesCsv) {
      Reader.AddText(Piece, Analyse);
      return;
    }
    if (Held.size() + Piece.size() > ResultFileMostBytes) {
      throw TTooLarge{};
    }
    Held += Piece;
    if (Kind == TFileKind::Unknown && (Kind = KindOf(Held)) == TFileKind::WritesCsv) {
      Reader.AddText(Held, Analyse);
      Held.clear();
    }
  };
  try {
    const TInputEnd End = ReadInputFile(Path, Take, Error);
    if (End != TInputEnd::Done) {
      return End;
    }
    if (Kind != TFileKind::ResultJson) {
      Reader.AddText(Held, Analyse);
      Reader.Finish(Analyse);
    }
  } catch (const TWritesCsvError& Bad) {
    Error = Localized("{0}은(는) 쓰기별 기록 파일이 아닙니다: {1}", Shown, Bad.what());
    return TInputEnd::Failed;
  } catch (const TTooLarge&) {
    Error = Localized("{0}은(는) 결과 파일이 아닙니다: {1}MiB보다 큽니다", Shown,
                      std::to_string(ResultFileMostBytes >> 20));
    return TInputEnd::Failed;
  }
  if (Kind == TFileKind::ResultJson) {
    try {
      const TRunResult Run = ParseRunResult(Held);
      for (const TPassResult& Pass : Run.Passes) {
        File.AddAnalysis(Pass.Number, Pass.Analysis, {Run.Setting.NeedCache, false});
      }
    } catch (const TResultFileError& Bad) {
      Error = Localized("{0}은(는) 결과 파일이 아닙니다: {1}", Shown,
                        EscapeControlCharacters(std::string_view(Bad.what()).substr(0, 300)));
      return TInputEnd::Failed;
    }
  }
  if (File.Empty) {
    Error = Localized("{0}에는 쓰기가 없습니다", Shown);
    return TInputEnd::Failed;
  }
  return TInputEnd::Done;
}

}  // namespace

int RunAnalyze(const std::vector<std::string>& Files, bool Json, std::FILE* Output,
               std::FILE* Errors) {
  TSpool Spool;
  const std::string Separator = Platform::LocaleDecimalSeparator();
  if (Json) {
    Spool.Add("{\n  \"files\": [\n");
  }
  for (std::size_t I = 0; I < Files.size(); ++I) {
    TAnalysedFile File{Json, Separator, Spool};
    File.Begin(Files[I], I == 0);
    std::string Error;
    switch (ReadPasses(Files[I], File, Error)) {
      case TInputEnd::Done:
        break;
      case TInputEnd::Failed:
        std::fprintf(Errors, "varnell-cli: %s\n", Error.c_str());
        return CliExitBadArguments;
      case TInputEnd::Interrupted:
        if (Platform::ClaimInterruptMessage()) {
          std::fprintf(Errors, "varnell-cli: %s\n", Localized(InputInterrupted).c_str());
        }
        return CliExitWriteFailed;
    }
    File.End();
  }
  if (Json) {
    Spool.Add("\n  ]\n}\n");
  }
  const bool Printed = Spool.Error() == 0 && Spool.CopyTo(Output) && std::fflush(Output) == 0;
  if (Spool.Error() != 0) {
    std::fprintf(Errors, "varnell-cli: %s\n",
                 Localized("분석 결과를 임시 파일에 두지 못했습니다: {0}",
                           Platform::SystemErrorText(Spool.Error()))
                     .c_str());
    return CliExitWriteFailed;
  }
  return Printed ? CliExitDone : CliExitWriteFailed;
}
