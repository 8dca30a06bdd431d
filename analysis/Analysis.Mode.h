#pragma once

#include <span>

#include "analysis/Analysis.Write.h"

// Whether a pass's writes went through the system's cache, as their times show it where the
// file that holds them does not say: such a write returns once its data is in the computer's
// memory, and the file's close then waits until the drive has taken it. Buffered when the
// closes waited at least a second and at least a quarter of the pass's time (writes and
// closes); an unbuffered file's close waits for little more than its last write.
bool LooksBuffered(std::span<const TWriteRecord> Writes);

inline constexpr double BufferedCloseShare = 0.25;
inline constexpr double BufferedLeastCloseSeconds = 1.0;
