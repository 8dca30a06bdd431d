#include "analysis/Block.Stream.h"

#include <cmath>

#include "text/Number.Text.h"

std::int64_t TDiskLayout::RemainInMiB(std::int32_t HostInMiB) const {
  return DiskSizeInMiB - (HostInMiB + FilledBeforeInMiB);
}

double TDiskLayout::RemainShare(std::int32_t HostInMiB) const {
  if (DiskSizeInMiB == 0) {
    return 0.0;
  }
  return static_cast<double>(RemainInMiB(HostInMiB)) / static_cast<double>(DiskSizeInMiB);
}

double TDiskLayout::RemainPercentByUnit(std::int32_t HostInMiB) const {
  const double Share = RemainShare(HostInMiB);
  if (Unit == TStepUnit::OnePercent || Unit == TStepUnit::TenPercent) {
    return RoundHalfEven(Share * 100.0);
  }
  return RoundHalfEven(Share * 1000.0) / 10.0;
}

void TBlockStream::Start(const TDiskLayout& Layout, std::optional<double> FirstStep) {
  FLayout = Layout;
  FLastStep = FirstStep;
  FMax = 0;
  FMin = 0;
  FSum.Reset();
}

TBlockStream::TBlock TBlockStream::Add(std::int32_t HostInMiB, std::int32_t NeedInMiB,
                                       std::int32_t SpeedInMiB) {
  TBlock Block;
  // The worker never reports a pass without a target; should it, the bar shows it full
  // instead of converting an infinite quotient.
  Block.ProgressPercent =
      NeedInMiB > 0 ? static_cast<std::int32_t>(RoundHalfEven(
                          static_cast<double>(HostInMiB) / static_cast<double>(NeedInMiB) * 100.0))
                    : 100;
  Block.RemainShare = FLayout.RemainShare(HostInMiB);
  Block.ChartX = RoundHalfEven(Block.RemainShare * 10000.0) / 100.0;
  Block.StepPercent = FLayout.RemainPercentByUnit(HostInMiB);
  if (!FLastStep) {
    Block.IsStep = true;
  } else if (FLayout.Unit == TStepUnit::TenPercent) {
    Block.IsStep = std::fabs(*FLastStep - Block.StepPercent) >= 10.0;
  } else {
    Block.IsStep = Block.StepPercent != *FLastStep;
  }
  if (Block.IsStep) {
    FLastStep = Block.StepPercent;
  }
  if (SpeedInMiB > FMax) {
    FMax = SpeedInMiB;
  }
  if (SpeedInMiB < FMin || FMin == 0) {
    FMin = SpeedInMiB;
  }
  FSum.Add(SpeedInMiB);
  return Block;
}

TBlockStream::TFigures TBlockStream::Figures() const {
  const TSpeedSum::TSnapshot Sum = FSum.Read();
  TFigures Figures;
  Figures.Max = FMax;
  Figures.Min = FMin;
  Figures.Mean = Sum.Count == 0
                     ? 0
                     : static_cast<std::int64_t>(Sum.Sum / static_cast<std::uint64_t>(Sum.Count));
  return Figures;
}

double TBlockStream::SlowPercent(const std::vector<TWriteRecord>& Blocks) const {
  const std::int32_t Half = HalfOfAverage();
  // A sequential count: the list is a few hundred thousand entries at most, well under a
  // millisecond, and the pass has ended.
  std::int64_t Slow = 0;
  for (const TWriteRecord& Block : Blocks) {
    if (Block.SpeedInMiB < Half) {
      ++Slow;
    }
  }
  const std::int32_t Count = this->Count();
  if (Count == 0) {
    return 0.0;
  }
  return static_cast<double>(Slow) / static_cast<double>(Count) * 100.0;
}
