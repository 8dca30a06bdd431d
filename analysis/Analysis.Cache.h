#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/Analysis.Phases.h"
#include "analysis/Analysis.Timeline.h"

// A drop is a phase at least 25 % slower than the phase before it.
inline constexpr double DropRatio = 0.75;

// Indexes of the phases that begin with a drop, in order.
std::vector<std::size_t> DropPhases(std::span<const TPhase> Phases);

// The drive's fast cache, as the speed curve shows it.
struct TCacheFigures {
  std::int64_t SizeInMiB = 0;   // MiB written before the drop that ended it
  double InCacheSpeed = 0.0;    // MiB/s over the writes before that drop
  double PostCacheSpeed = 0.0;  // MiB/s of the phase that begins with it

  bool operator==(const TCacheFigures&) const = default;
};

// A fresh drive may write its first percent or two slowly (the controller warming up, work of
// its own), then run its cache at full speed: a first phase of at most 5 % of the pass and at
// least 25 % slower than the next is a slow start, a phase of its own that the cache follows.
inline constexpr double SlowStartShare = 0.05;

struct TSlowStart {
  std::int64_t ToMiB = 0;  // MiB written before the speed rose
  double Speed = 0.0;      // MiB/s of its writes

  bool operator==(const TSlowStart&) const = default;
};

std::optional<TSlowStart> FindSlowStart(std::span<const TPhase> Phases);

// The cache ends at the first drop to a phase that is also at least 25 % slower than the first
// phase: a sudden fall to a lasting lower level. None when there is no such drop; a gradual
// slowing (a hard disk's inner tracks) falls by less than 25 % from one phase to the next and
// is no cache. After a slow start, the phase after it stands for the first: the cache's speed is
// that of its writes after the slow start, its size all that was written before the drop. A drop
// at HeatThrottleAtMiB is the heat's, not the cache's end.
std::optional<TCacheFigures> FindCache(
    std::span<const TPhase> Phases, const TWriteTimeline& Timeline,
    std::optional<std::int64_t> HeatThrottleAtMiB = std::nullopt);
