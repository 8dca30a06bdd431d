// The real program filling several small filesystems in one run: labelled lines, one table at
// the end, the worst exit code, one drive failing while the others finish, and a cancel.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

#include "Test.Lines.h"
#include "cli/Cli.FillTarget.h"
#include "cli/Cli.Process.h"
#include "engine/Scratch.Volume.h"
#include "simdrive/Sim.Drive.h"
#include "text/Text.Table.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> TestFiles(const fs::path& Folder) {
  std::vector<std::string> Names;
  for (const auto& Entry : fs::directory_iterator(Folder)) {
    if (Entry.path().filename().string().rfind("Randomfile", 0) == 0) {
      Names.push_back(Entry.path().filename().string());
    }
  }
  std::sort(Names.begin(), Names.end());
  return Names;
}

// The final table's first line, in the run's language (Korean here), where the table fits the
// width; narrower, it is a block a drive, which begins with the drive's label on a line alone.
const std::string TableStart = "\n드라이브  ";

// Cells of a line, set apart by two spaces or more (a cell may hold one, as "정상 종료" does).
std::vector<std::string> CellsOf(std::string Line) {
  if (!Line.empty() && Line.back() == '\r') {
    Line.pop_back();
  }
  std::vector<std::string> Cells;
  for (std::size_t Start = Line.find_first_not_of(' '); Start < Line.size();) {
    const std::size_t End = Line.find("  ", Start);
    Cells.push_back(Line.substr(Start, End - Start));
    Start = End == std::string::npos ? Line.size() : Line.find_first_not_of(' ', End);
  }
  return Cells;
}

// The row of the final table that begins with Label, as cells, in either form of the table.
std::vector<std::string> TableRow(const std::string& Output, const std::string& Label) {
  if (const std::size_t Table = Output.find(TableStart); Table != std::string::npos) {
    for (const std::string& Line : SplitLines(Output.substr(Table + 1))) {
      const std::vector<std::string> Row = CellsOf(Line);
      if (!Row.empty() && Row.front() == Label) {
        return Row;
      }
    }
    return {};
  }
  // The stacked form: after the label's own line, its lines of "title  value" pairs.
  std::vector<std::string> Row;
  for (std::string Line : SplitLines(Output)) {
    if (!Line.empty() && Line.back() == '\r') {
      Line.pop_back();
    }
    if (Row.empty()) {
      if (Line == Label) {
        Row.push_back(Label);
      }
      continue;
    }
    if (Line.rfind("  ", 0) != 0) {
      break;
    }
    const std::vector<std::string> Pairs = CellsOf(Line);
    for (std::size_t Index = 1; Index < Pairs.size(); Index += 2) {
      Row.push_back(Pairs[Index]);
    }
  }
  return Row;
}

// Where the final table begins, in either form: the report lines all come before it.
std::size_t TableBegins(const std::string& Output, const std::string& FirstLabel) {
  const std::size_t Wide = Output.find(TableStart);
  return Wide != std::string::npos ? Wide : Output.find("\n\n" + FirstLabel + "\n");
}

// How the drive of Label ended, as the final table says; empty when it has no row.
std::string EndOf(const std::string& Output, const std::string& Label) {
  const std::vector<std::string> Row = TableRow(Output, Label);
  return Row.empty() ? std::string() : Row.back();
}

// Three small tmpfs, two of them mounted on folders of one name ("disk") so that their labels
// must be made unique.
class CliDrivesRun : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* Name : {"one/disk", "two/disk", "three/spare"}) {
      const fs::path Folder = Root.Path() / Name;
      fs::create_directories(Folder);
      Volumes.push_back(std::make_unique<TMountedVolume>("-t tmpfs -o size=64m tmpfs", Folder));
      if (!Volumes.back()->Mounted()) {
        GTEST_SKIP() << "needs root to mount three small tmpfs";
      }
    }
  }
  std::vector<std::string> Folders() const {
    std::vector<std::string> Paths;
    for (const auto& Volume : Volumes) {
      Paths.push_back(Volume->Path().string());
    }
    return Paths;
  }
  // Leaves all but 39 MiB of each: four writes of 8 MiB.
  std::string LeaveForFourWrites() const {
    return std::to_string(FreeMiB(Volumes.front()->Path()) - 40) + "MiB";
  }

  TScratchFolder Capture;
  TScratchFolder Root;
  std::vector<std::unique_ptr<TMountedVolume>> Volumes;
};

