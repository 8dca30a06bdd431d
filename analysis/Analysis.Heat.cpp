#include "analysis/Analysis.Heat.h"

#include <cmath>
#include <vector>

#include "analysis/Analysis.Cache.h"
#include "analysis/Analysis.Percentiles.h"

namespace {

bool Known(const std::optional<float>& Temperature) {
  return Temperature && std::isfinite(*Temperature);
}

// The last temperature read at or before the write at Index.
std::optional<float> TemperatureAt(std::span<const TWriteRecord> Writes, std::size_t Index) {
  for (std::size_t Write = Index + 1; Write-- > 0;) {
    if (Known(Writes[Write].TemperatureInC)) {
      return Writes[Write].TemperatureInC;
    }
  }
  return std::nullopt;
}

// The median of the temperatures over the writes [From, To), each write carrying the last read.
std::optional<float> MedianTemperature(std::span<const TWriteRecord> Writes, std::size_t From,
                                       std::size_t To) {
  std::optional<float> Last = TemperatureAt(Writes, From);
  std::vector<float> Values;
  Values.reserve(To - From);
  for (std::size_t Index = From; Index < To; ++Index) {
    if (Known(Writes[Index].TemperatureInC)) {
      Last = Writes[Index].TemperatureInC;
    }
    if (Last) {
      Values.push_back(*Last);
    }
  }
  if (Values.empty()) {
    return std::nullopt;
  }
  return NearestRankPercentiles(std::move(Values), {50.0}).front();
}

}  // namespace

std::optional<THeat> FindHeat(std::span<const TWriteRecord> Writes,
                              std::span<const TPhase> Phases) {
  std::optional<THeat> Heat;
  for (const TWriteRecord& Write : Writes) {
    if (!Known(Write.TemperatureInC)) {
      continue;
    }
    const float Temperature = *Write.TemperatureInC;
    if (!Heat) {
      Heat = THeat{Temperature, Temperature, Temperature, Write.WrittenInMiB, std::nullopt};
    }
    if (Temperature > Heat->MaxInC) {
      Heat->MaxInC = Temperature;
      Heat->MaxAtMiB = Write.WrittenInMiB;
    }
    Heat->EndInC = Temperature;
  }
  if (!Heat || Heat->MaxInC - Heat->StartInC < ThrottleWarmingInC) {
    return Heat;
  }
  for (const std::size_t Drop : DropPhases(Phases)) {
    const TPhase& Slower = Phases[Drop];
    const auto From = static_cast<std::size_t>(Slower.FirstWrite);
    const std::optional<float> Temperature = TemperatureAt(Writes, From);
    if (!Temperature || *Temperature < Heat->MaxInC - ThrottleLimitWithinC) {
      continue;
    }
    const std::optional<float> After =
        MedianTemperature(Writes, From, From + static_cast<std::size_t>(Slower.WriteCount));
    if (After && *After >= *Temperature - CoolingC) {
      Heat->ThrottleAtMiB = Phases[Drop].FromMiB;
      break;
    }
  }
  return Heat;
}
