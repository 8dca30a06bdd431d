#include "analysis/Analysis.Bursts.h"

#include <cmath>
#include <vector>

#include "analysis/Analysis.Cache.h"
#include "analysis/Analysis.Percentiles.h"

namespace {

constexpr std::size_t MinBursts = 3;
constexpr std::size_t MinBurstWrites = 2;
constexpr std::size_t MinSlowWrites = 4;
constexpr double PeriodSpread = 0.5;

struct TRun {
  std::size_t From = 0;
  std::size_t To = 0;
};

double Median(std::vector<double> Values) {
  return NearestRankPercentiles(std::move(Values), {50.0}).front();
}

double WriteSpeed(const TWriteTimeline& Timeline, std::size_t Index) {
  return Timeline.MiB(Index) / Timeline.Seconds(Index);
}

// Runs of writes at Threshold or faster among [From, Count), a single slower write between two
// fast ones forgiven.
std::vector<TRun> FastRuns(const TWriteTimeline& Timeline, std::size_t From, double Threshold) {
  std::vector<TRun> Runs;
  for (std::size_t Index = From; Index < Timeline.Count(); ++Index) {
    if (WriteSpeed(Timeline, Index) < Threshold) {
      continue;
    }
    if (!Runs.empty() && Runs.back().To + 1 >= Index) {
      Runs.back().To = Index + 1;
    } else {
      Runs.push_back({Index, Index + 1});
    }
  }
  std::erase_if(Runs, [](const TRun& Run) { return Run.To - Run.From < MinBurstWrites; });
  return Runs;
}

}  // namespace

std::optional<TBurstPattern> FindBursts(const TWriteTimeline& Timeline, std::size_t From,
                                        double CacheSpeed) {
  if (From >= Timeline.Count()) {
    return std::nullopt;
  }
  std::vector<double> Speeds;
  Speeds.reserve(Timeline.Count() - From);
  for (std::size_t Index = From; Index < Timeline.Count(); ++Index) {
    Speeds.push_back(WriteSpeed(Timeline, Index));
  }
  const double Slow = Median(std::move(Speeds));
  if (!(Slow <= DropRatio * CacheSpeed)) {
    return std::nullopt;
  }
  const std::vector<TRun> Runs = FastRuns(Timeline, From, std::sqrt(Slow * CacheSpeed));
  if (Runs.size() < MinBursts) {
    return std::nullopt;
  }
  std::vector<double> Periods;
  std::vector<double> Bursts;
  std::vector<double> Gaps;
  double BurstMiB = 0.0;
  double BurstSeconds = 0.0;
  for (std::size_t Run = 0; Run < Runs.size(); ++Run) {
    const double MiB = Timeline.MiBBefore(Runs[Run].To) - Timeline.MiBBefore(Runs[Run].From);
    Bursts.push_back(MiB);
    BurstMiB += MiB;
    BurstSeconds += Timeline.SecondsBefore(Runs[Run].To) - Timeline.SecondsBefore(Runs[Run].From);
    if (Run == 0) {
      continue;
    }
    if (Runs[Run].From - Runs[Run - 1].To < MinSlowWrites) {
      return std::nullopt;
    }
    Gaps.push_back(Timeline.MiBBefore(Runs[Run].From) - Timeline.MiBBefore(Runs[Run - 1].To));
    Periods.push_back(Timeline.MiBBefore(Runs[Run].From) - Timeline.MiBBefore(Runs[Run - 1].From));
  }
  const double Period = Median(Periods);
  for (const double Each : Periods) {
    if (std::fabs(Each - Period) > PeriodSpread * Period) {
      return std::nullopt;
    }
  }
  TBurstPattern Pattern;
  Pattern.BurstMiB = Median(std::move(Bursts));
  if (Median(std::move(Gaps)) <= Pattern.BurstMiB) {
    return std::nullopt;
  }
  Pattern.Count = static_cast<std::int32_t>(Runs.size());
  Pattern.PeriodMiB = Period;
  Pattern.Speed = BurstMiB / BurstSeconds;
  return Pattern;
}
