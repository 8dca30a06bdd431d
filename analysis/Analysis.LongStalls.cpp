#include "analysis/Analysis.LongStalls.h"

#include <algorithm>

#include "analysis/Analysis.Percentiles.h"
#include "analysis/Analysis.Timeline.h"

double HeldSeconds(const TWriteRecord& Write) {
  return TWriteTimeline::ClampedSeconds(Write.Seconds) +
         TWriteTimeline::ClampedCloseSeconds(Write.CloseSeconds);
}

std::vector<std::size_t> WritesHeldOver(std::span<const TWriteRecord> Writes, double MinSeconds) {
  std::vector<std::size_t> Held;
  for (std::size_t Index = 0; Index < Writes.size(); ++Index) {
    if (HeldSeconds(Writes[Index]) > MinSeconds) {
      Held.push_back(Index);
    }
  }
  return Held;
}

double MedianHeldSeconds(std::span<const TWriteRecord> Writes) {
  std::vector<double> Times;
  Times.reserve(Writes.size());
  for (const TWriteRecord& Write : Writes) {
    Times.push_back(HeldSeconds(Write));
  }
  return NearestRankPercentiles(std::move(Times), {50.0}).front();
}

TLongStalls FindLongStalls(std::span<const TWriteRecord> Writes) {
  TLongStalls Stalls;
  if (Writes.empty()) {
    return Stalls;
  }
  for (const TWriteRecord& Write : Writes) {
    Stalls.LongestSeconds = std::max(Stalls.LongestSeconds, HeldSeconds(Write));
  }
  const std::vector<std::size_t> Held = WritesHeldOver(
      Writes, std::max(LongStallSeconds, LongStallOverMedian * MedianHeldSeconds(Writes)));
  Stalls.Count = static_cast<std::int32_t>(Held.size());
  if (Held.size() >= 3) {
    std::vector<double> Gaps;
    Gaps.reserve(Held.size() - 1);
    for (std::size_t Stall = 1; Stall < Held.size(); ++Stall) {
      Gaps.push_back(Writes[Held[Stall]].WrittenInMiB - Writes[Held[Stall - 1]].WrittenInMiB);
    }
    Stalls.EveryMiB = NearestRankPercentiles(std::move(Gaps), {50.0}).front();
  }
  return Stalls;
}
