// A cache's recovery: whether a pass's writes show its cache used up (asked as they come in),
// and what came back fast after the pass rested.
#include "analysis/Analysis.Recovery.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Curve.Maker.h"
#include "analysis/Analysis.Pass.h"

namespace {

constexpr double Fast = 1000.0;
constexpr double Slow = 100.0;
constexpr double Noise = 0.1;

TEST(Recovery, CacheUsedUpOnlyOnceTheSlowerLevelHasLasted) {
  const struct {
    const char* Name;
    TCurve Curve;
    bool UsedUp;
  } Cases[] = {
      {"still in the cache", TCurve(1).Steady(64, Fast, Noise), false},
      {"just past the drop", TCurve(2).Steady(64, Fast, Noise).Steady(3, Slow, Noise), false},
      {"a lasting drop", TCurve(3).Steady(64, Fast, Noise).Steady(40, Slow, Noise), true},
      {"a small cache", TCurve(4).Steady(6, Fast, Noise).Steady(60, Slow, Noise), true},
      {"flat and noisy", TCurve(5).Steady(300, Slow, 0.35), false},
      {"too few writes", TCurve(6).Steady(4, Fast).Steady(6, Slow), false},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(CacheUsedUp(Case.Curve.Writes()), Case.UsedUp) << Case.Name;
  }
}

TEST(Recovery, MeasuresTheFastStretchAfterTheRest) {
  // 512 MiB of cache, used up; after the rest before write 104, what came back.
  const auto Pass = [](TCurve Curve, int RecoveredWrites, int SlowWrites) {
    Curve.Steady(64, Fast, Noise).Steady(40, Slow, Noise);
    Curve.Steady(RecoveredWrites, Fast, Noise).Steady(SlowWrites, Slow, Noise);
    return Curve;
  };
  const struct {
    const char* Name;
    TCurve Curve;
    std::optional<double> MiB;
    bool AtLeast;
  } Cases[] = {
      {"a part came back", Pass(TCurve(7), 32, 60), 256.0, false},
      {"a small part", Pass(TCurve(8), 5, 60), 40.0, false},
      {"nothing", Pass(TCurve(9), 0, 60), 0.0, false},
      {"the pass ended still fast", Pass(TCurve(10), 40, 0), 320.0, true},
      {"too little followed", Pass(TCurve(11), 0, 5), std::nullopt, false},
  };
  for (const auto& Case : Cases) {
    const TCacheRecovery Recovery = FindRecovery(Case.Curve.Writes(), {104, 30.0});
    EXPECT_EQ(Recovery.RestSeconds, 30.0) << Case.Name;
    ASSERT_EQ(Recovery.RecoveredMiB.has_value(), Case.MiB.has_value()) << Case.Name;
    if (Case.MiB) {
      EXPECT_NEAR(*Recovery.RecoveredMiB, *Case.MiB, *Case.MiB * 0.1) << Case.Name;
      EXPECT_EQ(Recovery.AtLeast, Case.AtLeast) << Case.Name;
      if (*Case.MiB > 0) {
        EXPECT_NEAR(Recovery.Speed, Fast, Fast * 0.1) << Case.Name;
      } else {
        EXPECT_EQ(Recovery.Speed, 0.0) << Case.Name;
      }
    }
  }
}

// The rest is no write's time: the figures of the writes stay as they were, and only the
// second-by-second timeline shows it, as seconds of no MiB.
TEST(Recovery, TheRestStandsInTheTimelineOnly) {
  // 100 MiB/s: 0.08 s a write; 50 writes take 4 s, the rest of 3 s comes after 2 s.
  const TCurve Curve = TCurve().Steady(50, 100.0);
  const TPassAnalysis Without = AnalysePass(Curve.Writes());
  const TPassAnalysis With = AnalysePass(Curve.Writes(), false, TRestPoint{25, 3.0});
  ASSERT_TRUE(With.Figures && With.Recovery);
  EXPECT_EQ(With.Throughput, Without.Throughput);
  EXPECT_EQ(With.WriteSeconds, Without.WriteSeconds);
  EXPECT_EQ(With.Figures->Phases, Without.Figures->Phases);
  EXPECT_EQ(With.Figures->Timeline.PerPercent, Without.Figures->Timeline.PerPercent);
  const std::vector<double>& PerSecond = With.Figures->Timeline.PerSecond;
  ASSERT_EQ(PerSecond.size(), 7u);
  const double Expected[] = {100, 100, 0, 0, 0, 100, 100};
  for (std::size_t Second = 0; Second < PerSecond.size(); ++Second) {
    EXPECT_NEAR(PerSecond[Second], Expected[Second], 1e-6) << "second " << Second;
  }
  // A rest outside the writes is none.
  EXPECT_FALSE(AnalysePass(Curve.Writes(), false, TRestPoint{50, 3.0}).Recovery);
  EXPECT_FALSE(AnalysePass(Curve.Writes(), false, TRestPoint{0, 3.0}).Recovery);
}

}  // namespace
