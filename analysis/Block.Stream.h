#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/Analysis.Write.h"
#include "analysis/Speed.Sum.h"

// How finely the speed log steps through the disk's free share.
enum class TStepUnit : std::uint8_t {
  TenthPercent,
  OnePercent,
  TenPercent,
};

// The disk as a pass sees it: its size, what was filled before the pass, and the log's unit.
// Where a block lies is the share of the disk still free once the pass has written (or read
// back) HostInMiB.
struct TDiskLayout {
  std::int64_t DiskSizeInMiB = 0;  // 64 bits: a disk of 2^31 MiB or more must not wrap
  std::int64_t FilledBeforeInMiB = 0;
  TStepUnit Unit = TStepUnit::TenthPercent;

  std::int64_t RemainInMiB(std::int32_t HostInMiB) const;
  // 0 for a disk of size 0 rather than a division by zero.
  double RemainShare(std::int32_t HostInMiB) const;
  // The remaining share in percent, rounded to the log's unit (0.1 % or 1 %; 1 % for 10 %).
  double RemainPercentByUnit(std::int32_t HostInMiB) const;
};

// One stream of timed blocks of a pass, its writes or its reads back: where each block lies on
// the disk and on the chart, the bar's percentage, when the speed log takes a step, and the
// speed figures (max, min, mean, half-average, slow share) that the summary, the verification
// report and the result file print; each figure is computed here and nowhere else.
// Called by the worker; only HalfOfAverage and Count may be read from another thread meanwhile.
class TBlockStream {
 public:
  struct TBlock {
    std::int32_t ProgressPercent = 0;  // of what the pass means to write or read, for the bar
    double RemainShare = 0;            // of the disk still free at the block
    double ChartX = 0;                 // RemainShare in percent, to two decimals
    double StepPercent = 0;            // RemainShare in percent in the log's unit
    bool IsStep = false;               // the speed log takes a step at this block
  };
  struct TFigures {
    std::int32_t Max = 0;
    std::int32_t Min = 0;   // 0 without blocks
    std::int64_t Mean = 0;  // truncated
  };

  // A new pass: no blocks. FirstStep is where the log stands before the first block: a value
  // the first block must move away from, or none when the first block is always a step.
  void Start(const TDiskLayout& Layout, std::optional<double> FirstStep);
  // Counts a block that ends HostInMiB into the pass of NeedInMiB, at SpeedInMiB.
  TBlock Add(std::int32_t HostInMiB, std::int32_t NeedInMiB, std::int32_t SpeedInMiB);

  const TDiskLayout& Layout() const { return FLayout; }
  TFigures Figures() const;
  std::int32_t Count() const { return FSum.Read().Count; }
  // The mean truncated, halved and truncated again; 0 without blocks. Any thread.
  std::int32_t HalfOfAverage() const { return TSpeedSum::HalfOfAverage(FSum.Read()); }
  // The share of Blocks slower than the half-average, in percent of the blocks counted here.
  double SlowPercent(const std::vector<TWriteRecord>& Blocks) const;

 private:
  TDiskLayout FLayout;
  std::optional<double> FLastStep;
  std::int32_t FMax = 0;
  std::int32_t FMin = 0;  // 0: no minimum taken yet
  TSpeedSum FSum;         // read by the GUI thread too
};
