#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/Analysis.Phases.h"
#include "analysis/Analysis.Write.h"

// A rest in the middle of a pass: the writing stopped for Seconds before the write at
// BeforeWrite (from 0), so that the drive's cache could recover.
struct TRestPoint {
  std::int32_t BeforeWrite = 0;
  double Seconds = 0.0;

  bool operator==(const TRestPoint&) const = default;
};

// What came back of the drive's cache after a rest: the fast stretch written after it, before
// the speed fell again to where it was.
struct TCacheRecovery {
  double RestSeconds = 0.0;
  // MiB written fast after the rest; none when too little followed to judge. AtLeast: the pass
  // ended while still fast, so more may have come back.
  std::optional<double> RecoveredMiB;
  bool AtLeast = false;
  double Speed = 0.0;  // MiB/s of the recovered stretch; 0 when nothing came back

  bool operator==(const TCacheRecovery&) const = default;
};

// Whether the writes so far show the drive's cache used up: the speed has fallen to a lasting
// lower level (the cache the pass's analysis finds, its slower phase long enough to be one).
// Meant to be asked as the writes come in; each call analyses all of them.
bool CacheUsedUp(std::span<const TWriteRecord> Writes);

// The phases of a pass with a rest in it, numbered as in the pass: those of the writes before the
// rest and those after it, each side found on its own, since the drive that came back from the
// rest is not the one that went into it (a short slow stretch before it must not join the fast
// ones on either side into one phase).
std::vector<TPhase> FindPhasesAroundRest(std::span<const TWriteRecord> Writes,
                                         const TRestPoint& Rest);

// The recovery that the writes after Rest show. Writes is the whole pass; the rest must lie
// inside it.
TCacheRecovery FindRecovery(std::span<const TWriteRecord> Writes, const TRestPoint& Rest);
