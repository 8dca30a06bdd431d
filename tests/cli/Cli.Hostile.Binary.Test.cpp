// The program under conditions a careful user does not make: a file-size limit, its folder
// deleted under it, a second run on the same filesystem, a kill, hostile metrics paths.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "cli/Cli.FillTarget.h"
#include "cli/Cli.Process.h"
#include "engine/Scratch.Volume.h"

namespace {

namespace fs = std::filesystem;

bool IsEmpty(const fs::path& Folder) {
  return fs::is_empty(Folder);
}

// Waits up to a minute for Check to hold.
template <typename TCheck>
bool WaitUntil(TCheck Check) {
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!Check()) {
    if (std::chrono::steady_clock::now() > Deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class CliHostile : public ::testing::Test {
 protected:
  TScratchFolder Capture;
};

// A plain `ulimit -f`: the write past the limit fails (EFBIG) instead of the signal killing the
// program with its test file on the drive; the files go and the result file is whole.
TEST_F(CliHostile, AFileSizeLimitIsAFailedWrite) {
  TMountedVolume Small("-t tmpfs -o size=48m tmpfs");
  SKIP_UNLESS_MOUNTED(Small, "a small tmpfs");
  const std::string Json = (Capture.Path() / "r.json").string();
  const TProcessResult Run =
      RunCliProcess({"--leave", "0GiB", "--cache", "--json", Json, Small.Path().string()},
                    Capture.Path().string(), {}, {}, [] {
                      signal(SIGXFSZ, SIG_DFL);  // as a shell leaves it
                      const rlimit Limit{12 << 20, 12 << 20};
                      setrlimit(RLIMIT_FSIZE, &Limit);
                    });
  EXPECT_EQ(Run.ExitCode, 1) << Run.Output << Run.Errors;
  EXPECT_TRUE(IsEmpty(Small.Path()));
  EXPECT_NE(Run.Output.find("WriteFile 실패, 코드 27 (File too large)"), std::string::npos)
      << Run.Output;
  EXPECT_NE(ReadWholeFile(Json).find("\"WriteFile\""), std::string::npos) << ReadWholeFile(Json);
}

// rm -rf of the folder while the run writes: the writes would go on into files no name leads
// to, and the pass be reported complete. It fails, saying the folder is gone.
TEST_F(CliHostile, AFolderDeletedUnderTheRunFailsIt) {
  const FillTarget Fill;
  SKIP_UNLESS_USABLE(Fill);
  const fs::path Folder = Fill.Path() / "run";
  fs::create_directory(Folder);
  int ExitCode = -1;
  const TProcessResult Run = RunCliProcess(
      {"--repeat", "--rest", "1", "--cache", "--leave", Fill.LeaveForFourWrites(), Folder.string()},
      Capture.Path().string(), [&](pid_t Child) {
        EXPECT_TRUE(WaitUntil([&] { return fs::exists(Folder / "Randomfile0"); }));
        fs::remove_all(Folder);
        ExitCode = WaitForExit(Child, std::chrono::seconds(60));
      });
  EXPECT_EQ(ExitCode, 1) << Run.Output << Run.Errors;
  EXPECT_NE(Run.Output.find("FolderGone 실패, 코드 2"), std::string::npos) << Run.Output;
  EXPECT_NE(Run.Errors.find("폴더가 지워져 테스트를 끝냈습니다"), std::string::npos) << Run.Errors;
}

// The hold another run has on the filesystem, as it takes it.
class TFilesystemHeld {
 public:
  explicit TFilesystemHeld(const fs::path& Folder) {
    struct stat Info {};
    if (stat(Folder.c_str(), &Info) != 0) {
      return;
    }
    const std::string Path = "/run/lock/varnell-fill-" + std::to_string(major(Info.st_dev)) + "-" +
                             std::to_string(minor(Info.st_dev)) + ".lock";
    FFd = open(Path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    FHeld = FFd >= 0 && flock(FFd, LOCK_EX | LOCK_NB) == 0;
  }
  ~TFilesystemHeld() {
    if (FFd >= 0) {
      close(FFd);
    }
  }
  TFilesystemHeld(const TFilesystemHeld&) = delete;
  TFilesystemHeld& operator=(const TFilesystemHeld&) = delete;
  bool Held() const { return FHeld; }

 private:
  int FFd = -1;
  bool FHeld = false;
};

// Two fills on sibling folders of one filesystem would take each other's room and both fail:
// the second is refused before it writes, and says why.
TEST_F(CliHostile, ASecondFillOfTheSameFilesystemIsRefused) {
  const FillTarget Fill;
  SKIP_UNLESS_USABLE(Fill);
  if (!Fill.Exact()) {
    GTEST_SKIP() << "needs a filesystem of its own";
  }
  const fs::path Sibling = Fill.Path() / "b";
  fs::create_directory(Sibling);
  const TFilesystemHeld Other(Fill.Path() / "a-run-elsewhere");
  const TFilesystemHeld First(Fill.Path());
  if (!First.Held()) {
    GTEST_SKIP() << "/run/lock cannot take the lock here";
  }
  const TProcessResult Run = RunCliProcess({"--leave", Fill.LeaveForFourWrites(), Sibling.string()},
                                           Capture.Path().string());
  EXPECT_EQ(Run.ExitCode, 2) << Run.Output << Run.Errors;
  EXPECT_NE(Run.Errors.find("파일 시스템은 다른 실행이 채우고 있습니다"), std::string::npos)
      << Run.Errors;
  EXPECT_TRUE(IsEmpty(Sibling));
}

// Killed with -9 while it fills, the run leaves no empty chart: a new chart's file is made only
// when the drawing is done.
TEST_F(CliHostile, AKilledRunLeavesNoEmptyChart) {
  const FillTarget Fill;
  SKIP_UNLESS_USABLE(Fill);
  const fs::path Plot = Capture.Path() / "chart.svg";
  const TProcessResult Run = RunCliProcess(
      {"--repeat", "--rest", "60", "--cache", "--plot", Plot.string(), "--leave",
       Fill.LeaveForFourWrites(), Fill.Path().string()},
      Capture.Path().string(), [&](pid_t Child) {
        EXPECT_TRUE(WaitUntil([&] {
          return fs::exists(Fill.Path() / "Randomfile0") || waitpid(Child, nullptr, WNOHANG) != 0;
        }));
        kill(Child, SIGKILL);
      });
  if (Run.ExitCode == 2) {
    GTEST_SKIP() << "this build draws no charts: " << Run.Errors;
  }
  EXPECT_FALSE(fs::exists(Plot)) << "a placeholder was left";
}

// --metrics is refused as every other output: a test file's name in the folder filled (its
// replacement would take the live test file's name), a file another run holds, another user's
// link in a shared folder. Nothing is written, and what was there stays.
TEST_F(CliHostile, AHostileMetricsPathIsRefused) {
  const FillTarget Fill;
  SKIP_UNLESS_USABLE(Fill);
  const fs::path Held = Capture.Path() / "held.prom";
  std::ofstream(Held) << "# HELP varnell_state another run's\n";
  const int HeldFd = open(Held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(HeldFd, LOCK_EX | LOCK_NB), 0);
  struct TCase {
    std::string Path;
    const char* Says;
  };
  std::vector<TCase> Cases = {
      {(Fill.Path() / "Randomfile0").string(), "테스트 파일처럼 이름이 붙어 있습니다"},
      {Fill.DrivePath() + "./Randomfile7", "테스트 파일처럼 이름이 붙어 있습니다"},
      {Held.string(), "다른 실행이 쓰고 있습니다"},
  };
  if (geteuid() == 0) {
    const fs::path Shared = Capture.Path() / "shared";
    fs::create_directory(Shared);
    chmod(Shared.c_str(), 01777);
    const fs::path Link = Shared / "m.prom";
    fs::create_symlink(Capture.Path() / "victim.prom", Link);
    lchown(Link.c_str(), 65534, 65534);
    Cases.push_back({Link.string(), "다른 사용자가 만든 심볼릭 링크"});
  }
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Path);
    const TProcessResult Run = RunCliProcess(
        {"--metrics", Case.Path, "--leave", Fill.LeaveForFourWrites(), Fill.Path().string()},
        Capture.Path().string());
    EXPECT_EQ(Run.ExitCode, 2) << Run.Errors;
    EXPECT_NE(Run.Errors.find(Case.Says), std::string::npos) << Run.Errors;
    EXPECT_TRUE(IsEmpty(Fill.Path()));
  }
  EXPECT_EQ(ReadWholeFile(Held.string()), "# HELP varnell_state another run's\n");
  EXPECT_FALSE(fs::exists(Capture.Path() / "victim.prom"));
  close(HeldFd);
}

// A FOLDER that is another user's link in a shared sticky folder is not followed: whoever
// planted it chose where the fill would go. The running user's own link is.
TEST_F(CliHostile, AFolderThatIsAnotherUsersLinkIsNotFollowed) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root: a link of another user is made with lchown";
  }
  const FillTarget Fill;
  SKIP_UNLESS_USABLE(Fill);
  const fs::path Shared = Capture.Path() / "shared";
  fs::create_directory(Shared);
  ASSERT_EQ(chmod(Shared.c_str(), 01777), 0);
  const fs::path Link = Shared / "usb";
  fs::create_symlink(Fill.Path(), Link);
  ASSERT_EQ(lchown(Link.c_str(), 65534, 65534), 0);
  const std::vector<std::string> Arguments{"--cache", "--leave", Fill.LeaveForFourWrites(),
                                           Link.string() + "/"};
  const TProcessResult Planted = RunCliProcess(Arguments, Capture.Path().string());
  EXPECT_EQ(Planted.ExitCode, 2) << Planted.Errors;
  EXPECT_NE(Planted.Errors.find("다른 사용자가 만든 심볼릭 링크라 따라가지 않습니다"),
            std::string::npos)
      << Planted.Errors;
  EXPECT_TRUE(IsEmpty(Fill.Path()));

