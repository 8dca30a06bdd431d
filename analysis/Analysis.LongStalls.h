#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/Analysis.Write.h"

// A write held up for more than a second, its close's wait counted: what a reviewer calls a
// stall on the chart, whatever the drive's usual speed.
inline constexpr double LongStallSeconds = 1.0;

// The stalls of a pass: how many, the longest, and how often they came.
struct TLongStalls {
  std::int32_t Count = 0;
  double LongestSeconds = 0.0;  // the longest write of the pass, its close's wait counted
  // The median MiB from one stall to the next; none for fewer than three stalls.
  std::optional<double> EveryMiB;

  bool operator==(const TLongStalls&) const = default;
};

// A write's time with its close's wait, clamped as TWriteTimeline clamps them.
double HeldSeconds(const TWriteRecord& Write);

// Indexes of the writes held up for more than MinSeconds, in order.
std::vector<std::size_t> WritesHeldOver(std::span<const TWriteRecord> Writes, double MinSeconds);

TLongStalls FindLongStalls(std::span<const TWriteRecord> Writes);
