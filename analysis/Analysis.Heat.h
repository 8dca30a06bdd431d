#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "analysis/Analysis.Phases.h"
#include "analysis/Analysis.Write.h"

// The drive's temperature over a pass, where it was read.
struct THeat {
  float StartInC = 0.0F;  // the first temperature read in the pass
  float MaxInC = 0.0F;
  float EndInC = 0.0F;        // the last one read
  std::int32_t MaxAtMiB = 0;  // the pass's MiB written when the maximum was first read
  // MiB written when a drop in speed began that the temperatures explain: the drive had warmed
  // during the pass, was at its hottest when the speed dropped, and stayed as hot while slower.
  // None for a drop after which it cooled: that is the drive's cache running out.
  std::optional<std::int64_t> ThrottleAtMiB;

  bool operator==(const THeat&) const = default;
};

// A drive that warmed by less than this did not throttle for heat.
inline constexpr float ThrottleWarmingInC = 5.0F;
// Sensors read in whole degrees and are read every 250 ms: within this of the maximum is at it.
inline constexpr float AtMaxWithinC = 1.0F;
// Once a drive throttles, the heat already in its package still lifts the sensor a degree or two
// before the lower speed tells: a drop within this of the pass's maximum began at the limit.
inline constexpr float ThrottleLimitWithinC = 3.0F;
// A drive that ran slower for heat stays at its limit; one whose median temperature over the
// slower phase lies more than this below the drop's was cooling: its cache had run out.
inline constexpr float CoolingC = 2.0F;

// None when no write carries a temperature. A write without one carries on the last one read.
// A drop is a heat throttle when the drive warmed by ThrottleWarmingInC or more, the temperature
// at the drop lies within ThrottleLimitWithinC of the maximum, and the median temperature over
// the slower phase is no more than CoolingC below it; the first such drop is named.
std::optional<THeat> FindHeat(std::span<const TWriteRecord> Writes, std::span<const TPhase> Phases);
