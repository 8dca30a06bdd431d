#include "analysis/Analysis.Cache.h"

std::vector<std::size_t> DropPhases(std::span<const TPhase> Phases) {
  std::vector<std::size_t> Drops;
  for (std::size_t Phase = 1; Phase < Phases.size(); ++Phase) {
    if (Phases[Phase].Speed <= DropRatio * Phases[Phase - 1].Speed) {
      Drops.push_back(Phase);
    }
  }
  return Drops;
}

std::optional<TSlowStart> FindSlowStart(std::span<const TPhase> Phases) {
  if (Phases.size() < 2) {
    return std::nullopt;
  }
  const TPhase& First = Phases[0];
  if (static_cast<double>(First.ToMiB) >
          SlowStartShare * static_cast<double>(Phases.back().ToMiB) ||
      First.Speed > DropRatio * Phases[1].Speed) {
    return std::nullopt;
  }
  return TSlowStart{First.ToMiB, First.Speed};
}

std::optional<TCacheFigures> FindCache(std::span<const TPhase> Phases,
                                       const TWriteTimeline& Timeline,
                                       std::optional<std::int64_t> HeatThrottleAtMiB) {
  const std::size_t Start = FindSlowStart(Phases) ? 1 : 0;
  for (const std::size_t Drop : DropPhases(Phases)) {
    const TPhase& After = Phases[Drop];
    if (Drop > Start && After.FromMiB != HeatThrottleAtMiB &&
        After.Speed <= DropRatio * Phases[Start].Speed) {
      TCacheFigures Cache;
      Cache.SizeInMiB = After.FromMiB;
      Cache.InCacheSpeed = Timeline.Throughput(static_cast<std::size_t>(Phases[Start].FirstWrite),
                                               static_cast<std::size_t>(After.FirstWrite));
      Cache.PostCacheSpeed = After.Speed;
      return Cache;
    }
  }
  return std::nullopt;
}
