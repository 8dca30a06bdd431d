// The analysis on whole-drive fills shaped like today's drives, read as a reviewer reads the
// chart: the cache within 10 % or one write, speeds within 10 to 15 %, a heat throttle's onset
// within 10 %, the longest stall exact, and no more phases than the drive has levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Drive.Shapes.h"
#include "analysis/Analysis.Pass.h"

namespace {

void ExpectNear(double Actual, double Expected, double Share, const char* What) {
  EXPECT_NEAR(Actual, Expected, Share * Expected) << What;
}

void ExpectShape(const TDriveShape& Shape) {
  const TPassAnalysis Analysis = AnalysePass(Shape.Writes);
  ASSERT_FALSE(Analysis.TooShort());
  const TPassFigures& Figures = *Analysis.Figures;
  std::string Phases;
  for (const TPhase& Phase : Figures.Phases) {
    Phases += " [" + std::to_string(Phase.FromMiB) + ", " + std::to_string(Phase.ToMiB) + ") " +
              std::to_string(static_cast<int>(Phase.Speed));
  }
  SCOPED_TRACE("phases:" + Phases);

  if (Shape.CacheMiB) {
    ASSERT_TRUE(Figures.Cache);
    EXPECT_NEAR(static_cast<double>(Figures.Cache->SizeInMiB), *Shape.CacheMiB,
                std::max(0.1 * *Shape.CacheMiB, 8.0));
    ExpectNear(Figures.Cache->InCacheSpeed, Shape.InCacheSpeed, 0.1, "in the cache");
    ExpectNear(Figures.Cache->PostCacheSpeed, Shape.PostCacheSpeed, Shape.PostCacheTolerance,
               "after the cache");
  } else {
    EXPECT_FALSE(Figures.Cache);
  }
  ExpectNear(Figures.LastSpeed, Shape.LastSpeed, Shape.LastTolerance, "last");

  if (Shape.SlowStartMiB) {
    ASSERT_TRUE(Figures.SlowStart);
    EXPECT_NEAR(static_cast<double>(Figures.SlowStart->ToMiB), *Shape.SlowStartMiB,
                0.1 * *Shape.SlowStartMiB);
  } else {
    EXPECT_FALSE(Figures.SlowStart);
  }

  const std::optional<std::int64_t> Throttle =
      Figures.Heat ? Figures.Heat->ThrottleAtMiB : std::nullopt;
  if (Shape.ThrottleAtMiB) {
    ASSERT_TRUE(Throttle);
    EXPECT_NEAR(static_cast<double>(*Throttle), *Shape.ThrottleAtMiB, 0.1 * *Shape.ThrottleAtMiB);
  } else {
    EXPECT_FALSE(Throttle);
  }

  if (Shape.StallCount) {
    EXPECT_EQ(Figures.LongStalls.Count, *Shape.StallCount);
    EXPECT_EQ(Figures.LongStalls.LongestSeconds, *Shape.LongestStall);
  }
  if (Shape.StallEveryMiB) {
    ASSERT_TRUE(Figures.LongStalls.EveryMiB);
    ExpectNear(*Figures.LongStalls.EveryMiB, *Shape.StallEveryMiB, 0.15, "stalls every");
  }

  if (Shape.BurstPeriodMiB) {
    ASSERT_TRUE(Figures.Bursts);
    ExpectNear(Figures.Bursts->PeriodMiB, *Shape.BurstPeriodMiB, 0.1, "burst period");
    ExpectNear(Figures.Bursts->BurstMiB, *Shape.BurstMiB, 0.1, "burst size");
  } else {
    EXPECT_FALSE(Figures.Bursts);
  }

  if (Shape.MaxPhases > 0) {
    EXPECT_LE(Figures.Phases.size(), static_cast<std::size_t>(Shape.MaxPhases));
  }
}

TEST(DriveShapes, EachShapeReadsAsAReviewerReadsIt) {
  for (std::uint32_t Seed = 1; Seed <= 5; ++Seed) {
    for (const TDriveShape& Shape : DriveShapes(Seed)) {
      SCOPED_TRACE(Shape.Name + ", seed " + std::to_string(Seed));
      ExpectShape(Shape);
    }
  }
}

}  // namespace
