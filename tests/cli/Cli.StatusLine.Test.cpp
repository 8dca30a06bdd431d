#include "cli/Cli.StatusLine.h"

#include <gtest/gtest.h>

#include "text/Text.Catalogue.h"
#include "text/Text.Table.h"

namespace {

// The figures below in English; Korean, the default, again after each test.
class CliStatusLine : public testing::Test {
 protected:
  void SetUp() override { SetTextLanguage("en"); }
  void TearDown() override { SetTextLanguage("ko"); }
};

// 25 GiB of 100 written in 100 s at 512 MiB/s: another 300 s to go at that rate.
const TPassStatus Running{25 * 1024, 100 * 1024, 512, 100.0};

TEST_F(CliStatusLine, ShowsBarFiguresAndTimeLeft) {
  EXPECT_EQ(FormatStatusLine(Running, 200),
            "[#####---------------]  25%  25.00/100.00 GiB  512 MiB/s  00:01:40 elapsed  "
            "00:05:00 left");
}

TEST_F(CliStatusLine, TheReadBackSaysSoAndStillFits) {
  TPassStatus Reading = Running;
  Reading.Reading = true;
  EXPECT_EQ(FormatStatusLine(Reading, 200),
            "verify [#####---------------]  25%  25.00/100.00 GiB  512 MiB/s  00:01:40 elapsed  "
            "00:05:00 left");
  EXPECT_EQ(FormatStatusLine(Reading, 31), "verify 25%  00:05:00 left");
}

TEST_F(CliStatusLine, ANarrowTerminalKeepsThePercentageAndTheTimeLeft) {
  const struct {
    int Width;
    const char* Line;
  } Cases[] = {
      {89,
       "[#####---------------]  25%  25.00/100.00 GiB  512 MiB/s  00:01:40 elapsed  00:05:00 left"},
      {85, "[####------------]  25%  25.00/100.00 GiB  512 MiB/s  00:01:40 elapsed  00:05:00 left"},
      // 80 columns: the bar narrows, nothing goes.
      {79, "[##--------]  25%  25.00/100.00 GiB  512 MiB/s  00:01:40 elapsed  00:05:00 left"},
      {70, "[####---------------]  25%  25.00/100.00 GiB  512 MiB/s  00:05:00 left"},
      {59, "25%  25.00/100.00 GiB  512 MiB/s  00:05:00 left"},
      {45, "25%  512 MiB/s  00:05:00 left"},
      {24, "25%  00:05:00 left"},
      {10, "25%  00:05"},
  };
  for (const auto& Case : Cases) {
    const std::string Line = FormatStatusLine(Running, Case.Width);
    EXPECT_EQ(Line, Case.Line) << Case.Width;
    EXPECT_LE(static_cast<int>(Line.size()), Case.Width);
  }
}

TEST_F(CliStatusLine, NothingWrittenYetHasNoTimeLeftAndFitsTheWidth) {
  const std::string Line = FormatStatusLine({0, 8, 0, 0.0}, 200);
  EXPECT_EQ(Line, "[--------------------]   0%  0.00/0.01 GiB  0 MiB/s  00:00:00 elapsed");
  EXPECT_EQ(FormatStatusLine({4, 8, 100, 1.0}, 30), "50%  100 MiB/s  00:00:01 left");
}

// True when Text is well-formed UTF-8: no character cut short.
bool WholeCharacters(const std::string& Text) {
  for (std::size_t Index = 0; Index < Text.size();) {
    const auto Lead = static_cast<unsigned char>(Text[Index]);
    const std::size_t Length = Lead < 0x80 ? 1 : Lead >= 0xF0 ? 4 : Lead >= 0xE0 ? 3 : 2;
    if (Index + Length > Text.size()) {
      return false;
    }
    for (std::size_t Next = 1; Next < Length; ++Next) {
      if ((static_cast<unsigned char>(Text[Index + Next]) & 0xC0) != 0x80) {
        return false;
      }
    }
    Index += Length;
  }
  return true;
}

// In Korean, the default, the words are Korean and the width counts each Hangul as two columns:
// the line never runs past the terminal's edge, nor is a character cut in half.
TEST(CliStatusLineKorean, TheWordsAreTheRunsAndTheLineStillFits) {
  TPassStatus Reading = Running;
  Reading.Reading = true;
  EXPECT_EQ(FormatStatusLine(Reading, 200),
            "검증 [#####---------------]  25%  25.00/100.00 GiB  512 MiB/s  00:01:40 경과  "
            "00:05:00 남음");
  for (int Width = 5; Width <= 100; ++Width) {
    const std::string Line = FormatStatusLine(Reading, Width);
    EXPECT_LE(static_cast<int>(DisplayWidth(Line)), Width) << Line;
    EXPECT_TRUE(WholeCharacters(Line)) << Line;
  }
  EXPECT_EQ(FormatStatusLine(Running, 24), "25%  00:05:00 남음");
}

TEST_F(CliStatusLine, ClockCountsHoursPastADay) {
  EXPECT_EQ(FormatClock(90061.9), "25:01:01");
}

}  // namespace
