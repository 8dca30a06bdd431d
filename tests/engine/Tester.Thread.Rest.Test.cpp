// Rests, writing nothing: between the passes of a repeating run, and once a pass has used up the
// drive's cache. Slept in slices, each a chance to cancel, to pause and to tell the time left.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Tester.Thread.Fixture.h"
#include "engine/Tester.Thread.h"

namespace {

using Calls = std::vector<std::string>;

const Calls OneSecond = {"ApplyRest 750", "ApplyRest 500", "ApplyRest 250", "ApplyRest 0",
                         "EndRest"};

TEST_F(TesterThreadTest, RestsBetweenPassesOnceTheFilesAreGone) {
  MakeVolume(16 * MiB + MiB / 2);  // one 8 MiB write per pass
  Record->OnCall = [this](const std::string& Call) {
    if (Call == Progress(8, 8, 400) && Record->CallsStartingWith("ApplyProgress").size() == 2) {
      Worker->Terminate();
    }
  };
  TSetting Chosen = Setting(0);
  Chosen.InfiniteRepetition = true;
  Chosen.RestSeconds = 1;
  Run(Chosen);

  const std::int64_t Free = 16 * MiB + MiB / 2;
  Calls Expected{Header(1, Free, Free, 8), Progress(8, 8, 400),  "StartDeleting", "EndDeleting",
                 EndTest(45000.5, 8),      "StartRest between 1"};
  Expected.insert(Expected.end(), OneSecond.begin(), OneSecond.end());
  // No rest after the last pass: the cancel ends the run.
  Expected.insert(Expected.end(), {Header(2, Free, Free, 8), Progress(8, 8, 400),
                                   EndTest(45000.5, 16), "HideButtons"});
  EXPECT_EQ(Record->Calls(), Expected);
  EXPECT_EQ(Volume->StoppableSleeps(), (std::vector<std::uint32_t>(4, TTesterThread::RestSliceMs)));
}

// A cancel ends the rest at once; a pause holds its count until the pause ends.
TEST_F(TesterThreadTest, ARestEndsAtACancelAndWaitsOutAPause) {
  // The looks at the pause flag, apart from the deletions' short waits.
  const auto IdlePolls = [this] {
    const std::vector<std::uint32_t> Sleeps = Volume->Sleeps();
    return std::count(Sleeps.begin(), Sleeps.end(), TTesterThread::IdlePollMs);
  };
  for (const bool Cancel : {true, false}) {
    SCOPED_TRACE(Cancel ? "cancel" : "pause");
    Record = std::make_shared<TPresenterRecord>();
    MakeVolume(16 * MiB + MiB / 2);
    Volume->OnStoppableSleep = [this, Cancel](std::uint32_t, const std::stop_token&) {
      if (Volume->StoppableSleeps().size() == 1) {
        Cancel ? Worker->Terminate() : Worker->ToggleIdle();
      }
    };
    Volume->OnSleep = [this, &IdlePolls](std::uint32_t) {
      if (IdlePolls() == 3) {
        Worker->ToggleIdle();  // resumed after three looks
      }
    };
    Record->OnCall = [this](const std::string& Call) {
      if (Call == EndTest(45000.5, 16)) {
        Worker->Terminate();
      }
    };
    TSetting Chosen = Setting(0);
    Chosen.InfiniteRepetition = true;
    Chosen.RestSeconds = 1;
    Run(Chosen);

    const Calls All = Record->Calls();
    const auto Rest = std::find(All.begin(), All.end(), "StartRest between 1");
    ASSERT_NE(Rest, All.end());
    if (Cancel) {
      EXPECT_EQ(Calls(Rest + 1, All.end()), (Calls{"ApplyRest 750", "EndRest", "HideButtons"}));
      EXPECT_EQ(Volume->StoppableSleeps().size(), 1U);
    } else {
      Calls Expected{"ApplyRest 750", "StartIdle",   "EndIdle", "ApplyRest 500",
                     "ApplyRest 250", "ApplyRest 0", "EndRest"};
      EXPECT_EQ(Calls(Rest + 1, Rest + 1 + static_cast<std::ptrdiff_t>(Expected.size())), Expected);
      EXPECT_EQ(Volume->StoppableSleeps().size(), 4U);
      EXPECT_EQ(IdlePolls(), 3);
    }
    Thread.reset();
  }
}

// Once the presenter sees the cache used up, the pass rests once and writes on; through the
// system's cache it never does, nor when there is nothing left to write.
TEST_F(TesterThreadTest, APassRestsOnceWhenItsCacheIsUsedUp) {
  const struct {
    const char* Name;
    bool Buffered;
    int UsedUpFrom;  // the write count from which the presenter says so
    Calls Rests;
  } Cases[] = {
      {"unbuffered", false, 2, {"StartRest probe 1"}},
      {"buffered", true, 2, {}},
      {"at the last write", false, 4, {}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Record = std::make_shared<TPresenterRecord>();
    MakeVolume(40 * MiB + MiB / 2);  // four writes
    Record->UsedUp = [this, &Case] {
      return static_cast<int>(Record->CallsStartingWith("ApplyProgress").size()) >= Case.UsedUpFrom;
    };
    TSetting Chosen = Setting(0);
    Chosen.NeedCache = Case.Buffered;
    Chosen.ProbeRecoverySeconds = 1;
    Run(Chosen);

    EXPECT_EQ(Record->CallsStartingWith("StartRest"), Case.Rests);
    if (!Case.Rests.empty()) {
      const Calls All = Record->Calls();
      const auto Rest = std::find(All.begin(), All.end(), "StartRest probe 1");
      ASSERT_NE(Rest, All.end());
      EXPECT_EQ(*(Rest - 1), Progress(16, 32, 400));
      EXPECT_EQ(Calls(Rest + 1, Rest + 6), OneSecond);
      EXPECT_EQ(*(Rest + 6), Progress(24, 32, 400)) << "the pass writes on";
    }
    EXPECT_EQ(Record->CallsStartingWith("ApplyProgress").size(), 4U);
    Thread.reset();
  }
}

}  // namespace
