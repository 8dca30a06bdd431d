// A real partitioned loop device, mounted from its first partition (needs root).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Fixture.Tree.h"
#include "Run.Command.h"
#include "device/Drive.Backend.h"
#include "device/Drive.Identity.h"
#include "device/uDiskFunctions.h"
#include "device/uSSDInfo.h"

namespace {

namespace fs = std::filesystem;

// The image is 32 MiB, which is 65536 sectors. Its single partition starts at sector 2048 and
// spans 40960 sectors of 512 bytes, so it ends at sector 43008, inside the image.
constexpr std::int64_t ImageBytes = 32 * 1024 * 1024;
constexpr std::int64_t PartitionStart = 2048;     // sectors
constexpr std::int64_t PartitionSectors = 40960;  // 20 MiB

// Undoes, in reverse order, each step that succeeded; only what this test created.
class TLoopDisk {
 public:
  explicit TLoopDisk(const fs::path& Folder) : FImage(Folder / "disk.img") {}
  // Unmounts the recorded mounts newest first, then detaches the loop device if Create attached
  // one. Errors from either step are discarded.
  ~TLoopDisk() {
    for (auto Mount = FMounts.rbegin(); Mount != FMounts.rend(); ++Mount) {
      RunCommand("umount '" + *Mount + "' 2>/dev/null");
    }
    if (!FLoop.empty()) {
      RunCommand("losetup -d " + FLoop + " 2>/dev/null");
    }
  }

  // Makes an empty image file of ImageBytes, writes a one-partition table with sfdisk, attaches
  // the image as a loop device with partition scanning, waits for the partition node and formats
  // it as ext4. Returns false at the first checked step that fails. FLoop is set only once a loop
  // device exists, so the destructor detaches nothing else.
  bool Create() {
    std::ofstream(FImage, std::ios::binary).close();
    fs::resize_file(FImage, ImageBytes);
    int Code = 0;
    RunCommand("echo 'start=" + std::to_string(PartitionStart) +
                   ", size=" + std::to_string(PartitionSectors) + ", type=83' | sfdisk -q '" +
                   FImage.string() + "' >/dev/null 2>&1",
               &Code);
    if (Code != 0) {
      return false;
    }
    std::string Loop = RunCommand("losetup -P -f --show '" + FImage.string() + "'", &Code);
    // losetup --show prints the device path followed by a newline, which is removed here.
    Loop.erase(std::remove(Loop.begin(), Loop.end(), '\n'), Loop.end());
    // Anything other than a /dev/loop path means the attach failed.
    if (Code != 0 || Loop.rfind("/dev/loop", 0) != 0) {
      return false;
    }
    FLoop = Loop;
    // The kernel adds the partition node a moment after the loop device. A kernel built
    // without partition table parsers adds none: partx reads the table and adds it.
    if (!WaitForPartition(10)) {
      // Ten rounds of 20 ms give the node 200 ms to appear. After partx the wait is 100 rounds, or
      // 2 s, and its result is not checked.
      RunCommand("partx -a " + FLoop + " >/dev/null 2>&1");
      WaitForPartition(100);
    }
    RunCommand("mkfs.ext4 -q -F '" + Partition() + "' >/dev/null 2>&1", &Code);
    return Code == 0;
  }

  // Creates the mount point if needed, then mounts. Where is recorded only on success, so the
  // destructor unmounts only what this object mounted.
  bool Mount(const std::string& Options, const std::string& What, const fs::path& Where) {
    if (!fs::exists(Where)) {
      fs::create_directories(Where);
    }
    int Code = 0;
    RunCommand("mount " + Options + " '" + What + "' '" + Where.string() + "' 2>/dev/null", &Code);
    if (Code == 0) {
      FMounts.push_back(Where.string());
    }
    return Code == 0;
  }

  // A successful unmount removes Where from the record, so the destructor does not try it again.
  bool Unmount(const fs::path& Where) {
    int Code = 0;
    RunCommand("umount '" + Where.string() + "' 2>/dev/null", &Code);
    if (Code == 0) {
      FMounts.erase(std::find(FMounts.begin(), FMounts.end(), Where.string()));
    }
    return Code == 0;
  }

  // The first partition of a loop device takes a "p" before its number, as in loop0p1.
  std::string Partition() const { return FLoop + "p1"; }
  bool WaitForPartition(int Rounds) const {
    for (int Round = 0; Round < Rounds && !fs::exists(Partition()); ++Round) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fs::exists(Partition());
  }
  // Drops the leading "/dev/", which is 5 characters, leaving a name such as loop0.
  std::string DiskName() const { return FLoop.substr(5); }

