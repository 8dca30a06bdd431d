// A crash of the program deletes the test files that a cancel would have deleted, and no other.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Crash.Cleanup.h"

namespace {

namespace fs = std::filesystem;

class TCrashCleanupTest : public testing::Test {
 protected:
  void SetUp() override {
    Folder =
        fs::temp_directory_path() / ("varnell-crash-" + std::to_string(getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    // Not the run's: made before it, with a name the run might have used.
    std::ofstream(Folder / "Randomfile9") << "theirs";
  }
  void TearDown() override { fs::remove_all(Folder); }

  // In the child: a run's files as a run makes them, one deleted and its name taken by a file
  // that is not the run's; then Crash. Never returns.
  [[noreturn]] void MakeFilesAndCrash(void (*Crash)()) const {
    Platform::InstallCrashCleanup();
    const auto System = Platform::WithCrashCleanup(Platform::MakeTesterPlatform());
    const TOpenedFolder Opened = System->OpenFolder(Folder.string() + "/");
    for (const char* Name : {"Randomfile0", "Randomfile1", "Randomfile2"}) {
      const TCreatedFile Created = System->CreateNewFile(Opened.Handle, Name, false);
      if (Created.Handle == NoFile) {
        std::_Exit(3);
      }
      System->CloseFile(Created.Handle);
    }
    // Deleted behind the run's back and replaced: the newcomer is someone else's.
    fs::remove(Folder / "Randomfile2");
    std::ofstream(Folder / "Randomfile2") << "theirs";
    if (Platform::CrashFileCount() != 3) {
      std::_Exit(4);
    }
    Crash();
    std::_Exit(5);
  }

  fs::path Folder;
};

// The ways a program dies of its own fault: a fault, an abort, an exception nobody caught, a
// stack used up (the handler runs on a stack of its own), and SIGQUIT.
// Recurses until the stack is used up; the exit it never reaches keeps the compiler quiet.
int Overflow(int Depth) {
  volatile char Frame[1024];
  Frame[0] = static_cast<char>(Depth);
  if (Depth < 0) {
    return Frame[0];
  }
  return Overflow(Depth + 1) + Frame[0];
}

// Killed by Signal; under a sanitizer, whose handler takes over after the deletion, its exit
// code will do for a fault.
auto DiedOf(int Signal) {
  return [Signal](int Status) {
    return (WIFSIGNALED(Status) && WTERMSIG(Status) == Signal) ||
           (WIFEXITED(Status) && WEXITSTATUS(Status) == 1);
  };
}

TEST_F(TCrashCleanupTest, EveryFatalEndDeletesTheRunsFilesAndDiesOfItsSignal) {
  // Forked where it stands, the child sees this test's folder.
  GTEST_FLAG_SET(death_test_style, "fast");
  const struct {
    const char* Name;
    void (*Crash)();
    int Signal;
  } Cases[] = {
      {"SIGSEGV", [] { raise(SIGSEGV); }, SIGSEGV},
      {"abort", [] { std::abort(); }, SIGABRT},
      {"terminate", [] { std::terminate(); }, SIGABRT},
      {"stack overflow", [] { (void)Overflow(0); }, SIGSEGV},
      {"SIGBUS", [] { raise(SIGBUS); }, SIGBUS},
      {"SIGQUIT", [] { raise(SIGQUIT); }, SIGQUIT},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EXIT(MakeFilesAndCrash(Case.Crash), DiedOf(Case.Signal), "");
    EXPECT_FALSE(fs::exists(Folder / "Randomfile0"));
    EXPECT_FALSE(fs::exists(Folder / "Randomfile1"));
    EXPECT_TRUE(fs::exists(Folder / "Randomfile2"));
    EXPECT_TRUE(fs::exists(Folder / "Randomfile9"));
    fs::remove(Folder / "Randomfile2");
  }
}

// Files the run deleted itself, or whose folder it closed, are no longer a crash's to delete.
TEST_F(TCrashCleanupTest, FilesDeletedOrLeftWithTheirFolderAreForgotten) {
  const auto System = Platform::WithCrashCleanup(Platform::MakeTesterPlatform());
  const std::size_t Before = Platform::CrashFileCount();
  const TOpenedFolder Opened = System->OpenFolder(Folder.string() + "/");
  ASSERT_NE(Opened.Handle, NoFolder);
  const TCreatedFile First = System->CreateNewFile(Opened.Handle, "Randomfile0", false);
  const TCreatedFile Second = System->CreateNewFile(Opened.Handle, "Randomfile1", false);
  ASSERT_NE(First.Handle, NoFile);
  ASSERT_NE(Second.Handle, NoFile);
  System->CloseFile(First.Handle);
  System->CloseFile(Second.Handle);
  EXPECT_EQ(Platform::CrashFileCount(), Before + 2);
  EXPECT_EQ(System->DeleteOwnFile(Opened.Handle, "Randomfile0", First.Identity).Outcome,
            TDeleteOutcome::Deleted);
  EXPECT_EQ(Platform::CrashFileCount(), Before + 1);
  System->CloseFolder(Opened.Handle);
  EXPECT_EQ(Platform::CrashFileCount(), Before);
  EXPECT_TRUE(fs::exists(Folder / "Randomfile1"));
}

}  // namespace
