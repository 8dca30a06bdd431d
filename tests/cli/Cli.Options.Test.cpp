#include "cli/Cli.Options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "text/Text.Catalogue.h"

namespace {

// The messages are read in English here; Korean is the default again after each test.
class CliOptions : public ::testing::Test {
 protected:
  void SetUp() override { SetTextLanguage("en"); }
  void TearDown() override { SetTextLanguage("ko"); }
};

TEST_F(CliOptions, DefaultsMakeTheSettingsWindowsDefaultRecord) {
  const TCliParseResult Result = ParseCliArguments({"/mnt/usb"});
  ASSERT_TRUE(Result.Ok()) << Result.Error;
  TSetting Expected;
  Expected.IsSet = true;
  Expected.DrivePath = "/mnt/usb/";
  Expected.NeedDelete = true;
  EXPECT_EQ(Result.Options.Setting, Expected);
  EXPECT_EQ(Result.Command, TCliCommand::Fill);
  EXPECT_FALSE(Result.Options.Quiet);
  EXPECT_FALSE(Result.Options.AllowSystemDrive);
}

TEST_F(CliOptions, EveryOptionReachesTheSetting) {
  const TCliParseResult Result = ParseCliArguments({"-l", "500MiB", "--step=10", "-c", "-r", "-k",
                                                    "--log", "a.txt", "--detailed-log=b.txt", "-q",
                                                    "--allow-system-drive", "--verify", "/data/"});
  ASSERT_TRUE(Result.Ok()) << Result.Error;
  const TSetting& Setting = Result.Options.Setting;
  EXPECT_EQ(Setting.DrivePath, "/data/");
  EXPECT_EQ(Setting.ToLeft, 500);
  EXPECT_EQ(Setting.ToLeftUnit, TLeftUnit::LeaveByMiB);
  EXPECT_EQ(Setting.UnitSpeed, TUnitSpeed::TenPercent);
  EXPECT_TRUE(Setting.NeedCache);
  EXPECT_TRUE(Setting.InfiniteRepetition);
  EXPECT_FALSE(Setting.NeedDelete);
  EXPECT_TRUE(Setting.NeedVerify);
  EXPECT_FALSE(Setting.SameBlocks);
  EXPECT_EQ(Setting.RecordPath, "a.txt");
  EXPECT_EQ(Setting.DetailedRecordPath, "b.txt");
  EXPECT_TRUE(Result.Options.Quiet);
  EXPECT_TRUE(Result.Options.AllowSystemDrive);
}

// Unique sectors are sent unless the same blocks are asked for.
TEST_F(CliOptions, SameBlocksOnlyWhenAsked) {
  EXPECT_FALSE(ParseCliArguments({"/a"}).Options.Setting.SameBlocks);
  const TCliParseResult Same = ParseCliArguments({"--same-blocks", "-c", "/a"});
  ASSERT_TRUE(Same.Ok()) << Same.Error;
  EXPECT_TRUE(Same.Options.Setting.SameBlocks);
}

TEST_F(CliOptions, ShortFlagsCombineAndARepeatedOptionTakesItsLastValue) {
  const TCliParseResult Result = ParseCliArguments({"-ck", "-l", "1GiB", "--leave=2GiB", "/x"});
  ASSERT_TRUE(Result.Ok()) << Result.Error;
  EXPECT_TRUE(Result.Options.Setting.NeedCache);
  EXPECT_FALSE(Result.Options.Setting.NeedDelete);
  EXPECT_EQ(Result.Options.Setting.ToLeft, 2);
}

TEST_F(CliOptions, LeaveAmountsAndTheirRange) {
  struct TCase {
    const char* Text;
    std::int64_t ToLeft;
    TLeftUnit Unit;
  };
  const TCase Good[] = {
      {"10GiB", 10, TLeftUnit::LeaveByGiB},
      {"10gib", 10, TLeftUnit::LeaveByGiB},
      {"0MiB", 0, TLeftUnit::LeaveByMiB},
      {"5%", 5, TLeftUnit::LeaveByPercent},
      {"100%", 100, TLeftUnit::LeaveByPercent},
      {"2147483647MiB", 2147483647, TLeftUnit::LeaveByMiB},
      {"+7MiB", 7, TLeftUnit::LeaveByMiB},
      {"-0GiB", 0, TLeftUnit::LeaveByGiB},
      // A decimal amount becomes whole MiB, rounded down.
      {"1.5GiB", 1536, TLeftUnit::LeaveByMiB},
      {"0.0009765625GiB", 1, TLeftUnit::LeaveByMiB},  // exactly 1 MiB: no floating-point loss
      {"0.0009765624GiB", 0, TLeftUnit::LeaveByMiB},
      {"2.999MiB", 2, TLeftUnit::LeaveByMiB},
      {"10.0GiB", 10240, TLeftUnit::LeaveByMiB},
      {"2097151.999GiB", 2147483646, TLeftUnit::LeaveByMiB},
  };
  for (const auto& Case : Good) {
    const TCliParseResult Result = ParseCliArguments({"-l", Case.Text, "/x"});
    ASSERT_TRUE(Result.Ok()) << Case.Text << ": " << Result.Error;
    EXPECT_EQ(Result.Options.Setting.ToLeft, Case.ToLeft) << Case.Text;
    EXPECT_EQ(Result.Options.Setting.ToLeftUnit, Case.Unit) << Case.Text;
  }
  struct TBad {
    const char* Text;
    const char* Says;
  };
  const TBad Bad[] = {
      {"10GB", "unknown unit"},
      {"10", "needs a unit"},
      {"GiB", "needs a number"},
      {".5GiB", "needs a number"},
      {"1.GiB", "unknown unit \".GiB\""},
      {"1,5GiB", "unknown unit"},
      {"5.5%", "must be a whole number"},
      {"2097152GiB.5", "unknown unit"},
      {"2097152.0GiB", "out of range"},
      {"-2097152.001GiB", "negative"},
      {"2147483648MiB", "out of range"},
      {"-2147483649GiB", "negative"},
      {"101%", "out of range"},
      {"99999999999999999999GiB", "out of range"},
      // More than the free space: the fill would end in a full volume.
      {"-100MiB", "cannot be negative"},
      {"-5MiB", "cannot be negative"},
      {"-1%", "cannot be negative"},
      {"-0.5MiB", "cannot be negative"},
      {"-1.5GiB", "cannot be negative"},
      {"-2147483648GiB", "cannot be negative"},
  };
  for (const auto& Case : Bad) {
    const TCliParseResult Result = ParseCliArguments({"--leave", Case.Text, "/x"});
    EXPECT_FALSE(Result.Ok()) << Case.Text;
    EXPECT_NE(Result.Error.find(Case.Says), std::string::npos) << Case.Text << ": " << Result.Error;
  }
}

TEST_F(CliOptions, BadArgumentsSayWhatIsWrong) {
  struct TCase {
    std::vector<std::string> Arguments;
    const char* Says;
  };
  const TCase Cases[] = {
      {{}, "no FOLDER"},
      // Several folders: each drive needs files of its own, and one metrics file holds them all.
      {{"--json", "r.json", "/a", "/b"}, "--json: with several FOLDERs each drive needs a file"},
      {{"--plot", "c.svg", "/a", "/b"}, "--plot: with several FOLDERs"},
      {{"--log", "{label}.txt", "--csv", "w.csv", "/a", "/b"}, "--csv: with several FOLDERs"},
      {{"--metrics", "{label}.prom", "/a", "/b"}, "--metrics: one file holds the figures"},
      {{"--label", "x", "/a", "/b"}, "--label: 1 given for 2 FOLDERs"},
      {{"--label", "a/b", "/a"}, "--label: \"a/b\" cannot name a drive"},
      {{"--label", "", "/a"}, "cannot name a drive"},
      {{"/a", " "}, "is empty or blank"},
      {{"--frobnicate", "/a"}, "unknown option --frobnicate"},
      {{"/a", "-l"}, "--leave needs a value"},
      {{"/a", "--detailed-log"}, "--detailed-log needs a value"},
      {{"-s", "5", "/a"}, "--step must be 0.1, 1 or 10"},
      {{"--cache=yes", "/a"}, "--cache takes no value"},
      {{"--verify=no", "/a"}, "--verify takes no value"},
      {{"--log=", "/a"}, "--log needs a file name"},
      {{"--detailed-log", "", "/a"}, "--detailed-log needs a file name"},
      // An unset shell variable: never the current folder or "/".
      {{""}, "FOLDER \"\" is empty or blank"},
      {{"-c", " \t"}, "is empty or blank"},
      {{"--", ""}, "is empty or blank"},
  };
  for (const auto& Case : Cases) {
    const TCliParseResult Result = ParseCliArguments(Case.Arguments);
    EXPECT_FALSE(Result.Ok()) << Case.Says;
    EXPECT_NE(Result.Error.find(Case.Says), std::string::npos) << Result.Error;
  }
}

// Rests: whole seconds up to a day, each only where it can happen.
TEST_F(CliOptions, RestsTakeWholeSecondsWhereTheyCanHappen) {
  const TCliParseResult Both =
      ParseCliArguments({"-r", "--rest", "30", "--probe-recovery=86400", "/a"});
  ASSERT_TRUE(Both.Ok()) << Both.Error;
  EXPECT_EQ(Both.Options.Setting.RestSeconds, 30);
  EXPECT_EQ(Both.Options.Setting.ProbeRecoverySeconds, 86400);
  const TCliParseResult None = ParseCliArguments({"--rest", "0", "-c", "/a"});
  ASSERT_TRUE(None.Ok()) << None.Error;
  EXPECT_EQ(None.Options.Setting.RestSeconds, 0);
  EXPECT_EQ(None.Options.Setting.ProbeRecoverySeconds, 0);
  const struct {
    std::vector<std::string> Arguments;
    const char* Says;
  } Cases[] = {
      {{"-r", "--rest", "-5", "/a"}, "--rest must be whole seconds from 0 to 86400: \"-5\""},
      {{"-r", "--rest", "ten", "/a"}, "--rest must be whole seconds from 0 to 86400: \"ten\""},
      {{"-r", "--rest", "1.5", "/a"}, "--rest must be whole seconds"},
      {{"-r", "--rest", "86401", "/a"}, "--rest must be whole seconds"},
      {{"-r", "--rest", "99999999999999999999", "/a"}, "--rest must be whole seconds"},
      {{"-r", "--rest=", "/a"}, "--rest must be whole seconds from 0 to 86400: \"\""},
      {{"--probe-recovery", "-1", "/a"}, "--probe-recovery must be whole seconds"},
      {{"--probe-recovery", "1e3", "/a"}, "--probe-recovery must be whole seconds"},
      {{"--rest", "30", "/a"}, "--rest waits between passes: it needs --repeat"},
      {{"-c", "--probe-recovery", "30", "/a"}, "--probe-recovery measures the drive's own cache"},
      {{"--same-blocks", "--verify", "/a"}, "--verify needs each sector's stamp of its place"},
  };
  for (const auto& Case : Cases) {
    const TCliParseResult Result = ParseCliArguments(Case.Arguments);
    EXPECT_FALSE(Result.Ok()) << Case.Says;
    EXPECT_NE(Result.Error.find(Case.Says), std::string::npos) << Result.Error;
  }
}

// The chart's horizontal axis, for a run's --plot and for compare's: data written unless asked.
TEST_F(CliOptions, TheChartsAxisIsDataWrittenUnlessLeftIsAsked) {
  const struct {
    std::vector<std::string> Arguments;
    TChartXAxis Axis;
  } Cases[] = {
      {{"/a"}, TChartXAxis::Written},
      {{"--x-axis", "left", "--plot", "c.png", "/a"}, TChartXAxis::Left},
      {{"--x-axis=WRITTEN", "--plot", "c.svg", "/a"}, TChartXAxis::Written},
      {{"compare", "a.json"}, TChartXAxis::Written},
      {{"compare", "a.json", "--x-axis", "left"}, TChartXAxis::Left},
  };
  for (const auto& Case : Cases) {
    const TCliParseResult Result = ParseCliArguments(Case.Arguments);
    ASSERT_TRUE(Result.Ok()) << Result.Error;
    EXPECT_EQ(Result.Options.PlotXAxis, Case.Axis) << Case.Arguments[0];
  }
  for (const std::vector<std::string>& Bad :
       {std::vector<std::string>{"--x-axis", "up", "/a"},
        std::vector<std::string>{"compare", "a.json", "--x-axis", "time"}}) {
    const TCliParseResult Result = ParseCliArguments(Bad);
    EXPECT_FALSE(Result.Ok());
    EXPECT_NE(Result.Error.find("--x-axis"), std::string::npos) << Result.Error;
  }
  const TCliParseResult Both =
      ParseCliArguments({"--plot", "c.png", "--log-scale", "--timeline", "/a"});
  ASSERT_TRUE(Both.Ok()) << Both.Error;
  EXPECT_TRUE(Both.Options.PlotLogY);
  EXPECT_TRUE(Both.Options.PlotTimeline);
  EXPECT_FALSE(ParseCliArguments({"--plot", "c.png", "/a"}).Options.PlotLogY);
  // Without --plot a choice of the chart would change nothing: said, not ignored.
  for (const char* Choice : {"--log-scale", "--timeline"}) {
    const TCliParseResult Alone = ParseCliArguments({Choice, "/a"});
    EXPECT_NE(Alone.Error.find(std::string(Choice) + " shapes the chart that --plot draws"),
              std::string::npos)
        << Alone.Error;
  }
  EXPECT_FALSE(ParseCliArguments({"--x-axis", "left", "/a"}).Ok());
}

TEST_F(CliOptions, HelpAndVersionNeedNoFolder) {
  EXPECT_EQ(ParseCliArguments({"-h"}).Command, TCliCommand::ShowHelp);
  EXPECT_EQ(ParseCliArguments({"--version"}).Command, TCliCommand::ShowVersion);
  EXPECT_TRUE(ParseCliArguments({"--version"}).Ok());
}

TEST_F(CliOptions, HelpNamesEveryOptionWithItsShortForm) {
  const std::string Help = ParseCliArguments({"--help"}).HelpText;
  EXPECT_EQ(Help, CliUsage());
  EXPECT_EQ(Help.rfind("Usage: varnell-cli [options] FOLDER...\n", 0), 0u) << Help;
  for (const char* Name :
       {"  -l, --leave AMOUNT", "  -s, --step STEP", "  -c, --cache", "  -r, --repeat",
        "  -k, --keep", "      --log FILE", "      --detailed-log FILE",
        "      --allow-system-drive", "  -q, --quiet", "  -h, --help", "      --version",
        "      --verify", "      --same-blocks", "      --rest SECONDS",
        "      --probe-recovery SECONDS", "1.5GiB leaves 1536 MiB", "Exit codes: 0",
        "; 3 --verify"}) {
    EXPECT_NE(Help.find(Name), std::string::npos) << Name;
  }
  // Every line fits an 80-column terminal.
  std::size_t Start = 0;
  for (std::size_t End; (End = Help.find('\n', Start)) != std::string::npos; Start = End + 1) {
    EXPECT_LE(End - Start, 80u) << Help.substr(Start, End - Start);
  }
}

TEST_F(CliOptions, SeveralFoldersKeepTheirOrderAndTheirLabels) {
  const TCliParseResult Result =
      ParseCliArguments({"--label", "b1", "--json", "r/{label}.json", "/m/one", "--label", "b2",
                         "/m/two/", "--metrics", "all.prom"});
  ASSERT_TRUE(Result.Ok()) << Result.Error;
  EXPECT_EQ(Result.Options.Folders, (std::vector<std::string>{"/m/one/", "/m/two/"}));
  EXPECT_EQ(Result.Options.Labels, (std::vector<std::string>{"b1", "b2"}));
  EXPECT_EQ(Result.Options.Setting.DrivePath, "/m/one/");
}

TEST_F(CliOptions, DoubleDashEndsOptions) {
  const TCliParseResult Result = ParseCliArguments({"--", "-odd-folder"});
  ASSERT_TRUE(Result.Ok()) << Result.Error;
  EXPECT_EQ(Result.Options.Setting.DrivePath, "-odd-folder/");
}

// The same refusals in Korean, the run's language unless another is chosen: the program's own
// messages and CLI11's, which reach the user through the program's words.
TEST(CliOptionsInKorean, RefusalsAreInTheTextLanguage) {
  ASSERT_EQ(TextLanguage(), "ko");
  const struct {
    std::vector<std::string> Arguments;
    const char* Says;
  } Cases[] = {
      {{"--leave", "10GB", "/a"}, "--leave의 단위 \"GB\"를 알 수 없습니다"},
      {{"--leave", "101%", "/a"}, "--leave의 양이 범위를 벗어났습니다: 101% (최대 100%)"},
      {{"--frobnicate", "/a"}, "알 수 없는 옵션 --frobnicate"},
      {{"/a", "-l"}, "--leave에 값이 필요합니다"},
      {{"--cache=yes", "/a"}, "--cache: 값을 받지 않는 옵션입니다"},
      {{"--x-axis", "up", "--plot", "c.png", "/a"},
       "--x-axis: written 또는 left여야 합니다: \"up\""},
      {{"--label", "x", "/a", "/b"}, "--label: FOLDER 2개에 1개를 주었습니다"},
      {{"--plot", "c.jpg", "/a"}, "--plot: 그림 파일의 이름은 .svg나 .png로 끝나야 합니다"},
      {{}, "FOLDER가 주어지지 않았습니다"},
  };
  for (const auto& Case : Cases) {
    const TCliParseResult Result = ParseCliArguments(Case.Arguments);
    EXPECT_FALSE(Result.Ok()) << Case.Says;
    EXPECT_NE(Result.Error.find(Case.Says), std::string::npos) << Result.Error;
  }
}

// The variable set for one test, as it was after it.
class TVariableScope {
 public:
  TVariableScope(const char* Name, const char* Value) : FName(Name) {
    if (const char* Old = std::getenv(Name)) {
      FOld = Old;
    }
    Set(Name, Value);
  }
  ~TVariableScope() {
    if (FOld) {
      Set(FName, FOld->c_str());
    } else {
      Unset(FName);
    }
  }
  TVariableScope(const TVariableScope&) = delete;
  TVariableScope& operator=(const TVariableScope&) = delete;

