// What every drive backend promises its callers, run against Linux (over a fixture sysfs), Windows
// (over recorded volume answers) and the fake: each rig builds the same machine, one drive on one
// disk, in its own system's terms.
#include "device/Drive.Backend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Fixture.Tree.h"
#include "Recorded.Disk.h"
#include "device/Drive.Backend.Fake.h"
#include "device/Drive.Backend.Linux.h"
#include "device/uSSDInfo.h"
#include "device/windows/Windows.Backend.h"
#include "windows/Recorded.Volumes.h"

namespace {

constexpr std::int64_t DiskSize = 1000000LL * 512;

// Every rig: the drive's name in the list, a folder on it, a folder on no drive, the disk
// under it, and whether the system keeps an identity and a sensor for it.
struct TRigFacts {
  std::string Drive;
  std::string Folder;
  std::string Elsewhere;
  std::string DiskName;
  bool KeepsIdentity;
  std::optional<double> Celsius;  // nullopt: no sensor
};

// A SCSI disk sda (a USB stick's bridge) with partition sda1 mounted on the test's own folder,
// whose real device number the fixture maps to sda1; drivetemp's sensor under it.
class TLinuxRig {
 public:
  TLinuxRig() {
    const std::string Scsi = "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0";
    Tree.AddScsiDisk(Scsi, "sda", 8, 0, DiskSize / 512, "SanDisk", "Cruzer Blade", "1.00");
    Tree.AddPartition("sda", "sda1", 8, 1, 2048, 900000);
    Tree.WriteFile("sys/devices/" + Scsi + "/hwmon/hwmon1/temp1_input", "41850\n");
    Tree.WriteFile("on/drive/.keep", "");
    Platform::TDeviceNumber Real;
    Platform::DeviceOfPath(Tree.Top().string(), Real);
    const std::string Number = std::to_string(Real.Major) + ":" + std::to_string(Real.Minor);
    if (Real.Major != 0) {
      Tree.Link("sys/dev/block/" + Number, "../../" + Tree.FolderOf("sda1").substr(4));
    }
    Tree.SetMountinfo("40 1 " + Number + " / " + Tree.Top().string() +
                      " rw shared:1 - ext4 /dev/sda1 rw\n");
  }

  const TDriveBackend& Backend() const { return FBackend; }
  TRigFacts Facts() const {
    return {Tree.Top().string(),
            (Tree.Top() / "on/drive").string(),
            "/nonexistent/varnell",
            "sda",
            true,
            41.85};
  }

  TRecordedRequests Requests;

 private:
  TFixtureTree Tree;
  TLinuxDriveBackend FBackend{Tree.Roots(), Requests};
};

// C: on PhysicalDrive0, as Windows answers; Windows keeps no identity beside the requests' and
// shows no sensor.
class TWindowsRig {
 public:
  TWindowsRig() {
    Volumes.DriveStrings = std::string("A:\\\0C:\\\0", 8);
    Volumes.Types = {{"A:\\", 2}, {"C:\\", 3}};
    Volumes.Targets = {{"C:", "\\Device\\HarddiskVolume3"}};
    Volumes.Extents = {{"\\\\.\\C:", {true, true, {{0, 1048576, DiskSize - 1048576}}}}};
    Volumes.Geometries = {{"\\\\.\\PhysicalDrive0", {true, true, 512, DiskSize}}};
  }

  const TDriveBackend& Backend() const { return FBackend; }
  TRigFacts Facts() const {
    return {"C:", "C:\\tests\\", "\\\\server\\share\\", "PhysicalDrive0", false, std::nullopt};
  }

  TRecordedRequests Requests;

