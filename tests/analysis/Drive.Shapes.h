#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Curve.Maker.h"
#include "analysis/Analysis.Write.h"

// Whole-drive fills shaped like the charts that reviews publish, shortened to a few thousand
// 8 MiB writes (the shape and the speeds kept, the capacity scaled), each with what a reviewer
// reads off the chart. The truths are taken from the writes as generated (their own throughput
// over the stretch the drive was in), so noise does not widen the tolerances.
struct TDriveShape {
  std::string Name;
  std::vector<TWriteRecord> Writes;
  // The cache: none for a drive without one. Its size counts a slow start before it.
  std::optional<double> CacheMiB;
  double InCacheSpeed = 0.0;
  double PostCacheSpeed = 0.0;
  double PostCacheTolerance = 0.1;
  double LastSpeed = 0.0;  // what the drive sustains at the end
  double LastTolerance = 0.1;
  std::optional<double> SlowStartMiB;
  std::optional<double> ThrottleAtMiB;  // none: no heat throttle may be named
  // Stalls over a second: how many and the longest exactly, how often within 15 %.
  std::optional<int> StallCount;
  std::optional<double> LongestStall;
  std::optional<double> StallEveryMiB;
  // A repeating burst after the cache: its period and size, within 10 %.
  std::optional<double> BurstPeriodMiB;
  std::optional<double> BurstMiB;
  int MaxPhases = 0;  // 0: a slope has no levels to count
};

namespace drive_shapes {

// The writes of one shape, with the truths measured on them as they are made.
class TShapeMaker {
 public:
  explicit TShapeMaker(std::uint32_t Seed) : FCurve(Seed), FDraw(Seed + 1000) {}

  std::size_t Count() const { return FCurve.Writes().size(); }
  double MiB() const { return static_cast<double>(Count()) * TCurve::WriteMiB; }
  TCurve& Curve() { return FCurve; }
  const std::vector<TWriteRecord>& Writes() const { return FCurve.Writes(); }

  // MiB/s of the writes [From, To) as generated.
  double Throughput(std::size_t From, std::size_t To) const {
    double Seconds = 0.0;
    for (std::size_t Index = From; Index < To; ++Index) {
      Seconds += FCurve.Writes()[Index].Seconds;
    }
    return static_cast<double>(To - From) * TCurve::WriteMiB / Seconds;
  }
  double Uniform(double From, double To) {
    return From + (To - From) * std::uniform_real_distribution<double>(0.0, 1.0)(FDraw);
  }
  // The writing time so far.
  double Seconds() const {
    double Sum = 0.0;
    for (const TWriteRecord& Write : FCurve.Writes()) {
      Sum += Write.Seconds;
    }
    return Sum;
  }

