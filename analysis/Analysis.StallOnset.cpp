#include "analysis/Analysis.StallOnset.h"

#include <algorithm>

#include "analysis/Analysis.Cache.h"
#include "analysis/Analysis.LongStalls.h"
#include "analysis/Analysis.Stalls.h"

namespace {

constexpr std::size_t MinRecurringStalls = 3;
// The smallest media cache: the smallest cache the phases find.
constexpr double MinCleanMiB = 32.0;

}  // namespace

std::vector<TPhase> CutAtStallOnset(std::span<const TWriteRecord> Writes,
                                    const TWriteTimeline& Timeline, std::vector<TPhase> Phases) {
  if (Writes.empty()) {
    return Phases;
  }
  const std::vector<std::size_t> Stalls = WritesHeldOver(
      Writes, std::max(LongStallSeconds, SlowWriteFactor * MedianHeldSeconds(Writes)));
  if (Stalls.size() < MinRecurringStalls) {
    return Phases;
  }
  const std::size_t Onset = Stalls.front();
  const auto Holder = std::find_if(Phases.begin(), Phases.end(), [&](const TPhase& Phase) {
    return static_cast<std::size_t>(Phase.FirstWrite + Phase.WriteCount) > Onset;
  });
  if (Holder == Phases.end()) {
    return Phases;
  }
  const auto First = static_cast<std::size_t>(Holder->FirstWrite);
  const std::size_t End = First + static_cast<std::size_t>(Holder->WriteCount);
  const double CleanMiB = Timeline.MiBBefore(Onset) - Timeline.MiBBefore(First);
  if (CleanMiB < MinCleanMiB) {
    return Phases;
  }
  std::size_t Recurring = 0;
  double LongestGap = 0.0;
  for (std::size_t Stall = 1; Stall < Stalls.size() && Stalls[Stall] < End; ++Stall) {
    ++Recurring;
    LongestGap = std::max(
        LongestGap, Timeline.MiBBefore(Stalls[Stall]) - Timeline.MiBBefore(Stalls[Stall - 1]));
  }
  if (Recurring + 1 < MinRecurringStalls || CleanMiB <= LongestGap ||
      Timeline.Throughput(Onset, End) > DropRatio * Timeline.Throughput(First, Onset)) {
    return Phases;
  }
  const TPhase Clean = MakePhase(Writes, Timeline, First, Onset);
  const TPhase Cleaning = MakePhase(Writes, Timeline, Onset, End);
  const auto At = Phases.erase(Holder);
  Phases.insert(Phases.insert(At, Cleaning), Clean);
  return Phases;
}
