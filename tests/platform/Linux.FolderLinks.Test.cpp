// The run's folder in a shared sticky folder (as /tmp), where another user may plant links or
// swap a folder for one while the run starts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/Scratch.Volume.h"
#include "platform/Platform.Files.h"

namespace {

// A user id no one on the test machine has.
constexpr uid_t Stranger = 54321;

class FolderLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) {
      GTEST_SKIP() << "giving a link to another user needs root";
    }
    // Shared as /tmp is: sticky and writable by everyone.
    ASSERT_EQ(chmod(Shared.Path().c_str(), 01777), 0);
    std::filesystem::create_directory(Elsewhere.Path() / "target");
  }

  std::string Link(const std::string& Name, uid_t Owner) const {
    const std::string Path = (Shared.Path() / Name).string();
    EXPECT_EQ(symlink((Elsewhere.Path() / "target").c_str(), Path.c_str()), 0);
    EXPECT_EQ(lchown(Path.c_str(), Owner, static_cast<gid_t>(-1)), 0);
    return Path;
  }

  TScratchFolder Shared;
  TScratchFolder Elsewhere;
  std::shared_ptr<TTesterPlatform> System = Platform::MakeTesterPlatform();
};

// The kernel's protected-symlinks rule, kept whatever the system is set to: another user's link
// is refused, this user's and the shared folder's owner's are followed.
TEST_F(FolderLinks, AnotherUsersLinkIsNeverFollowed) {
  const struct {
    const char* Name;
    uid_t LinkOwner;
    uid_t FolderOwner;
    bool Refused;
  } Cases[] = {
      {"theirs", Stranger, 0, true},
      {"mine", 0, 0, false},
      {"the-folder-owners", Stranger, Stranger, false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    ASSERT_EQ(chown(Shared.Path().c_str(), Case.FolderOwner, static_cast<gid_t>(-1)), 0);
    const std::string Path = Link(Case.Name, Case.LinkOwner);
    EXPECT_EQ(Platform::IsForeignLink(Path), Case.Refused);
    for (const std::string& Spelling : {Path, Path + "/"}) {
      const TOpenedFolder Opened = System->OpenFolder(Spelling);
      EXPECT_EQ(Opened.ForeignLink, Case.Refused);
      EXPECT_EQ(Opened.Handle == NoFolder, Case.Refused);
      if (Case.Refused) {
        EXPECT_EQ(Opened.Error, EACCES);
      } else {
        System->CloseFolder(Opened.Handle);
      }
    }
  }
}

// The owner of a folder in the shared folder swaps it for a link to another place and back, over
// and over, while runs open it: a run either gets the real folder, or is refused. What it then
// creates lands in the folder it opened, never in the place the link names.
TEST_F(FolderLinks, AFolderSwappedForALinkNeverLeadsTheWritesAway) {
  const std::filesystem::path Folder = Shared.Path() / "F";
  const std::filesystem::path Moved = Shared.Path() / "Freal";
  const std::filesystem::path Planted = Shared.Path() / "Flink";
  const std::filesystem::path Target = Elsewhere.Path() / "target";
  std::filesystem::create_directory(Folder);
  ASSERT_EQ(chown(Folder.c_str(), Stranger, Stranger), 0);
  struct stat Real {};
  ASSERT_EQ(stat(Folder.c_str(), &Real), 0);

  std::atomic<bool> Stop = false;
  std::thread Swapper([&] {
    while (!Stop) {
      // The link is the stranger's from the moment it bears the folder's name.
      rename(Folder.c_str(), Moved.c_str());
      if (symlink(Target.c_str(), Planted.c_str()) == 0 &&
          lchown(Planted.c_str(), Stranger, Stranger) == 0 &&
          rename(Planted.c_str(), Folder.c_str()) == 0) {
        unlink(Folder.c_str());
      }
      rename(Moved.c_str(), Folder.c_str());
    }
  });
  int Opens = 0;
  int Refusals = 0;
  for (int Attempt = 0; Attempt < 3000; ++Attempt) {
    const TOpenedFolder Opened = System->OpenFolder(Folder.string() + "/");
    if (Opened.Handle == NoFolder) {
      ++Refusals;
      continue;
    }
    ++Opens;
    struct stat Info {};
    ASSERT_EQ(fstat(static_cast<int>(Opened.Handle), &Info), 0);
    EXPECT_EQ(Info.st_ino, Real.st_ino) << "opened another folder than the real one";
    const TCreatedFile Created = System->CreateNewFile(Opened.Handle, "Randomfile0", false);
    ASSERT_NE(Created.Handle, NoFile);
    System->CloseFile(Created.Handle);
    EXPECT_EQ(System->DeleteOwnFile(Opened.Handle, "Randomfile0", Created.Identity).Outcome,
              TDeleteOutcome::Deleted);
    EXPECT_EQ(System->VolumeSpace(Opened.Handle).Error, 0);
    System->CloseFolder(Opened.Handle);
  }
  Stop = true;
  Swapper.join();
  EXPECT_GT(Opens, 0);
  EXPECT_TRUE(std::filesystem::is_empty(Target)) << "a write landed where the link led";
  RecordProperty("Refusals", Refusals);
}

// The space and the system's filesystem are asked of the opened folder: a path that names
// another folder afterwards changes neither answer.
TEST(FolderHandle, SpaceAndSystemFilesystemComeFromTheOpenedFolder) {
  TMountedVolume Small("-t tmpfs -o size=4m tmpfs");
  SKIP_UNLESS_MOUNTED(Small, "a tmpfs");
  const auto System = Platform::MakeTesterPlatform();
  const TOpenedFolder Opened = System->OpenFolder(Small.DrivePath());
  ASSERT_NE(Opened.Handle, NoFolder);
  const TVolumeSpace Before = System->VolumeSpace(Opened.Handle);
  EXPECT_EQ(Before.TotalBytes, 4 << 20);
  EXPECT_FALSE(System->HoldsRunningSystem(Opened.Handle));
  const std::string Reference = System->FolderReference(Opened.Handle);
  EXPECT_FALSE(Reference.empty());
  // Unmounted under the run (lazily: the run still holds it): the path now names the folder
  // on the system's filesystem beneath.
  ASSERT_TRUE(Small.LazyUnmount());
  EXPECT_EQ(System->VolumeSpace(Opened.Handle).TotalBytes, 4 << 20);
  EXPECT_FALSE(System->HoldsRunningSystem(Opened.Handle));
  struct stat Through {};
  struct stat Held {};
  ASSERT_EQ(stat(Reference.c_str(), &Through), 0);
  ASSERT_EQ(fstat(static_cast<int>(Opened.Handle), &Held), 0);
  EXPECT_EQ(Through.st_dev, Held.st_dev);
  System->CloseFolder(Opened.Handle);

  const TOpenedFolder Root = System->OpenFolder("/");
  ASSERT_NE(Root.Handle, NoFolder);
  EXPECT_TRUE(System->HoldsRunningSystem(Root.Handle));
  System->CloseFolder(Root.Handle);
}

// One fill per filesystem: a second folder of the same filesystem is refused while the first
// run holds it, and free again once it closes; a folder of another filesystem is not held up.
TEST(FolderHandle, OneFillPerFilesystem) {
  TMountedVolume Volume("-t tmpfs -o size=4m tmpfs");
  SKIP_UNLESS_MOUNTED(Volume, "a tmpfs");
  TMountedVolume Other("-t tmpfs -o size=4m tmpfs");
  SKIP_UNLESS_MOUNTED(Other, "a tmpfs");
  std::filesystem::create_directory(Volume.Path() / "a");
  std::filesystem::create_directory(Volume.Path() / "b");
  const auto System = Platform::MakeTesterPlatform();
  const TOpenedFolder First = System->OpenFolder((Volume.Path() / "a").string());
  const TOpenedFolder Sibling = System->OpenFolder((Volume.Path() / "b").string());
  const TOpenedFolder Elsewhere = System->OpenFolder(Other.DrivePath());
  ASSERT_NE(First.Handle, NoFolder);
  ASSERT_NE(Sibling.Handle, NoFolder);
  ASSERT_NE(Elsewhere.Handle, NoFolder);
  EXPECT_EQ(System->LockFilesystem(First.Handle), 0);
  EXPECT_EQ(System->LockFilesystem(Sibling.Handle), EBUSY);
  EXPECT_EQ(System->LockFilesystem(Elsewhere.Handle), 0);
  System->CloseFolder(First.Handle);
  EXPECT_EQ(System->LockFilesystem(Sibling.Handle), 0);
  System->CloseFolder(Sibling.Handle);
  System->CloseFolder(Elsewhere.Handle);
}

// A folder deleted under the run is told from one that is still there.
TEST(FolderHandle, AFolderDeletedUnderTheRunIsSeen) {
  TScratchFolder Parent;
  const std::filesystem::path Folder = Parent.Path() / "run";
  std::filesystem::create_directory(Folder);
  const auto System = Platform::MakeTesterPlatform();
  const TOpenedFolder Opened = System->OpenFolder(Folder.string());
  ASSERT_NE(Opened.Handle, NoFolder);
  EXPECT_FALSE(System->FolderVanished(Opened.Handle));
  std::filesystem::remove_all(Folder);
  EXPECT_TRUE(System->FolderVanished(Opened.Handle));
  System->CloseFolder(Opened.Handle);
}

}  // namespace