TEST_F(CliDrivesRun, ThreeFilesystemsAreFilledInOneRunWithLabelledLinesAndOneTable) {
  std::vector<std::string> Arguments{
      "--leave", LeaveForFourWrites(), "--json", "results/{label}.json", "--log", "{label}.log"};
  fs::create_directory(Capture.Path() / "results");
  for (const std::string& Folder : Folders()) {
    Arguments.push_back(Folder);
  }
  const TProcessResult Run = RunCliProcess(Arguments, Capture.Path().string());
  ASSERT_EQ(Run.ExitCode, 0) << Run.Errors << Run.Output;
  const std::vector<std::string> Labels{"disk", "disk-2", "spare"};
  for (std::size_t Index = 0; Index < Labels.size(); ++Index) {
    const std::string& Label = Labels[Index];
    EXPECT_TRUE(TestFiles(Volumes[Index]->Path()).empty()) << Label;
    // Each drive's report, whole and in order, under its label; its log holds the same lines
    // without it.
    std::string Own;
    for (const std::string& Line : SplitLines(Run.Output)) {
      if (Line.rfind("[" + Label + "] ", 0) == 0) {
        Own += Line.substr(Label.size() + 3) + "\r\n";
      }
    }
    EXPECT_EQ(Own, ReadWholeFile((Capture.Path() / (Label + ".log")).string())) << Label;
    EXPECT_NE(Own.find("드라이브 : " + Volumes[Index]->DrivePath()), std::string::npos) << Own;
    EXPECT_TRUE(fs::exists(Capture.Path() / "results" / (Label + ".json"))) << Label;
    const std::vector<std::string> Row = TableRow(Run.Output, Label);
    ASSERT_EQ(Row.size(), 10u) << Run.Output;
    EXPECT_EQ(Row[1], "1");  // one pass
    EXPECT_EQ(Row.back(), "정상 종료");
  }
  // Every line before the table is a drive's: no line without its label.
  // Piped, the table fits the 80 columns that its reader is assumed to have.
  for (const std::string& Line : SplitLines(Run.Output.substr(TableBegins(Run.Output, "disk")))) {
    EXPECT_LE(DisplayWidth(Line), 80u) << Line;
  }
  const std::string Lines = Run.Output.substr(0, TableBegins(Run.Output, "disk"));
  for (const std::string& Line : SplitLines(Lines)) {
    EXPECT_TRUE(std::regex_search(Line, std::regex(R"(^\[(disk|disk-2|spare)\] )"))) << Line;
  }
}

// On a terminal (a pseudo-terminal 100 columns wide): the status area below the report lines
// holds a line per drive with its label, each fitted to the width; the report lines still
// carry theirs. (Its redrawing in place is the screen's own test: on a tmpfs the report lines
// come too fast for the area to stand a quarter of a second.)
TEST_F(CliDrivesRun, OnATerminalEachDriveHasAStatusLine) {
  const int Master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(Master, 0);
  ASSERT_EQ(grantpt(Master), 0);
  ASSERT_EQ(unlockpt(Master), 0);
  const std::string Slave = ptsname(Master);
  const winsize Size{24, 100, 0, 0};
  std::vector<std::string> Arguments{"--repeat", "--leave", LeaveForFourWrites()};
  for (const std::string& Folder : Folders()) {
    Arguments.push_back(Folder);
  }
  std::string Screen;
  const std::string ThirdLine = "\033[K\r\nspare   ";
  const TProcessResult Run = RunCliProcess(
      Arguments, Capture.Path().string(),
      [&](pid_t Child) {
        // Until the area has been drawn whole, then a cancel; then the rest, until the program
        // has closed the terminal.
        const auto Deadline = std::chrono::steady_clock::now() + 60s;
        bool Interrupted = false;
        char Chunk[4096];
        while (std::chrono::steady_clock::now() < Deadline) {
          pollfd Wait{Master, POLLIN, 0};
          if (poll(&Wait, 1, 100) > 0) {
            const ssize_t Count = read(Master, Chunk, sizeof Chunk);
            if (Count <= 0) {
              break;  // every descriptor of the terminal closed: the program has ended
            }
            Screen.append(Chunk, static_cast<std::size_t>(Count));
          }
          if (!Interrupted && Screen.find(ThirdLine) != std::string::npos) {
            kill(Child, SIGINT);
            Interrupted = true;
          }
        }
        if (!Interrupted) {
          kill(Child, SIGINT);
        }
      },
      {},
      [&] {
        setsid();
        const int Terminal = open(Slave.c_str(), O_RDWR);
        ioctl(Terminal, TIOCSWINSZ, &Size);
        dup2(Terminal, STDOUT_FILENO);
        close(Terminal);
      });
  close(Master);
  EXPECT_EQ(Run.ExitCode, 0) << Run.Errors;
  const std::size_t Third = Screen.find(ThirdLine);
  ASSERT_NE(Third, std::string::npos) << Screen;
  const std::size_t Begin = Screen.rfind("\rdisk    ", Third);
  const std::size_t End = Screen.find("\033[K", Third + ThirdLine.size());
  ASSERT_NE(Begin, std::string::npos) << Screen;
  ASSERT_NE(End, std::string::npos) << Screen;
  const std::string Area = Screen.substr(Begin + 1, End - Begin - 1);
  EXPECT_TRUE(std::regex_search(
      Area, std::regex(R"(^disk    \[[#-]+\] +\d+%  [0-9.]+/[0-9.]+ GiB  \d+ MiB/s  \S+)")))
      << Area;
  EXPECT_NE(Area.find("\033[K\r\ndisk-2  "), std::string::npos) << Area;
  EXPECT_NE(Area.find("\033[K\r\nspare   "), std::string::npos) << Area;
  for (std::size_t Start = 0, Stop; (Stop = Area.find("\033[K", Start)) != std::string::npos;
       Start = Stop + 5) {
    EXPECT_LE(Stop - Start, 102u);  // 99 columns, and the line end before the next line
  }
  EXPECT_NE(Screen.find("[spare] 테스트 회차 : 1"), std::string::npos);
  for (const char* Label : {"disk", "disk-2", "spare"}) {
    EXPECT_EQ(EndOf(Screen, Label), "취소") << Screen;
  }
}

