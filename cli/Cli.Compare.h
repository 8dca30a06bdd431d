#pragma once

#include <cstdio>

#include "cli/Cli.Options.h"
#include "cli/Cli.Run.h"

// The width the table keeps to when the output is no terminal (a pipe, a file).
inline constexpr int CompareDefaultWidth = 80;

// "varnell-cli compare": reads every result file, prints the table of their passes to Output
// (one block a run where the table would not fit the terminal's width) after a warning when the
// runs come from different drives, and, when asked and this build can draw, the overlay of their
// curves. Returns the exit code: 2 when a file cannot be read or is not a result, or the image
// cannot be drawn.
int RunCompare(const TCliParseResult& Parsed, std::FILE* Output, std::FILE* Errors,
               const TPlotSaver& SavePlot);
