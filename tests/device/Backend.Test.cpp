/*
 * Tests the platform file and pass-through helpers and the drive backend against the real system.
 * It covers ReadSmallFile's size limit and its refusals, and ATA IDENTIFY and SCSI INQUIRY sent to
 * paths that are not disks. It also runs the backend's real drive listing, extents and disk sizes.
 * Each test that opens devices counts the entries in /proc/self/fd before and after, so a
 * descriptor that a call leaves open shows up as a higher count.
 */
#include "platform/Device.Backend.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "Fixture.Tree.h"
#include "device/Drive.Backend.h"
#include "device/uDiskFunctions.h"
#include "device/uSSDInfo.h"

namespace {

namespace fs = std::filesystem;

// Any descriptor that the listing itself uses is counted the same way in every call, so only the
// difference between two counts matters.
std::size_t OpenDescriptorCount() {
  std::size_t Count = 0;
  for ([[maybe_unused]] const auto& Entry : fs::directory_iterator("/proc/self/fd")) {
    ++Count;
  }
  return Count;
}

TEST(DeviceBackend, ReadsSmallFilesAndRefusesWhatItCannotOrShouldNot) {
  TFixtureTree Tree;
  Tree.WriteFile("big", std::string(10000, 'x'));
  std::string Contents = "old";
  EXPECT_TRUE(Platform::ReadSmallFile((Tree.Top() / "big").string(), Contents));
  EXPECT_EQ(Contents.size(), 10000u);
  // A limit of 9999 bytes refuses the 10000-byte file, and the contents read earlier are cleared
  // rather than kept.
  EXPECT_FALSE(Platform::ReadSmallFile((Tree.Top() / "big").string(), Contents, 9999));
  EXPECT_TRUE(Contents.empty());
  EXPECT_FALSE(Platform::ReadSmallFile((Tree.Top() / "missing").string(), Contents));
  EXPECT_FALSE(Platform::ReadSmallFile(Tree.Top().string(), Contents));  // a folder
  // /proc reports a size of 0 however much it holds.
  EXPECT_TRUE(Platform::ReadSmallFile("/proc/self/mountinfo", Contents));
  // Finding the " - " separator that every mountinfo line carries shows the whole text was read,
  // not the zero bytes the reported size would allow.
  EXPECT_NE(Contents.find(" - "), std::string::npos);
}

TEST(DeviceBackend, PassThroughToWhatIsNotADiskGivesNothing) {
  TFixtureTree Tree;
  Tree.WriteFile("plain", std::string(600, 'A'));
  const std::string Fifo = (Tree.Top() / "fifo").string();
  ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
  const std::size_t Before = OpenDescriptorCount();
  // The four paths are a missing path, a 600-byte plain file, a FIFO and a folder; none of them
  // may even count as opened.
  for (const std::string& Path : {std::string("/nonexistent/sdz"), (Tree.Top() / "plain").string(),
                                  Fifo, Tree.Top().string()}) {
    for (const auto& Answer : {Platform::AtaIdentifyDevice(Path), Platform::ScsiInquiry(Path)}) {
      EXPECT_FALSE(Answer.Opened) << Path;
      EXPECT_FALSE(Answer.Sent) << Path;
      // The first data byte stays 0, so a failed request never hands back any answer bytes.
      EXPECT_EQ(Answer.Data[0], 0) << Path;
    }
  }
  // A character device that knows no SG_IO: opened, refused.
  for (const auto& Answer :
       {Platform::AtaIdentifyDevice("/dev/null"), Platform::ScsiInquiry("/dev/null")}) {
    EXPECT_TRUE(Answer.Opened);
    EXPECT_FALSE(Answer.Sent);
  }
  // Every request above, including the two that did open /dev/null, must have closed its
  // descriptor again.
  EXPECT_EQ(OpenDescriptorCount(), Before);
}

// The real queries on this machine: whatever the disks and the rights, no crash, no descriptor
// left open, and a model is always trimmed.
TEST(DeviceBackend, RealQueriesLeaveNoDescriptorOpen) {
  const auto Disks = Platform::ListFolder("/sys/block");
  if (Disks.empty()) {
    GTEST_SKIP() << "no /sys/block here";
  }
  const std::size_t Before = OpenDescriptorCount();
  TDriveLetters Drives;
  SystemDriveBackend().GetDriveLetters(Drives);
  for (std::size_t Index = 0; Index < Drives.LetterCount; ++Index) {
    TVolumeDiskExtents Extents;
    SystemDriveBackend().GetVolumeExtents(Drives.Letters[Index], Extents);
    // Every extent of every listed drive must name a disk whose size the backend reads as
    // positive.
    for (const auto& Extent : Extents.Extents) {
      EXPECT_GT(SystemDriveBackend().GetDiskSize(Extent.DiskName), 0) << Extent.DiskName;
    }
  }
  for (const std::string& Disk : Disks) {
    TSSDInfo Info;
    Info.SetDeviceName(Disk);
    EXPECT_EQ(Info.DeviceName, "/dev/" + Disk);
    // ATAorSCSI ends at 2 or lower, whatever the disk answered.
    EXPECT_LE(Info.ATAorSCSI, 2);
    if (!Info.Model.empty()) {
      // Bytes at or below 32, that is space and control characters, must not remain at either end
      // of the model.
      EXPECT_GT(static_cast<unsigned char>(Info.Model.front()), 32);
      EXPECT_GT(static_cast<unsigned char>(Info.Model.back()), 32);
    }
  }
  EXPECT_EQ(OpenDescriptorCount(), Before);
}

}  // namespace
