// One stream of timed blocks: where each lies, when the speed log steps, and the figures.
#include "analysis/Block.Stream.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// 1000 MiB, 200 of them filled before the pass: the first 8 MiB leave 79.2 % free.
TDiskLayout Disk(TStepUnit Unit) {
  return {1000, 200, Unit};
}

TEST(BlockStream, PlacesEachBlockOnTheDiskAndTheBar) {
  TBlockStream Stream;
  Stream.Start(Disk(TStepUnit::TenthPercent), 0.0);
  const TBlockStream::TBlock First = Stream.Add(8, 400, 100);
  EXPECT_EQ(First.ProgressPercent, 2);
  EXPECT_DOUBLE_EQ(First.RemainShare, 0.792);
  EXPECT_DOUBLE_EQ(First.ChartX, 79.2);
  EXPECT_DOUBLE_EQ(First.StepPercent, 79.2);
  EXPECT_EQ(Stream.Add(10, 400, 100).ProgressPercent, 2);  // 2.5 rounds half to even
  EXPECT_EQ(Stream.Add(14, 0, 100).ProgressPercent, 100);  // no target: a full bar
  EXPECT_DOUBLE_EQ(Stream.Add(7, 400, 100).StepPercent, 79.3);

  TBlockStream NoDisk;
  NoDisk.Start({0, 0, TStepUnit::OnePercent}, 0.0);
  EXPECT_EQ(NoDisk.Add(8, 8, 1).RemainShare, 0.0);
}

// The writes' log starts at 0 and steps once the free share moves away from it; the reads' has
// no step before the first read, so their first read always steps.
TEST(BlockStream, StepsOfTheSpeedLogInEachUnit) {
  struct TCase {
    const char* What;
    TStepUnit Unit;
    std::optional<double> FirstStep;
    std::vector<std::int32_t> HostInMiB;
    std::vector<bool> Steps;
  };
  // On a 1000 MiB disk filled 200 MiB before: host 795 leaves 0.5 %, 800 leaves none.
  const TCase Cases[] = {
      {"tenth: every new tenth",
       TStepUnit::TenthPercent,
       0.0,
       {1, 1, 2, 800},
       {true, false, true, true}},
      {"one percent", TStepUnit::OnePercent, 0.0, {1, 5, 10, 12}, {true, false, true, false}},
      {"ten percent: ten away from the last step",
       TStepUnit::TenPercent,
       0.0,
       {1, 90, 100, 101},
       {true, false, true, false}},
      {"writes: a full disk is no step from 0",
       TStepUnit::TenPercent,
       0.0,
       {800, 795},
       {false, false}},
      {"reads: the first block steps, wherever",
       TStepUnit::TenPercent,
       std::nullopt,
       {800, 795, 700},
       {true, false, true}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    TBlockStream Stream;
    Stream.Start(Disk(Case.Unit), Case.FirstStep);
    for (std::size_t Index = 0; Index < Case.HostInMiB.size(); ++Index) {
      EXPECT_EQ(Stream.Add(Case.HostInMiB[Index], 800, 50).IsStep, Case.Steps[Index]) << Index;
    }
  }
}

TEST(BlockStream, FiguresAndSlowShareStartAfreshEachPass) {
  TBlockStream Stream;
  Stream.Start(Disk(TStepUnit::OnePercent), 0.0);
  EXPECT_EQ(Stream.Figures().Max, 0);
  EXPECT_EQ(Stream.Figures().Min, 0);
  EXPECT_EQ(Stream.Figures().Mean, 0);
  EXPECT_EQ(Stream.HalfOfAverage(), 0);
  EXPECT_EQ(Stream.SlowPercent({}), 0.0);

  std::vector<TWriteRecord> Blocks;
  for (const std::int32_t Speed : {400, 0, 401, 90}) {
    Stream.Add(static_cast<std::int32_t>(Blocks.size() + 1) * 8, 800, Speed);
    TWriteRecord Block;
    Block.SpeedInMiB = Speed;
    Blocks.push_back(Block);
  }
  // 0 means no minimum taken yet: after a stalled write (0 MiB/s) the next speed is the minimum.
  EXPECT_EQ(Stream.Figures().Max, 401);
  EXPECT_EQ(Stream.Figures().Min, 90);
  EXPECT_EQ(Stream.Figures().Mean, 222);  // 891 / 4, truncated
  EXPECT_EQ(Stream.HalfOfAverage(), 111);
  EXPECT_EQ(Stream.Count(), 4);
  EXPECT_DOUBLE_EQ(Stream.SlowPercent(Blocks), 50.0);  // 0 and 90 are below 111

  Stream.Start(Disk(TStepUnit::OnePercent), 0.0);
  EXPECT_EQ(Stream.Count(), 0);
  EXPECT_EQ(Stream.Figures().Max, 0);
  Stream.Add(8, 800, 7);
  EXPECT_EQ(Stream.Figures().Min, 7);
}

}  // namespace