TEST_F(CliDrivesRun, TwoFoldersOfOneFilesystemAndPathsWithoutLabelAreRefusedBeforeAWrite) {
  const fs::path Inner = Volumes[0]->Path() / "inner";
  fs::create_directory(Inner);
  const TProcessResult Same =
      RunCliProcess({Volumes[1]->Path().string(), Volumes[0]->Path().string(), Inner.string()},
                    Capture.Path().string());
  EXPECT_EQ(Same.ExitCode, 2);
  EXPECT_NE(Same.Errors.find("\"" + Volumes[0]->DrivePath() + "\"와 \"" + Inner.string() +
                             "/\"는 한 파일 시스템에 있어"),
            std::string::npos)
      << Same.Errors;

  const TProcessResult Plain = RunCliProcess(
      {"--csv", "writes.csv", Volumes[0]->Path().string(), Volumes[1]->Path().string()},
      Capture.Path().string());
  EXPECT_EQ(Plain.ExitCode, 2);
  EXPECT_NE(Plain.Errors.find("경로에 {label}을 넣으십시오"), std::string::npos) << Plain.Errors;
  for (const auto& Volume : Volumes) {
    EXPECT_TRUE(TestFiles(Volume->Path()).empty());
  }
  EXPECT_FALSE(fs::exists(Capture.Path() / "writes.csv"));
  EXPECT_EQ(Same.Output + Plain.Output, "");
}

// A drive that breaks (its writes fail with EIO past 16 MiB, or it vanishes as if pulled out)
// ends with its error; the others fill to their end, and the run's exit code is the failure's.
// The one metrics file holds every drive with its own final state.
TEST_F(CliDrivesRun, ADriveThatFailsEndsAloneAndTheOthersFinish) {
  SIMDRIVE_SKIP_IF_UNAVAILABLE();
  for (const bool Vanishes : {false, true}) {
    SCOPED_TRACE(Vanishes ? "vanishes" : "EIO");
    SimDrive::TConfig Config;
    Config.Capacity = 64 * SimDrive::MiB;
    Config.Speed = 200;
    (Vanishes ? Config.UnplugAfter : Config.WriteErrorAfter) = 16 * SimDrive::MiB;
    SimDrive::TSimDrive Broken(Config);
    ASSERT_TRUE(Broken.Mounted()) << Broken.Error();
    const std::string Metrics = (Capture.Path() / "varnell.prom").string();
    const TProcessResult Run =
        RunCliProcess({"--leave", LeaveForFourWrites(), "--metrics", Metrics, "--label", "a",
                       "--label", "broken", "--label", "b", Volumes[0]->Path().string(),
                       Broken.Path().string(), Volumes[2]->Path().string()},
                      Capture.Path().string());
    EXPECT_EQ(Run.ExitCode, 1) << Run.Errors << Run.Output;
    EXPECT_EQ(EndOf(Run.Output, "a"), "정상 종료") << Run.Output;
    EXPECT_EQ(EndOf(Run.Output, "b"), "정상 종료") << Run.Output;
    EXPECT_EQ(EndOf(Run.Output, "broken"), "실패") << Run.Output;
    // The error is the broken drive's alone, said on the error stream with its label.
    EXPECT_NE(Run.Errors.find("varnell-cli: [broken] "), std::string::npos) << Run.Errors;
    EXPECT_EQ(Run.Errors.find("[a]"), std::string::npos) << Run.Errors;
    EXPECT_EQ(Run.Errors.find("[b]"), std::string::npos) << Run.Errors;
    const std::string Text = ReadWholeFile(Metrics);
    for (const auto& [Label, State] :
         {std::pair{"a", "done"}, {"broken", "failed"}, {"b", "done"}}) {
      EXPECT_TRUE(
          std::regex_search(Text, std::regex(std::string("\nvarnell_state\\{label=\"") + Label +
                                             "\"[^}]*state=\"" + State + "\"\\} 1\n")))
          << Label << "\n"
          << Text;
    }
    EXPECT_TRUE(TestFiles(Volumes[0]->Path()).empty());
    EXPECT_TRUE(TestFiles(Volumes[2]->Path()).empty());
    if (!Vanishes) {
      EXPECT_TRUE(std::regex_search(Run.Output, std::regex(R"(\n\[broken\] [^\n]*WriteFile)")))
          << Run.Output;
      EXPECT_TRUE(TestFiles(Broken.Path()).empty());
    }
  }
}

