// Arbitrary bytes as a per-write CSV (analyze): read whole and in pieces of sizes the bytes
// choose, both give the same passes or the same error at the same line, within the bounds;
// every pass then goes through the analysis and its report as analyze prints it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Fuzz.Checks.h"
#include "analysis/Analysis.Pass.h"
#include "device/Disk.Temperature.h"
#include "report/Analysis.Report.h"
#include "results/Analysis.Json.h"
#include "results/Writes.Csv.h"

namespace {

struct TReading {
  std::vector<TPassWrites> Passes;
  std::size_t ErrorLine = 0;
};

TReading Read(std::string_view Text, std::size_t Piece) {
  TReading Reading;
  TWritesCsvReader Reader;
  const auto Keep = [&Reading](TPassWrites&& Pass) { Reading.Passes.push_back(std::move(Pass)); };
  try {
    for (std::size_t At = 0; At < Text.size(); At += Piece) {
      Reader.AddText(Text.substr(At, Piece), Keep);
    }
    Reader.Finish(Keep);
  } catch (const TWritesCsvError& Error) {
    Reading.ErrorLine = Error.Line();
    Require(Error.Line() >= 1);
  }
  return Reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) {
    return 0;
  }
  const std::size_t Piece = Data[0] % 16 + 1;
  const std::string_view Text(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  const TReading Whole = Read(Text, Text.size() + 1);
  const TReading Pieces = Read(Text, Piece);
  Require(Whole.ErrorLine == Pieces.ErrorLine);
  Require(Whole.Passes == Pieces.Passes);
  for (const TPassWrites& Pass : Whole.Passes) {
    Require(Pass.Writes.size() <= WritesCsvMostWritesInPass);
    Require(Pass.Reads.size() <= WritesCsvMostWritesInPass);
    for (const TWriteRecord& Write : Pass.Writes) {
      Require(!Write.TemperatureInC || (*Write.TemperatureInC >= LowestDiskCelsius &&
                                        *Write.TemperatureInC <= HighestDiskCelsius));
    }
    const TPassAnalysis Analysis = AnalysePass(Pass.Writes);
    (void)AnalysisToJson(Analysis).dump();
    (void)AnalysisReportLines(Analysis, ",");
  }
  return 0;
}
