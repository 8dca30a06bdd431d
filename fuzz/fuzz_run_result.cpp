// Arbitrary bytes as a saved result file (compare, the window's overlay): read, or refused with
// TResultFileError; never a crash, another exception or memory beyond the bounds. What is read
// writes out as a result that reads back to the same document.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Fuzz.Checks.h"
#include "results/Run.Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  TRunResult Run;
  try {
    Run = ParseRunResult(Text);
  } catch (const TResultFileError&) {
    return 0;
  }
  const nlohmann::json Written = RunResultToJson(Run);
  Require(RunResultToJson(ParseRunResult(Written.dump())) == Written);
  return 0;
}
