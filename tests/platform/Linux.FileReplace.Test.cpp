// A file replaced as a whole: a reader sees the old contents or the new, a link at the name is
// replaced rather than followed, and nothing of a failed attempt stays behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/Scratch.Volume.h"
#include "platform/Platform.FileReplace.h"
#include "platform/Platform.LogFile.h"
#include "report/Report.TempFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(LinuxFileReplace, ReplacesTheNameAndLeavesNoTemporaryFile) {
  TScratchFolder Folder;
  const fs::path File = Folder.Path() / "m.prom";
  ASSERT_EQ(Platform::ReplaceFileContents(File.string(), "first\n"), 0);
  EXPECT_EQ(ReadBytes(File), "first\n");
  // A reader that holds the old file keeps reading the old contents whole.
  std::ifstream Reader(File, std::ios::binary);
  ASSERT_EQ(Platform::ReplaceFileContents(File.string(), "second, longer\n"), 0);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(Reader), {}), "first\n");
  EXPECT_EQ(ReadBytes(File), "second, longer\n");
  // A link at the name is replaced; what it pointed to is untouched.
  const fs::path Target = Folder.Path() / "target.txt";
  std::ofstream(Target) << "keep";
  fs::remove(File);
  fs::create_symlink(Target, File);
  ASSERT_EQ(Platform::ReplaceFileContents(File.string(), "third\n"), 0);
  EXPECT_FALSE(fs::is_symlink(File));
  EXPECT_EQ(ReadBytes(Target), "keep");
  EXPECT_EQ(NamesIn(Folder.Path()), (std::vector<std::string>{"m.prom", "target.txt"}));
  EXPECT_EQ(Platform::ReplaceFileContents((Folder.Path() / "no/m.prom").string(), "x"), ENOENT);
  EXPECT_EQ(Platform::RemoveFile(File.string()), 0);
  EXPECT_EQ(Platform::RemoveFile(File.string()), ENOENT);
}

TEST(LinuxFileReplace, AFullFolderKeepsTheOldFileAndNoPart) {
  TMountedVolume Small("-t tmpfs -o size=64k tmpfs");
  SKIP_UNLESS_MOUNTED(Small, "a small tmpfs");
  const fs::path File = Small.Path() / "m.prom";
  ASSERT_EQ(Platform::ReplaceFileContents(File.string(), "old\n"), 0);
  EXPECT_EQ(Platform::ReplaceFileContents(File.string(), std::string(1 << 20, 'x')), ENOSPC);
  EXPECT_EQ(ReadBytes(File), "old\n");
  EXPECT_EQ(NamesIn(Small.Path()), std::vector<std::string>{"m.prom"});
}

// A name near the filesystem's limit of 255 bytes: the temporary name beside it, which would
// pass the limit, must not lose the file at its first replacement (after a whole run).
TEST(LinuxFileReplace, ANameNearTheLimitIsReplacedToo) {
  TScratchFolder Folder;
  for (const std::size_t Length : {240U, 247U, 250U, 255U}) {
    SCOPED_TRACE(Length);
    const std::string Name = std::string(Length - 5, 'n') + ".prom";
    const fs::path File = Folder.Path() / Name;
    ASSERT_EQ(Platform::ReplaceFileContents(File.string(), "first\n"), 0);
    ASSERT_EQ(Platform::ReplaceFileContents(File.string(), "second\n"), 0);
    EXPECT_EQ(ReadBytes(File), "second\n");

    const fs::path Held = Folder.Path() / (std::string(Length - 5, 'j') + ".json");
    Platform::TLogFile Result;
    ASSERT_EQ(Result.Open(Held.string()), 0);
    ASSERT_TRUE(Result.Replace("{}\n", 3)) << Result.WriteError();
    EXPECT_EQ(ReadBytes(Held), "{}\n");
    Result.Close();
    EXPECT_EQ(NamesIn(Folder.Path()).size(), 2U) << "a temporary file was left";
    fs::remove(File);
    fs::remove(Held);
  }
}

}  // namespace
