#pragma once

#include <cstdint>

#include "engine/Setting.h"
#include "results/Writes.Csv.h"

// The settings lines of a run's per-write CSV: what the user chose, how the writes went out and
// the sizes the first pass found, so that the file alone can be analysed again.
TWritesCsvSettings WritesCsvSettingsOf(const TSetting& Setting, std::int64_t DiskBytes,
                                       std::int64_t VolumeBytes, std::int64_t FreeBytesAtStart);