 private:
  fs::path FImage;
  std::string FLoop;
  std::vector<std::string> FMounts;
};

// The backend's drive list, limited to the first LetterCount entries of Letters.
std::vector<std::string> Drives() {
  TDriveLetters List;
  SystemDriveBackend().GetDriveLetters(List);
  return {List.Letters.begin(), List.Letters.begin() + List.LetterCount};
}

TEST(LoopDevice, PartitionedImageIsReportedAsTheLoopDisk) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root for losetup and mount";
  }
  for (const char* Tool : {"sfdisk", "losetup", "partx", "mkfs.ext4", "mount"}) {
    if (!HasTool(Tool)) {
      GTEST_SKIP() << Tool << " is not installed";
    }
  }
  TFixtureTree Folder;  // only as a temporary folder; the queries use the real roots
  TLoopDisk Disk(Folder.Top());
  ASSERT_TRUE(Disk.Create());
  const fs::path MountPoint = Folder.Top() / "mount point \xed\x95\x9c";  // space, non-ASCII
  ASSERT_TRUE(Disk.Mount("", Disk.Partition(), MountPoint));
  fs::create_directories(MountPoint / "sub");
  const fs::path BindPoint = Folder.Top() / "bind";
  // This is a bind mount of a subfolder of the same filesystem.
  ASSERT_TRUE(Disk.Mount("--bind", (MountPoint / "sub").string(), BindPoint));

  const auto List = Drives();
  // The partition's mount is listed exactly once. The bind mount of the same device is not listed
  // as a second drive.
  EXPECT_EQ(std::count(List.begin(), List.end(), MountPoint.string()), 1);
  EXPECT_EQ(std::count(List.begin(), List.end(), BindPoint.string()), 0);

  // The mount point, a folder below it and the bind mount all lead to the same single extent on
  // the loop disk. It starts at 2048 * 512 = 1048576 bytes and is 40960 * 512 = 20971520 bytes
  // long.
  for (const fs::path& Path : {MountPoint, MountPoint / "sub", BindPoint}) {
    TVolumeDiskExtents Extents;
    SystemDriveBackend().GetVolumeExtents(Path.string() + "/", Extents);
    ASSERT_EQ(Extents.NumberOfDiskExtents, 1u) << Path;
    EXPECT_EQ(Extents.Extents[0].DiskName, Disk.DiskName()) << Path;
    EXPECT_EQ(Extents.Extents[0].StartingOffset, PartitionStart * 512) << Path;
    EXPECT_EQ(Extents.Extents[0].ExtentLength, PartitionSectors * 512) << Path;
  }
  // The disk size is the whole image, 33554432 bytes, not the partition's size.
  EXPECT_EQ(SystemDriveBackend().GetDiskSize(Disk.DiskName()), ImageBytes);
  if (HasTool("lsblk")) {
    // When lsblk is installed, it must agree on the partition's parent disk and on the disk's size
    // in bytes.
    EXPECT_EQ(RunCommand("lsblk -n -o PKNAME " + Disk.Partition()), Disk.DiskName() + "\n");
    EXPECT_EQ(RunCommand("lsblk -b -n -d -o SIZE /dev/" + Disk.DiskName()),
              std::to_string(ImageBytes) + "\n");
  }

  const TDriveIdentity Identity = SystemDriveBackend().IdentifyDriveOf(MountPoint.string());
  EXPECT_EQ(Identity.Device, Disk.Partition());
  EXPECT_EQ(Identity.Disk, "/dev/" + Disk.DiskName());
  EXPECT_EQ(Identity.Bus, TDriveBus::Loop);
  EXPECT_EQ(Identity.SizeInByte, ImageBytes);
  EXPECT_TRUE(Identity.Rotational.has_value());  // the kernel always says, for a loop device
  EXPECT_EQ(Identity.Model, "");
  // The bind mount gets no temperature reader.
  EXPECT_FALSE(SystemDriveBackend().TemperatureReaderOf(BindPoint.string()));

  TSSDInfo Info;  // a loop device answers neither request and has no identity in sysfs
  Info.SetDeviceName(Disk.DiskName());
  EXPECT_EQ(Info.Model, "");
  EXPECT_EQ(Info.ATAorSCSI, 0);
}

TEST(LoopDevice, FileMountedOntoAFileIsNoDrive) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root for losetup and mount";
  }
  for (const char* Tool : {"sfdisk", "losetup", "partx", "mkfs.ext4", "mount"}) {
    if (!HasTool(Tool)) {
      GTEST_SKIP() << Tool << " is not installed";
    }
  }
  // As containers mount /etc/hosts: the file is all that is mounted of its filesystem.
  TFixtureTree Folder;
  TLoopDisk Disk(Folder.Top());
  ASSERT_TRUE(Disk.Create());
  const fs::path MountPoint = Folder.Top() / "whole";
  ASSERT_TRUE(Disk.Mount("", Disk.Partition(), MountPoint));
  std::ofstream(MountPoint / "hosts") << "127.0.0.1 localhost\n";
  Folder.WriteFile("hosts", "");
  // Binds the file onto a file, then unmounts the original mount, so the bind is the only mount
  // left of this filesystem.
  ASSERT_TRUE(Disk.Mount("--bind", (MountPoint / "hosts").string(), Folder.Top() / "hosts"));
  ASSERT_TRUE(Disk.Unmount(MountPoint));

  const auto List = Drives();
  // A mount point that is a file is never listed as a drive.
  EXPECT_EQ(std::count(List.begin(), List.end(), (Folder.Top() / "hosts").string()), 0);
  TVolumeDiskExtents Extents;  // the file still leads to its disk
  SystemDriveBackend().GetVolumeExtents((Folder.Top() / "hosts").string(), Extents);
  ASSERT_EQ(Extents.NumberOfDiskExtents, 1u);
  EXPECT_EQ(Extents.Extents[0].DiskName, Disk.DiskName());
}

}  // namespace