  ASSERT_EQ(lchown(Link.c_str(), 0, 0), 0);
  const TProcessResult Own = RunCliProcess(Arguments, Capture.Path().string());
  EXPECT_EQ(Own.ExitCode, 0) << Own.Errors;
}

// A --json or --metrics path whose name is near the filesystem's limit of 255 bytes: the
// temporary name beside it must not lose the result after the whole fill.
TEST_F(CliHostile, OutputNamesNearTheLimitAreSaved) {
  const FillTarget Fill;
  SKIP_UNLESS_USABLE(Fill);
  const std::string Json = (Capture.Path() / (std::string(245, 'j') + ".json")).string();
  const std::string Metrics = (Capture.Path() / (std::string(245, 'm') + ".prom")).string();
  const TProcessResult Run =
      RunCliProcess({"--json", Json, "--metrics", Metrics, "--cache", "--leave",
                     Fill.LeaveForFourWrites(), Fill.Path().string()},
                    Capture.Path().string());
  EXPECT_EQ(Run.ExitCode, 0) << Run.Errors;
  EXPECT_NE(ReadWholeFile(Json).find("\"passes\""), std::string::npos);
  EXPECT_NE(ReadWholeFile(Metrics).find("state=\"done\"} 1"), std::string::npos);
}

}  // namespace