 private:
  TRecordedVolumes Volumes;
  TWindowsDriveBackend FBackend{Volumes, Requests};
};

class TFakeRig {
 public:
  TFakeRig() {
    TFakeDriveBackend::TDisk Disk;
    Disk.SizeInByte = DiskSize;
    Disk.Description.Model = "Cruzer Blade";
    Disk.Kept = {"SanDisk Cruzer Blade", "1.00", ""};
    Disk.HasSensor = true;
    Disk.Celsius = 41.85;
    FBackend.AddDisk("sdb", Disk);
    FBackend.AddDrive({"/home", "/dev/sda2", {"sda"}});
    FBackend.AddDrive({"/mnt/usb", "/dev/sdb1", {"sdb"}});
  }

  const TDriveBackend& Backend() const { return FBackend; }
  TRigFacts Facts() const {
    return {"/mnt/usb", "/mnt/usb/tests", "/mnt/usb2", "sdb", true, 41.85};
  }

  TRecordedRequests Requests;

 private:
  TFakeDriveBackend FBackend{Requests};
};

template <typename TRig>
class DriveBackendContract : public ::testing::Test {
 protected:
  TRig Rig;
  const TDriveBackend& Backend = Rig.Backend();
  const TRigFacts Facts = Rig.Facts();
};

using TRigs = ::testing::Types<TLinuxRig, TWindowsRig, TFakeRig>;
TYPED_TEST_SUITE(DriveBackendContract, TRigs);

TYPED_TEST(DriveBackendContract, ListsTheDriveAndFindsItsDiskFromAnyFolderOnIt) {
  TDriveLetters Drives;
  Drives.LetterCount = 42;
  this->Backend.GetDriveLetters(Drives);
  ASSERT_LE(Drives.LetterCount, Drives.Letters.size());
  const auto End = Drives.Letters.begin() + Drives.LetterCount;
  EXPECT_NE(std::find(Drives.Letters.begin(), End, this->Facts.Drive), End);
  EXPECT_TRUE(
      std::all_of(End, Drives.Letters.end(), [](const auto& Name) { return Name.empty(); }));

  for (const std::string& Path : {this->Facts.Drive, this->Facts.Folder}) {
    TVolumeDiskExtents Extents;
    Extents.Extents.push_back({"stale", 1, 1});
    this->Backend.GetVolumeExtents(Path, Extents);
    ASSERT_EQ(Extents.NumberOfDiskExtents, 1u) << Path;
    ASSERT_EQ(Extents.Extents.size(), 1u) << Path;
    EXPECT_EQ(Extents.Extents[0].DiskName, this->Facts.DiskName) << Path;
  }
  TVolumeDiskExtents Nowhere;
  Nowhere.NumberOfDiskExtents = 7;
  Nowhere.Extents.push_back({"stale", 1, 1});
  this->Backend.GetVolumeExtents(this->Facts.Elsewhere, Nowhere);
  EXPECT_EQ(Nowhere.NumberOfDiskExtents, 0u);
  EXPECT_TRUE(Nowhere.Extents.empty());
}

TYPED_TEST(DriveBackendContract, DiskSizeOrZero) {
  EXPECT_EQ(this->Backend.GetDiskSize(this->Facts.DiskName), DiskSize);
  for (const std::string& Disk : {std::string(), std::string(".."), "../" + this->Facts.DiskName,
                                  std::string("nosuchdisk"), this->Facts.DiskName + "/x"}) {
    EXPECT_EQ(this->Backend.GetDiskSize(Disk), 0) << Disk;
  }
}

// The disk is asked IDENTIFY first, INQUIRY when that gives no model, and what the system keeps
// stands in when neither answers; the description of the disk is the system's either way.
TYPED_TEST(DriveBackendContract, IdentityAsksTheDiskAtItsPathAndFallsBackInOrder) {
  struct TCase {
    const char* What;
    Platform::TPassThroughAnswer Ata, Scsi;
    std::string ReportModel;  // empty: what the system keeps
    int AtaCalls, ScsiCalls;
  };
  const TCase Cases[] = {
      {"IDENTIFY", IdentifyAnswer("  Model A  ", "F1", "S1"), InquiryAnswer("V P", "1"), "Model A",
       1, 0},
      {"INQUIRY", Refused(), InquiryAnswer("VENDOR  PRODUCT         ", "1"), "VENDOR  PRODUCT", 1,
       1},
      {"IDENTIFY without a model", IdentifyAnswer("", "F1", "S1"), Refused(), "", 1, 1},
      {"neither", Refused(), Refused(), "", 1, 1},
  };
  const std::string Kept = this->Backend.KeptIdentity(this->Facts.DiskName).Model;
  EXPECT_EQ(!Kept.empty(), this->Facts.KeepsIdentity);
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    auto& Requests = this->Rig.Requests;
    Requests.Ata = Case.Ata;
    Requests.Scsi = Case.Scsi;
    Requests.AtaCalls = Requests.ScsiCalls = 0;
    const TDriveIdentity Identity = this->Backend.IdentifyDriveOf(this->Facts.Folder);
    EXPECT_EQ(Identity.Folder, this->Facts.Folder);
    EXPECT_EQ(Identity.DiskName, this->Facts.DiskName);
    ASSERT_FALSE(Identity.Disks.empty());
    EXPECT_EQ(Identity.Disks.front(), this->Facts.DiskName);
    EXPECT_EQ(Identity.Disk, this->Backend.DiskDevicePath(this->Facts.DiskName));
    EXPECT_FALSE(Identity.Device.empty());
    EXPECT_EQ(Identity.SizeInByte, DiskSize);
    EXPECT_EQ(Identity.ReportModel, Case.ReportModel.empty() ? Kept : Case.ReportModel);
    EXPECT_EQ(Requests.LastPath, Identity.Disk);
    EXPECT_EQ(Requests.AtaCalls, Case.AtaCalls);
    EXPECT_EQ(Requests.ScsiCalls, Case.ScsiCalls);
  }
}

