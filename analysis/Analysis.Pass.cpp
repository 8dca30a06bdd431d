#include "analysis/Analysis.Pass.h"

#include <algorithm>

#include "analysis/Analysis.Percentiles.h"
#include "analysis/Analysis.StallOnset.h"
#include "analysis/Analysis.Timeline.h"

namespace {

TSpeedPercentiles SpeedPercentiles(std::span<const TWriteRecord> Writes) {
  std::vector<std::int32_t> Speeds;
  Speeds.reserve(Writes.size());
  for (const TWriteRecord& Write : Writes) {
    Speeds.push_back(Write.SpeedInMiB);
  }
  const auto Values = NearestRankPercentiles(std::move(Speeds), {1.0, 5.0, 50.0, 95.0});
  return {Values[0], Values[1], Values[2], Values[3]};
}

// MiB/s over the fewest last writes that hold LastShare of the pass's MiB.
double TailSpeed(const TWriteTimeline& Timeline) {
  const std::size_t Count = Timeline.Count();
  const double TailFrom = (1.0 - LastShare) * Timeline.MiBBefore(Count);
  std::size_t From = Count - 1;
  while (From > 0 && Timeline.MiBBefore(From) > TailFrom) {
    --From;
  }
  return Timeline.Throughput(From, Count);
}

// The first write of the phase that begins at MiB; past the last write when none does.
std::size_t FirstWriteAt(std::span<const TPhase> Phases, std::int64_t MiB) {
  const auto Phase = std::find_if(Phases.begin(), Phases.end(),
                                  [MiB](const TPhase& Each) { return Each.FromMiB == MiB; });
  if (Phase == Phases.end()) {
    return static_cast<std::size_t>(Phases.back().FirstWrite + Phases.back().WriteCount);
  }
  return static_cast<std::size_t>(Phase->FirstWrite);
}

}  // namespace

TPassAnalysis AnalysePass(std::span<const TWriteRecord> Writes, bool Buffered,
                          std::optional<TRestPoint> Rest) {
  const TWriteTimeline Timeline(Writes);
  TPassAnalysis Analysis;
  Analysis.WriteCount = static_cast<std::int32_t>(Writes.size());
  Analysis.WrittenMiB = Writes.empty() ? 0 : Writes.back().WrittenInMiB;
  for (const TWriteRecord& Write : Writes) {
    Analysis.WriteSeconds += TWriteTimeline::ClampedSeconds(Write.Seconds);
    Analysis.CloseSeconds += TWriteTimeline::ClampedCloseSeconds(Write.CloseSeconds);
  }
  const double Seconds = Timeline.SecondsBefore(Timeline.Count());
  Analysis.Throughput = Seconds > 0.0 ? Timeline.MiBBefore(Timeline.Count()) / Seconds : 0.0;
  Analysis.Buffered = Buffered;
  if (Buffered) {
    // The drive writes back from early on and the last close waits for the rest: over the
    // whole pass, the drive was busy throughout.
    Analysis.DriveSpeed = Analysis.Throughput;
  }
  // A rest outside the writes (none followed it) is no rest within the pass.
  if (Rest && (Rest->BeforeWrite <= 0 || Rest->BeforeWrite >= Analysis.WriteCount)) {
    Rest.reset();
  }
  if (Rest) {
    Analysis.Recovery = FindRecovery(Writes, *Rest);
  }
  if (Analysis.WriteCount < MinWritesToJudge) {
    return Analysis;
  }
  TPassFigures& Figures = Analysis.Figures.emplace();
  Figures.Phases = Rest ? FindPhasesAroundRest(Writes, *Rest)
                        : CutAtStallOnset(Writes, Timeline, FindPhases(Writes, Timeline));
  Figures.SlowStart = FindSlowStart(Figures.Phases);
  Figures.Heat = FindHeat(Writes, Figures.Phases);
  const std::optional<std::int64_t> Throttle =
      Figures.Heat ? Figures.Heat->ThrottleAtMiB : std::nullopt;
  (Buffered ? Figures.Memory : Figures.Cache) = FindCache(Figures.Phases, Timeline, Throttle);
  if (Figures.Cache) {
    Figures.Bursts = FindBursts(Timeline, FirstWriteAt(Figures.Phases, Figures.Cache->SizeInMiB),
                                Figures.Cache->InCacheSpeed);
  }
  Figures.LastSpeed = TailSpeed(Timeline);
  Figures.Speeds = SpeedPercentiles(Writes);
  Figures.Slowest1s = SlowestWindow(Timeline, 1.0);
  Figures.Slowest10s = SlowestWindow(Timeline, 10.0);
  Figures.Stalls = FindStalls(Writes);
  Figures.LongStalls = FindLongStalls(Writes);
  Figures.Timeline = ThroughputTimeline(Timeline, Rest);
  return Analysis;
}
