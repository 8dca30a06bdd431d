#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "results/Run.Result.h"

// The version of the result file's layout. Readers refuse a newer layout; a key added within a
// version is ignored by older readers. Version 2 added the volume, the block size and each
// pass's end time, duration and free space at its start; version 1 files still read.
inline constexpr int RunResultSchemaVersion = 2;

// The largest result file read, and the most JSON values it may hold (a pass keeps one per
// 8 MiB write: 64 passes of a 1 TB drive). Together they bound a reader's memory.
inline constexpr std::size_t ResultFileMostBytes = std::size_t{256} << 20;
inline constexpr std::size_t ResultFileMostValues = std::size_t{8} << 20;
// The longest text a result file may hold: a path of PATH_MAX bytes, each written as "\xNN".
inline constexpr std::size_t ResultFileLongestText = 16384;
// The deepest nesting of arrays and objects a result file may hold (its own go 7 deep): the
// parser, and every walk over the document, would otherwise recurse once a level.
inline constexpr int ResultFileDeepestNesting = 64;

// A result file that cannot be read: not JSON, not a result, or a newer layout. what() says
// which and where.
class TResultFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The run as one JSON document: "schema_version", "program", "settings", "device", "volume",
// "block_size_bytes", "passes".
// Units are in the key names; a figure a pass does not have is null. docs/results.md describes
// every key.
nlohmann::json RunResultToJson(const TRunResult& Run);

// Parses Text as a result file. Throws TResultFileError, and nothing else but std::bad_alloc,
// for whatever Text holds.
TRunResult ParseRunResult(const std::string& Text);