 private:
  TCurve FCurve;
  std::mt19937 FDraw;
};

inline TDriveShape Named(std::string Name, const TShapeMaker& Make) {
  TDriveShape Shape;
  Shape.Name = std::move(Name);
  Shape.Writes = Make.Writes();
  return Shape;
}

inline double MBps(double MegabytesPerSecond) {
  return MegabytesPerSecond * 1e6 / 1048576.0;
}

// TechPowerUp, Lexar NM800 Pro 2 TB review, "pSLC Cache": over 3.5 GB/s until 592 GB were
// written, about 2,200 MB/s for a while, then about 1,000 MB/s to the end.
inline TDriveShape LargeTlcCache(std::uint32_t Seed) {
  TShapeMaker Make(Seed);
  Make.Curve().Steady(5920, MBps(3500), 0.2);
  const std::size_t CacheEnd = Make.Count();
  Make.Curve().Steady(4080, MBps(2200), 0.2);
  const std::size_t TierEnd = Make.Count();
  Make.Curve().Steady(10000, MBps(1000), 0.2);
  TDriveShape Shape = Named("TLC NVMe, SLC cache of 30 %", Make);
  Shape.CacheMiB = CacheEnd * 8.0;
  Shape.InCacheSpeed = Make.Throughput(0, CacheEnd);
  Shape.PostCacheSpeed = Make.Throughput(CacheEnd, TierEnd);
  Shape.LastSpeed = Make.Throughput(TierEnd, Make.Count());
  Shape.MaxPhases = 3;
  return Shape;
}

// datastoragereport.com, "Sustained Write Performance: Where SSDs Break": QLC drives fall from
// about 2.7 GB/s in their SLC cache to about 0.8 GB/s once it is full.
inline TDriveShape LargeQlcCache(std::uint32_t Seed) {
  TShapeMaker Make(Seed);
  Make.Curve().Steady(4000, MBps(2700), 0.25);
  const std::size_t CacheEnd = Make.Count();
  Make.Curve().Steady(12000, MBps(800), 0.25);
  TDriveShape Shape = Named("QLC NVMe, SLC cache of 25 %", Make);
  Shape.CacheMiB = CacheEnd * 8.0;
  Shape.InCacheSpeed = Make.Throughput(0, CacheEnd);
  Shape.PostCacheSpeed = Make.Throughput(CacheEnd, Make.Count());
  Shape.LastSpeed = Shape.PostCacheSpeed;
  Shape.MaxPhases = 2;
  return Shape;
}

// TechPowerUp, ADATA XPG Atom 50 1 TB review: over 4.5 GB/s until 280 GB, about 2 GB/s until
// almost 500 GB, then 500 MB/s while the drive folds its cache, to the end.
inline TDriveShape TieredCache(std::uint32_t Seed) {
  TShapeMaker Make(Seed);
  Make.Curve().Steady(4480, MBps(4500), 0.2);
  const std::size_t CacheEnd = Make.Count();
  Make.Curve().Steady(3520, MBps(2000), 0.2);
  const std::size_t TierEnd = Make.Count();
  Make.Curve().Steady(8000, MBps(500), 0.2);
  TDriveShape Shape = Named("tiered cache", Make);
  Shape.CacheMiB = CacheEnd * 8.0;
  Shape.InCacheSpeed = Make.Throughput(0, CacheEnd);
  Shape.PostCacheSpeed = Make.Throughput(CacheEnd, TierEnd);
  Shape.LastSpeed = Make.Throughput(TierEnd, Make.Count());
  Shape.MaxPhases = 3;
  return Shape;
}

// A QLC SATA drive with half its space in use: its cache shrinks with the free space to the
// few GB of its fixed part (6 GB on the 1 TB drives of the class), at the interface's 520 MB/s,
// then the QLC's own 80 MB/s.
inline TDriveShape QlcSataHalfFull(std::uint32_t Seed) {
  TShapeMaker Make(Seed);
  Make.Curve().Steady(768, MBps(520), 0.1);
  const std::size_t CacheEnd = Make.Count();
  Make.Curve().Steady(7232, MBps(80), 0.3);
  TDriveShape Shape = Named("QLC SATA, half full", Make);
  Shape.CacheMiB = CacheEnd * 8.0;
  Shape.InCacheSpeed = Make.Throughput(0, CacheEnd);
  Shape.PostCacheSpeed = Make.Throughput(CacheEnd, Make.Count());
  Shape.LastSpeed = Shape.PostCacheSpeed;
  Shape.MaxPhases = 2;
  return Shape;
}

// A DRAM-less SATA drive: a small SLC cache at the interface's speed, then writes that stutter
// between fast and slow as the controller, without a mapping cache, catches up.
inline TDriveShape DramLessSata(std::uint32_t Seed) {
  TShapeMaker Make(Seed);
  Make.Curve().Steady(768, MBps(500), 0.1);
  const std::size_t CacheEnd = Make.Count();
  Make.Curve().Coin(5232, MBps(300), MBps(40));
  TDriveShape Shape = Named("DRAM-less SATA", Make);
  Shape.CacheMiB = CacheEnd * 8.0;
  Shape.InCacheSpeed = Make.Throughput(0, CacheEnd);
  Shape.PostCacheSpeed = Make.Throughput(CacheEnd, Make.Count());
  Shape.LastSpeed = Shape.PostCacheSpeed;
  Shape.MaxPhases = 2;
  return Shape;
}

// A CMR hard disk: no cache, the speed falls from the outer tracks' 250 MiB/s to the inner
// tracks' 120 in a line.
inline TDriveShape CmrDisk(std::uint32_t Seed) {
  TShapeMaker Make(Seed);
  Make.Curve().Ramp(20000, 250, 120, 0.05);
  TDriveShape Shape = Named("CMR disk, linear decline", Make);
  Shape.LastSpeed = Make.Throughput(19000, 20000);
  return Shape;
}

// A USB stick: 64 MiB written at 90 MiB/s, then 28 MiB/s.
inline TDriveShape StickWithCache(std::uint32_t Seed) {
  TShapeMaker Make(Seed);
  Make.Curve().Steady(8, 90, 0.05);
  const std::size_t CacheEnd = Make.Count();
  Make.Curve().Steady(1992, 28, 0.2);
  TDriveShape Shape = Named("stick with a cache", Make);
  Shape.CacheMiB = CacheEnd * 8.0;
  Shape.InCacheSpeed = Make.Throughput(0, CacheEnd);
  Shape.PostCacheSpeed = Make.Throughput(CacheEnd, Make.Count());
  Shape.LastSpeed = Shape.PostCacheSpeed;
  Shape.MaxPhases = 2;
  return Shape;
}

// A microSD card at 20 MiB/s whose garbage collection holds a write up for 1.2 to 3 s every 48
// to 160 MiB, from the start: no cache.
inline TDriveShape CardWithGcStalls(std::uint32_t Seed) {
  TShapeMaker Make(Seed);
  int Stalls = 0;
  double Longest = 0.0;
  while (Make.Count() < 1500) {
    Make.Curve().Steady(static_cast<int>(Make.Uniform(6, 20)), 20, 0.15);
    const double Stall = std::round(Make.Uniform(1.2, 3.0) * 1000.0) / 1000.0;
    Make.Curve().Stall(Stall);
    ++Stalls;
    Longest = std::max(Longest, Stall);
  }
  TDriveShape Shape = Named("card with GC stalls", Make);
  Shape.LastSpeed = Make.Throughput(0, Make.Count());
  Shape.LastTolerance = 0.15;
  Shape.StallCount = Stalls;
  Shape.LongestStall = Longest;
  Shape.MaxPhases = 1;
  return Shape;
}

// A drive-managed SMR disk: a media cache of a few hundred MiB written at the disk's 170 MiB/s,
// then band cleaning (Blocks & Files, "Shingled hard drives have non-shingled zones for caching
// writes", 2020: writes go to CMR zones, and once they are full the drive rewrites shingled
// zones while the writes wait; Ars Technica, "We put Western Digital's dreaded SMR Red drive to
// the test", 2020: sustained writes fall to a few tens of MB/s): bursts at full speed of 160 to
// 320 MiB, each freed by a band rewrite that holds a write up for seconds, 30 MiB/s over all.
inline TDriveShape SmrDisk(std::uint32_t Seed) {
  TShapeMaker Make(Seed);
  Make.Curve().Steady(60, 170, 0.08);
  const std::size_t CacheEnd = Make.Count();
  int Stalls = 0;
  double Longest = 0.0;
  std::vector<double> Gaps;
  // 125 GiB, so that the last 5 % holds some thirty bursts, as on a whole disk. Each band
  // rewrite takes about as long as the space it frees takes to fill at 30 MiB/s.
  while (Make.Count() < 16000) {
    const int Burst = static_cast<int>(Make.Uniform(20, 40));
    const double StallSeconds =
        std::round((Burst + 1) * 8.0 * (1.0 / 30 - 1.0 / 170) * Make.Uniform(0.9, 1.1) * 1000.0) /
        1000.0;
    Make.Curve().Stall(StallSeconds);
    ++Stalls;
    Longest = std::max(Longest, StallSeconds);
    Make.Curve().Steady(Burst, 170, 0.08);
    Gaps.push_back((Burst + 1) * 8.0);
  }
  TDriveShape Shape = Named("drive-managed SMR disk", Make);
  Shape.CacheMiB = CacheEnd * 8.0;
  Shape.InCacheSpeed = Make.Throughput(0, CacheEnd);
  Shape.PostCacheSpeed = Make.Throughput(CacheEnd, Make.Count());
  Shape.PostCacheTolerance = 0.15;
  Shape.LastSpeed = Shape.PostCacheSpeed;
  Shape.LastTolerance = 0.15;
  Shape.StallCount = Stalls;
  Shape.LongestStall = Longest;
  Gaps.pop_back();  // the pass ends inside the last burst
  std::nth_element(Gaps.begin(), Gaps.begin() + Gaps.size() / 2, Gaps.end());
  Shape.StallEveryMiB = Gaps[Gaps.size() / 2];
  Shape.MaxPhases = 2;
  return Shape;
}

// TechPowerUp, Solidigm P44 Pro 2 TB review: on a fresh drive the first 16 GB go at 1.0 GB/s,
// then almost 5 GB/s until 289 GB were written; here the slow start is 1.5 % at a third of the
// cache's speed, and the cache is followed by 1.6 GB/s.
inline TDriveShape SlowStart(std::uint32_t Seed) {
  TShapeMaker Make(Seed);
  Make.Curve().Steady(240, MBps(1600), 0.2);
  const std::size_t SlowEnd = Make.Count();
  Make.Curve().Steady(2072, MBps(4800), 0.2);
  const std::size_t CacheEnd = Make.Count();
  Make.Curve().Steady(13688, MBps(1600), 0.2);
  TDriveShape Shape = Named("slow start, then the cache", Make);
  Shape.SlowStartMiB = SlowEnd * 8.0;
  Shape.CacheMiB = CacheEnd * 8.0;
  Shape.InCacheSpeed = Make.Throughput(SlowEnd, CacheEnd);
  Shape.PostCacheSpeed = Make.Throughput(CacheEnd, Make.Count());
  Shape.LastSpeed = Shape.PostCacheSpeed;
  Shape.MaxPhases = 3;
  return Shape;
}

// A portable NVMe drive behind a 10 Gbit/s USB bridge, without a cache, that throttles for heat
// (bitsfolio.com, "Your NVMe SSD Is Thermal Throttling": the limit lies between 70 and 80 °C and
// the firmware cuts the speed in half): its sensor warms with time towards 85 °C, the speed
// halves when it reads 70, and the sensor, read in whole degrees, still climbs 2 °C after that
// as the heat already in the package spreads, then holds there.
inline TDriveShape HotPortable(std::uint32_t Seed) {
  TShapeMaker Make(Seed);
  constexpr double Ambient = 35.0;
  constexpr double Limit = 70.0;
  std::optional<double> OnsetMiB;
  double OnsetSeconds = 0.0;
  double Seconds = 0.0;
  while (Make.Count() < 16000) {
    double Temperature = Ambient + 50.0 * (1.0 - std::exp(-Seconds / 50.0));
    if (!OnsetMiB && Temperature >= Limit) {
      OnsetMiB = Make.MiB();
      OnsetSeconds = Seconds;
    }
    if (OnsetMiB) {
      Temperature = Limit + 2.0 * (1.0 - std::exp(-(Seconds - OnsetSeconds) / 20.0));
    }
    Make.Curve().Steady(1, MBps(OnsetMiB ? 525 : 1050), 0.15);
    Make.Curve().Temperature(static_cast<float>(std::floor(Temperature)));
    Seconds += Make.Curve().Writes().back().Seconds;
  }
  TDriveShape Shape = Named("hot portable NVMe", Make);
  Shape.ThrottleAtMiB = OnsetMiB;
  Shape.LastSpeed = Make.Throughput(static_cast<std::size_t>(*OnsetMiB / 8), Make.Count());
  Shape.MaxPhases = 2;
  return Shape;
}

// A TLC drive whose sensor warms while the cache runs at full speed and cools once it is full
// and the writes slow down (TechPowerUp, MSI Spatium M390 review: the reduced write rate lets
// the controller cool off): the drop is the cache's end, not heat.
inline TDriveShape CoolsAfterTheKnee(std::uint32_t Seed) {
  TShapeMaker Make(Seed);
  double Seconds = 0.0;
  double KneeTemperature = 0.0;
  double KneeSeconds = 0.0;
  while (Make.Count() < 12000) {
    const bool InCache = Make.Count() < 4000;
    double Temperature = 0.0;
    if (InCache) {
      Temperature = 35.0 + 40.0 * (1.0 - std::exp(-Seconds / 6.0));
      KneeTemperature = Temperature;
      KneeSeconds = Seconds;
    } else {
      Temperature = 55.0 + (KneeTemperature - 55.0) * std::exp(-(Seconds - KneeSeconds) / 15.0);
    }
    Make.Curve().Steady(1, MBps(InCache ? 3000 : 1400), 0.2);
    Make.Curve().Temperature(static_cast<float>(std::floor(Temperature)));
    Seconds += Make.Curve().Writes().back().Seconds;
  }
  TDriveShape Shape = Named("TLC drive that cools after the knee", Make);
  Shape.CacheMiB = 4000 * 8.0;
  Shape.InCacheSpeed = Make.Throughput(0, 4000);
  Shape.PostCacheSpeed = Make.Throughput(4000, Make.Count());
  Shape.LastSpeed = Shape.PostCacheSpeed;
  Shape.MaxPhases = 2;
  return Shape;
}

// A drive that folds its SLC cache into TLC once it is full (TechPowerUp, ADATA XPG Atom 50:
// "the drive starts moving data out of SLC into TLC"), and each folded block frees SLC space
// that the next writes fill at the cache's speed: long slow stretches and short bursts, a
// sawtooth, with a burst last.
inline TDriveShape Sawtooth(std::uint32_t Seed) {
  TShapeMaker Make(Seed);
  Make.Curve().Steady(3000, 1500, 0.2);
  const std::size_t CacheEnd = Make.Count();
  for (int Cycle = 0; Cycle < 10; ++Cycle) {
    Make.Curve().Steady(1200, 160, 0.2).Steady(150, 1500, 0.2);
  }
  TDriveShape Shape = Named("sawtooth while folding", Make);
  Shape.CacheMiB = CacheEnd * 8.0;
  Shape.InCacheSpeed = Make.Throughput(0, CacheEnd);
  Shape.PostCacheSpeed = Make.Throughput(CacheEnd, CacheEnd + 1200);
  // What the cycle sustains; the last 5 % holds most of a slow stretch and the last burst.
  Shape.LastSpeed = Make.Throughput(CacheEnd, Make.Count());
  Shape.LastTolerance = 0.15;
  Shape.BurstPeriodMiB = 1350 * 8.0;
  Shape.BurstMiB = 150 * 8.0;
  return Shape;
}

// A drive as steady as it gets, with the noise of single writes: one level.
inline TDriveShape Steady(std::uint32_t Seed) {
  TShapeMaker Make(Seed);
  Make.Curve().Steady(10000, 150, 0.35);
  TDriveShape Shape = Named("steady drive", Make);
  Shape.LastSpeed = Make.Throughput(0, Make.Count());
  Shape.MaxPhases = 1;
  return Shape;
}

}  // namespace drive_shapes

// Every shape, for one seed of the noise.
inline std::vector<TDriveShape> DriveShapes(std::uint32_t Seed) {
  using namespace drive_shapes;
  return {LargeTlcCache(Seed), LargeQlcCache(Seed), TieredCache(Seed),    QlcSataHalfFull(Seed),
          DramLessSata(Seed),  CmrDisk(Seed),       StickWithCache(Seed), CardWithGcStalls(Seed),
          SmrDisk(Seed),       SlowStart(Seed),     HotPortable(Seed),    CoolsAfterTheKnee(Seed),
          Sawtooth(Seed),      Steady(Seed)};
}