 private:
#ifdef _WIN32
  static void Set(const char* Name, const char* Value) {
    _putenv_s(Name, Value);
  }
  static void Unset(const char* Name) {
    _putenv_s(Name, "");
  }  // "" removes it there
#else
  static void Set(const char* Name, const char* Value) {
    setenv(Name, Value, 1);
  }
  static void Unset(const char* Name) {
    unsetenv(Name);
  }
#endif
  const char* FName;
  std::optional<std::string> FOld;
};

// Before parsing, the language is what the run will have: the last --lang before "--" that
// names a known language, else the variable's (or the locale's), else Korean.
TEST(CliOptionsLanguage, IsFoundBeforeTheArgumentsAreParsed) {
  const TVariableScope Variable("VARNELL_LANG", "ko");
  const struct {
    std::vector<std::string> Arguments;
    const char* Language;
  } Cases[] = {
      {{"/a"}, "ko"},
      {{"--lang", "en", "--bogus"}, "en"},
      {{"--bogus", "--lang=en"}, "en"},
      {{"--lang=en", "--lang", "ko"}, "ko"},
      {{"--lang", "de"}, "ko"},
      {{"--lang"}, "ko"},
      {{"--", "--lang=en"}, "ko"},
      {{"compare", "a.json", "--lang", "en"}, "en"},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(CliLanguageBeforeParsing(Case.Arguments), Case.Language) << Case.Arguments.back();
  }
  const TVariableScope English("VARNELL_LANG", "en");
  EXPECT_EQ(CliLanguageBeforeParsing({"--lang", "de", "/a"}), "en");
  EXPECT_EQ(CliLanguageBeforeParsing({"/a"}), "en");
}

}  // namespace
