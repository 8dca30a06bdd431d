#include "cli/Cli.Compare.h"

#include <algorithm>

#include "cli/Cli.InputFile.h"
#include "platform/Interrupt.Exit.h"
#include "platform/Platform.Terminal.h"
#include "results/Compare.Table.h"
#include "results/Run.Json.h"
#include "text/Escape.Control.h"
#include "text/Text.Catalogue.h"

namespace {

int Refuse(std::FILE* Errors, const std::string& Text) {
  std::fprintf(Errors, "varnell-cli: %s\n", Text.c_str());
  return CliExitBadArguments;
}

}  // namespace

int RunCompare(const TCliParseResult& Parsed, std::FILE* Output, std::FILE* Errors,
               const TPlotSaver& SavePlot) {
  if (!Parsed.PlotPath.empty() && !SavePlot) {
    return Refuse(Errors,
                  "--plot: " + Localized("이 varnell-cli는 차트를 그릴 수 없게 빌드되었습니다"));
  }
  std::vector<TNamedRun> Runs;
  for (const std::string& File : Parsed.Files) {
    const std::string Shown = "\"" + EscapeControlCharacters(File) + "\"";
    std::string Text;
    std::string Error;
    TInputEnd End = TInputEnd::Failed;
    struct TTooLarge {};
    try {
      End = ReadInputFile(
          File,
          [&Text](std::string_view Piece) {
            // Its text is held whole to be parsed: read no further than a result file can be.
            if (Text.size() + Piece.size() > ResultFileMostBytes) {
              throw TTooLarge{};
            }
            Text += Piece;
          },
          Error);
    } catch (const TTooLarge&) {
      return Refuse(Errors, Localized("{0}은(는) 결과 파일이 아닙니다: {1}MiB보다 큽니다", Shown,
                                      std::to_string(ResultFileMostBytes >> 20)));
    }
    if (End == TInputEnd::Interrupted) {
      if (Platform::ClaimInterruptMessage()) {
        std::fprintf(Errors, "varnell-cli: %s\n", Localized(InputInterrupted).c_str());
      }
      return CliExitWriteFailed;
    }
    if (End == TInputEnd::Failed) {
      return Refuse(Errors, Error);
    }
    try {
      Runs.push_back({File, ParseRunResult(Text)});
    } catch (const TResultFileError& Bad) {
      return Refuse(
          Errors, Localized("{0}은(는) 결과 파일이 아닙니다: {1}", Shown,
                            EscapeControlCharacters(std::string_view(Bad.what()).substr(0, 300))));
    }
  }
  // A table for the eye fits the terminal (80 columns when the output is none); a run of other
  // drives is said first, before its differences are read as a change of one drive. The CSV
  // stays rows alone, the warning beside it.
  std::string Table;
  if (Parsed.CompareCsv) {
    Table = CompareCsv(Runs);
    if (const std::string Warning = DifferentDrivesWarning(Runs); !Warning.empty()) {
      std::fprintf(Errors, "varnell-cli: %s\n", Warning.c_str());
    }
  } else {
    const bool Terminal = Output == stdout && Platform::StdoutIsTerminal();
    const int Width = Terminal ? Platform::TerminalWidth() : CompareDefaultWidth;
    const std::string Warning = DifferentDrivesWarning(Runs, false);
    Table = (Warning.empty() ? "" : Warning + "\n\n") +
            CompareTable(Runs, static_cast<std::size_t>(std::max(Width, 1)));
  }
  if (std::fwrite(Table.data(), 1, Table.size(), Output) != Table.size() ||
      std::fflush(Output) != 0) {
    return CliExitWriteFailed;
  }
  if (!Parsed.PlotPath.empty()) {
    if (const std::string Error =
            SavePlot(CompareFigure(Runs, Parsed.Options.PlotXAxis), Parsed.PlotPath);
        !Error.empty()) {
      return Refuse(Errors, "--plot: " + Error);
    }
  }
  return CliExitDone;
}