TYPED_TEST(DriveBackendContract, AFolderOnNoDriveHasOnlyItsNameAndAsksNothing) {
  this->Rig.Requests.Ata = IdentifyAnswer("Model", "", "");
  const TDriveIdentity Identity = this->Backend.IdentifyDriveOf(this->Facts.Elsewhere);
  EXPECT_EQ(Identity.Folder, this->Facts.Elsewhere);
  EXPECT_EQ(Identity.DiskName, "");
  EXPECT_EQ(Identity.ReportModel, "");
  EXPECT_EQ(Identity.SizeInByte, 0);
  EXPECT_EQ(this->Rig.Requests.AtaCalls + this->Rig.Requests.ScsiCalls, 0);
  EXPECT_FALSE(this->Backend.TemperatureReaderOf(this->Facts.Elsewhere));
}

TYPED_TEST(DriveBackendContract, TemperatureOfTheDiskUnderAFolder) {
  const TTemperatureReader Reader = this->Backend.TemperatureReaderOf(this->Facts.Folder);
  ASSERT_EQ(static_cast<bool>(Reader), this->Facts.Celsius.has_value());
  if (Reader) {
    ASSERT_TRUE(Reader().has_value());
    EXPECT_DOUBLE_EQ(*Reader(), *this->Facts.Celsius);
  }
}

// A name with a path or a namespace in it is never opened, whatever the system.
TYPED_TEST(DriveBackendContract, NamesThatAreNoDiskAreNeverOpened) {
  this->Rig.Requests.Ata = IdentifyAnswer("Model", "", "");
  for (const std::string Name : {"", ".", "..", "a/b", "a\\b", "C:"}) {
    TSSDInfo Info(this->Backend);
    Info.SetDeviceName(Name);
    EXPECT_EQ(Info.DeviceName, this->Backend.DiskDevicePath(Name));
    EXPECT_EQ(Info.Model, "") << Name;
  }
  EXPECT_EQ(this->Rig.Requests.AtaCalls + this->Rig.Requests.ScsiCalls, 0);
}

}  // namespace
