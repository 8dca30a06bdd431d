#include "analysis/Analysis.Recovery.h"

#include <algorithm>
#include <vector>

#include "analysis/Analysis.Cache.h"
#include "analysis/Analysis.Pass.h"
#include "analysis/Analysis.Phases.h"
#include "analysis/Analysis.Timeline.h"

namespace {

// The writes from First on, counted as if a pass began there.
std::vector<TWriteRecord> WritesFrom(std::span<const TWriteRecord> Writes, std::size_t First) {
  std::vector<TWriteRecord> After(Writes.begin() + static_cast<std::ptrdiff_t>(First),
                                  Writes.end());
  const std::int32_t Before = First == 0 ? 0 : Writes[First - 1].WrittenInMiB;
  for (TWriteRecord& Write : After) {
    Write.WrittenInMiB -= Before;
  }
  return After;
}

// The phases of writes [From, To) of the pass, numbered as in the pass.
std::vector<TPhase> PhasesOf(std::span<const TWriteRecord> Writes, std::size_t From,
                             std::size_t To) {
  const std::vector<TWriteRecord> Part = WritesFrom(Writes.first(To), From);
  std::vector<TPhase> Phases = FindPhases(Part, TWriteTimeline(Part));
  const std::int32_t MiBBefore = From == 0 ? 0 : Writes[From - 1].WrittenInMiB;
  for (TPhase& Phase : Phases) {
    Phase.FirstWrite += static_cast<std::int32_t>(From);
    Phase.FromMiB += MiBBefore;
    Phase.ToMiB += MiBBefore;
  }
  return Phases;
}

}  // namespace

std::vector<TPhase> FindPhasesAroundRest(std::span<const TWriteRecord> Writes,
                                         const TRestPoint& Rest) {
  const auto At = std::min(static_cast<std::size_t>(std::max(Rest.BeforeWrite, 0)), Writes.size());
  std::vector<TPhase> Phases = PhasesOf(Writes, 0, At);
  const std::vector<TPhase> After = PhasesOf(Writes, At, Writes.size());
  // The two sides at one level are one phase, as neighbours are.
  if (!Phases.empty() && !After.empty()) {
    const double Ratio = std::min(Phases.back().Speed, After.front().Speed) /
                         std::max(Phases.back().Speed, After.front().Speed);
    if (Ratio >= SameSpeedRatio) {
      const auto From = static_cast<std::size_t>(Phases.back().FirstWrite);
      const auto To = static_cast<std::size_t>(After.front().FirstWrite + After.front().WriteCount);
      Phases.back() = MakePhase(Writes, TWriteTimeline(Writes), From, To);
      Phases.insert(Phases.end(), After.begin() + 1, After.end());
      return Phases;
    }
  }
  Phases.insert(Phases.end(), After.begin(), After.end());
  return Phases;
}

bool CacheUsedUp(std::span<const TWriteRecord> Writes) {
  if (Writes.size() < static_cast<std::size_t>(MinWritesToJudge)) {
    return false;
  }
  const TWriteTimeline Timeline(Writes);
  return FindCache(FindPhases(Writes, Timeline), Timeline).has_value();
}

TCacheRecovery FindRecovery(std::span<const TWriteRecord> Writes, const TRestPoint& Rest) {
  TCacheRecovery Recovery;
  Recovery.RestSeconds = Rest.Seconds;
  const auto First = static_cast<std::size_t>(std::max(Rest.BeforeWrite, 0));
  if (First == 0 || First > Writes.size() ||
      Writes.size() - First < static_cast<std::size_t>(MinWritesToJudge)) {
    return Recovery;
  }
  const std::vector<TWriteRecord> After = WritesFrom(Writes, First);
  const TWriteTimeline Timeline(After);
  const std::vector<TPhase> Phases = FindPhases(After, Timeline);
  if (const std::optional<TCacheFigures> Again = FindCache(Phases, Timeline)) {
    Recovery.RecoveredMiB = static_cast<double>(Again->SizeInMiB);
    Recovery.Speed = Again->InCacheSpeed;
    return Recovery;
  }
  // No drop after the rest: either all of it went at the speed the drive had fallen to
  // (nothing came back), or all of it went fast (the pass ended before the cache ran out).
  const std::vector<TWriteRecord> Before(Writes.begin(),
                                         Writes.begin() + static_cast<std::ptrdiff_t>(First));
  const TWriteTimeline BeforeTimeline(Before);
  const double BeforeSpeed = FindPhases(Before, BeforeTimeline).back().Speed;
  const double AfterSpeed = Phases.front().Speed;
  if (AfterSpeed * DropRatio > BeforeSpeed) {
    Recovery.RecoveredMiB = Timeline.MiBBefore(Timeline.Count());
    Recovery.AtLeast = true;
    Recovery.Speed = Timeline.Throughput(0, Timeline.Count());
  } else {
    Recovery.RecoveredMiB = 0.0;
  }
  return Recovery;
}