// A drive without room is refused while the others fill: the run says so with exit code 2.
TEST_F(CliDrivesRun, ADriveWithoutRoomIsRefusedAndTheOthersFill) {
  const TProcessResult Run =
      RunCliProcess({"--leave", "60MiB", "--label", "a", "--label", "full",
                     Volumes[0]->Path().string(), (Root.Path() / "full").string()},
                    Capture.Path().string());
  // The second folder does not exist: refused before anything is written.
  EXPECT_EQ(Run.ExitCode, 2);
  EXPECT_TRUE(TestFiles(Volumes[0]->Path()).empty());

  TMountedVolume Tiny("-t tmpfs -o size=4m tmpfs");
  ASSERT_TRUE(Tiny.Mounted());
  const TProcessResult Partly =
      RunCliProcess({"--leave", LeaveForFourWrites(), "--label", "a", "--label", "tiny",
                     Volumes[0]->Path().string(), Tiny.Path().string()},
                    Capture.Path().string());
  EXPECT_EQ(Partly.ExitCode, 2) << Partly.Errors << Partly.Output;
  EXPECT_EQ(EndOf(Partly.Output, "a"), "정상 종료") << Partly.Output;
  EXPECT_EQ(EndOf(Partly.Output, "tiny"), "거부됨") << Partly.Output;
}

// Ctrl-C (or SIGTERM) with three drives at work: every worker ends its pass and deletes the
// files it wrote, and only those; a test file left by an earlier run stays where it was.
TEST_F(CliDrivesRun, AnInterruptCancelsEveryDriveAndEachDeletesOnlyItsOwnFiles) {
  std::ofstream(Volumes[1]->Path() / "Randomfile7") << "an earlier run's";
  std::ofstream(Volumes[2]->Path() / "notes.txt") << "not ours";
  const std::string Output = (Capture.Path() / "stdout.txt").string();
  std::vector<std::string> Arguments{"--repeat", "--leave", LeaveForFourWrites()};
  for (const std::string& Folder : Folders()) {
    Arguments.push_back(Folder);
  }
  for (const int Signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(Signal);
    fs::remove(Output);  // the wait below must see this run's output, not the last one's
    const TProcessResult Run = RunCliProcess(Arguments, Capture.Path().string(), [&](pid_t Child) {
      // Once every drive has begun a pass, however loaded the machine.
      const auto Deadline = std::chrono::steady_clock::now() + 60s;
      const auto AllStarted = [&] {
        const std::string Text = ReadWholeFile(Output);
        return Text.find("[disk] 테스트 회차") != std::string::npos &&
               Text.find("[disk-2] 테스트 회차") != std::string::npos &&
               Text.find("[spare] 테스트 회차") != std::string::npos;
      };
      while (!AllStarted() && std::chrono::steady_clock::now() < Deadline) {
        std::this_thread::sleep_for(20ms);
      }
      kill(Child, Signal);
    });
    EXPECT_EQ(Run.ExitCode, 0) << Run.Errors;
    EXPECT_NE(Run.Errors.find("모든 드라이브를 취소합니다"), std::string::npos) << Run.Errors;
    EXPECT_TRUE(TestFiles(Volumes[0]->Path()).empty());
    EXPECT_EQ(TestFiles(Volumes[1]->Path()), std::vector<std::string>{"Randomfile7"});
    EXPECT_TRUE(fs::exists(Volumes[2]->Path() / "notes.txt"));
    EXPECT_TRUE(TestFiles(Volumes[2]->Path()).empty());
    for (const char* Label : {"disk", "disk-2", "spare"}) {
      EXPECT_EQ(EndOf(Run.Output, Label), "취소") << Run.Output;
    }
  }
}

}  // namespace
