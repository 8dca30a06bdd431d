#pragma once

#include <cstdint>
#include <optional>

#include "analysis/Analysis.Timeline.h"

// After its cache, a drive that folds the cache into its slower cells may alternate long slow
// stretches with short bursts at the cache's speed, each burst the SLC space that a folded
// block freed: a sawtooth on the chart.
struct TBurstPattern {
  std::int32_t Count = 0;
  double PeriodMiB = 0.0;  // the median MiB from the start of one burst to the next
  double BurstMiB = 0.0;   // the median burst
  double Speed = 0.0;      // MiB/s over all the bursts' writes

  bool operator==(const TBurstPattern&) const = default;
};

// The bursts among the writes from From on, which the drive wrote after its cache at
// CacheSpeed. A write is fast at the geometric mean of the cache's speed and the median speed
// after it, or above; a burst is a run of at least two fast writes, a single slow write inside
// it forgiven. It repeats when there are at least three, each slow stretch between two of them is
// at least four writes long and, in the median, longer than a burst, and every period lies
// within half of the median period either way. None otherwise.
std::optional<TBurstPattern> FindBursts(const TWriteTimeline& Timeline, std::size_t From,
                                        double CacheSpeed);
