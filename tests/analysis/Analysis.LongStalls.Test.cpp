// Stalls over a second: which writes count, the longest, and how often they came.
#include "analysis/Analysis.LongStalls.h"

#include <gtest/gtest.h>

#include <vector>

#include "Curve.Maker.h"

namespace {

TEST(LongStalls, CountedAgainstASecondAndTheMedianWrite) {
  // A slow stick: every write takes 1.6 s, and only the two of 5 s held it up.
  const std::vector<TWriteRecord> Slow =
      TCurve().Steady(20, 5).Stall(5.0).Steady(20, 5).Stall(5.0).Steady(20, 5);
  const TLongStalls SlowStalls = FindLongStalls(Slow);
  EXPECT_EQ(SlowStalls.Count, 2);
  EXPECT_EQ(SlowStalls.LongestSeconds, 5.0);
  EXPECT_FALSE(SlowStalls.EveryMiB);

  // A fast drive: a close's 22 s wait counts with the write before it; the stalls come 80,
  // 160 and 80 MiB apart, 80 in the median.
  std::vector<TWriteRecord> Fast = TCurve()
                                       .Steady(30, 400)
                                       .Stall(1.5)
                                       .Steady(9, 400)
                                       .Stall(2.0)
                                       .Steady(19, 400)
                                       .Stall(1.01)
                                       .Steady(30, 400);
  Fast[70].CloseSeconds = 22.0;
  const TLongStalls FastStalls = FindLongStalls(Fast);
  EXPECT_EQ(FastStalls.Count, 4);
  EXPECT_DOUBLE_EQ(FastStalls.LongestSeconds, 22.02);
  ASSERT_TRUE(FastStalls.EveryMiB);
  EXPECT_EQ(*FastStalls.EveryMiB, 80.0);

  // A write of exactly a second is no stall; nothing at all has none.
  EXPECT_EQ(FindLongStalls(TCurve().Steady(20, 400).Stall(1.0).Writes()).Count, 0);
  EXPECT_EQ(FindLongStalls({}), TLongStalls{});
}

}  // namespace
