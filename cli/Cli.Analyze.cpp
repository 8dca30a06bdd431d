#include "cli/Cli.Analyze.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "analysis/Analysis.Mode.h"
#include "analysis/Analysis.Pass.h"
#include "cli/Cli.InputFile.h"
#include "cli/Cli.Run.h"
#include "platform/Platform.Locale.h"
#include "report/Analysis.Report.h"
#include "results/Analysis.Json.h"
#include "results/Run.Json.h"
#include "results/Writes.Csv.h"
#include "text/Escape.Control.h"
#include "text/Text.Catalogue.h"

namespace {

// One file's analysed passes, as they will be printed: each pass is analysed as soon as the
// file's next pass begins, and its writes are let go.
struct TAnalysedFile {
  std::string Path;
  nlohmann::json Passes = nlohmann::json::array();
  std::string Lines;
  bool Empty = true;
};

// How a pass was written, and whether the file said so or its close waits had to tell.
struct TPassMode {
  bool Buffered = false;
  bool Inferred = false;
};

void AddAnalysis(std::int32_t PassNumber, const TPassAnalysis& Analysis, TPassMode Mode, bool Json,
                 const std::string& Separator, TAnalysedFile& File) {
  File.Empty = false;
  if (Json) {
    File.Passes.push_back({{"pass", PassNumber},
                           {"mode", Mode.Buffered ? "buffered" : "unbuffered"},
                           {"mode_from", Mode.Inferred ? "close_waits" : "file"},
                           {"analysis", AnalysisToJson(Analysis)}});
    return;
  }
  File.Lines += Localized("테스트 회차 : {0}", std::to_string(PassNumber)) + "\n";
  if (Mode.Inferred) {
    File.Lines +=
        (Mode.Buffered
             ? Localized("- 파일에 쓰기 방식이 없어 닫기 대기로 판단했습니다: 빠른 쓰기 뒤 닫기가 "
                         "오래 기다렸으므로 시스템 캐시를 거친 쓰기입니다 -")
             : Localized("- 파일에 쓰기 방식이 없어 닫기 대기로 판단했습니다: 닫기 대기가 "
                         "짧으므로 시스템 캐시를 거치지 않은 쓰기입니다 -")) +
        "\n";
  }
  for (const std::string& Line : AnalysisReportLines(Analysis, Separator)) {
    File.Lines += Line + "\n";
  }
}

// A pass of a per-write CSV: written as its settings say, or as its close waits show.
void AddPass(TPassWrites&& Pass, TWritesCsvReader& Reader, bool Json, const std::string& Separator,
             TAnalysedFile& File) {
  const TWritesCsvSettings& Settings = Reader.Settings();
  TPassMode Mode;
  Mode.Inferred = !Settings.Buffered;
  Mode.Buffered = Settings.Buffered ? *Settings.Buffered : LooksBuffered(Pass.Writes);
  AddAnalysis(Pass.Pass, AnalysePass(Pass.Writes, Mode.Buffered, Reader.TakeRest(Pass.Pass)), Mode,
              Json, Separator, File);
}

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
TInputEnd ReadPasses(const std::string& Path, bool Json, TAnalysedFile& File, std::string& Error) {
  const std::string Separator = Platform::LocaleDecimalSeparator();
  const std::string Shown = "\"" + EscapeControlCharacters(Path) + "\"";
  File.Path = Path;
  TWritesCsvReader Reader;
  const auto Analyse = [&](TPassWrites&& Pass) {
    AddPass(std::move(Pass), Reader, Json, Separator, File);
  };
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
        AddAnalysis(Pass.Number, Pass.Analysis, {Run.Setting.NeedCache, false}, Json, Separator,
                    File);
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

bool Print(std::FILE* Output, const std::string& Text) {
  return std::fputs(Text.c_str(), Output) >= 0;
}

}  // namespace
int RunAnalyze(const std::vector<std::string>& Files, bool Json, std::FILE* Output,
               std::FILE* Errors) {
  std::vector<TAnalysedFile> Read(Files.size());
  for (std::size_t I = 0; I < Files.size(); ++I) {
    std::string Error;
    switch (ReadPasses(Files[I], Json, Read[I], Error)) {
      case TInputEnd::Done:
        break;
      case TInputEnd::Failed:
        std::fprintf(Errors, "varnell-cli: %s\n", Error.c_str());
        return CliExitBadArguments;
      case TInputEnd::Interrupted:
        std::fprintf(Errors, "varnell-cli: %s\n", Localized(InputInterrupted).c_str());
        return CliExitWriteFailed;
    }
  }
  std::string Text;
  if (Json) {
    nlohmann::json Document = {{"files", nlohmann::json::array()}};
    for (TAnalysedFile& File : Read) {
      // The path as given, kept readable back to its bytes when it is not UTF-8.
      Document["files"].push_back(
          {{"file", EscapeResultText(File.Path)}, {"passes", std::move(File.Passes)}});
    }
    Text = Document.dump(2) + "\n";
  } else {
    for (const TAnalysedFile& File : Read) {
      Text += Localized("파일 : {0}", EscapeControlCharacters(File.Path)) + "\n" + File.Lines;
    }
  }
  if (!Print(Output, Text) || std::fflush(Output) != 0) {
    return CliExitWriteFailed;
  }
  return CliExitDone;
}
