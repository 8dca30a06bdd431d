#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/Analysis.Write.h"

// A write held up for more than a second, its close's wait counted, and more than twice as long
// as the pass's median write: what a reviewer calls a stall on the chart. A slow stick whose
// every 8 MiB write takes 1.6 s does not stall at each of them.
inline constexpr double LongStallSeconds = 1.0;
inline constexpr double LongStallOverMedian = 2.0;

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

// The median of the writes' held times; Writes must not be empty.
double MedianHeldSeconds(std::span<const TWriteRecord> Writes);

TLongStalls FindLongStalls(std::span<const TWriteRecord> Writes);
