/*
 * Answers the drive backend's questions from two tables the caller fills in: disks by name in a
 * map, and drives in a vector kept in the order they were added. Each question about a drive or
 * folder first picks the drive whose mount point holds the path, with the longest match winning.
 * It then looks up that drive's disk names in the disk table. A name without a disk row gives zero
 * sizes or empty fields instead of failing. A temperature reader keeps this backend and a disk
 * name and looks the disk up again on every call, so later edits to the table show in its
 * readings.
 */
#include "device/Drive.Backend.Fake.h"

#include <utility>

namespace {

bool IsSeparator(char Character) {
  return Character == '/' || Character == '\\';
}

// Folder is MountPoint or lies under it: "/mnt/usb" holds "/mnt/usb/a", not "/mnt/usb2".
bool Holds(const std::string& MountPoint, const std::string& Folder) {
  // An empty mount point holds nothing, and a Folder shorter than MountPoint fails the compare, so
  // "/mnt" never holds "/mn".
  if (MountPoint.empty() || Folder.compare(0, MountPoint.size(), MountPoint) != 0) {
    return false;
  }
  // The prefix counts only at a boundary: equal lengths, a mount point that already ends in a
  // separator ("/" holds "/home"), or a separator right after the prefix.
  return Folder.size() == MountPoint.size() || IsSeparator(MountPoint.back()) ||
         IsSeparator(Folder[MountPoint.size()]);
}

}  // namespace

TFakeDriveBackend::TDisk& TFakeDriveBackend::AddDisk(const std::string& Name, TDisk Disk) {
  // Assigning through operator[] replaces an existing row; the returned reference stays valid
  // across later AddDisk calls, because std::map does not move its elements.
  return FDisks[Name] = std::move(Disk);
}

void TFakeDriveBackend::AddDrive(TDrive Drive) {
  FDrives.push_back(std::move(Drive));
}

const TFakeDriveBackend::TDrive* TFakeDriveBackend::DriveOf(const std::string& Folder) const {
  const TDrive* Found = nullptr;
  // With drives "/" and "/mnt/usb", the folder "/mnt/usb/x" is held by both; the lengths are 1 and
  // 8, so "/mnt/usb" wins. The strict > keeps the earlier drive on a tie.
  for (const TDrive& Drive : FDrives) {
    if (Holds(Drive.MountPoint, Folder) &&
        (Found == nullptr || Drive.MountPoint.size() > Found->MountPoint.size())) {
      // The pointer points into FDrives, so it is good only until the next AddDrive, which may
      // reallocate the vector.
      Found = &Drive;
    }
  }
  return Found;
}

const TFakeDriveBackend::TDisk* TFakeDriveBackend::DiskNamed(const std::string& Name) const {
  const auto Found = FDisks.find(Name);
  return Found == FDisks.end() ? nullptr : &Found->second;
}

void TFakeDriveBackend::GetDriveLetters(TDriveLetters& DriveLetters) const {
  // The count is reset and every slot is cleared, so names from an earlier call do not linger past
  // LetterCount.
  DriveLetters.LetterCount = 0;
  for (std::string& Letter : DriveLetters.Letters) {
    Letter.clear();
  }
  for (const TDrive& Drive : FDrives) {
    // Drives beyond the 100 slots of Letters are dropped without notice.
    if (DriveLetters.LetterCount >= DriveLetters.Letters.size()) {
      break;
    }
    DriveLetters.Letters[DriveLetters.LetterCount++] = Drive.MountPoint;
  }
}

void TFakeDriveBackend::GetVolumeExtents(const std::string& Drive,
                                         TVolumeDiskExtents& Extents) const {
  // Cleared first, so a path that no drive holds reports zero extents.
  Extents.Extents.clear();
  if (const TDrive* Found = DriveOf(Drive)) {
    for (const std::string& Name : Found->Disks) {
      const TDisk* Disk = DiskNamed(Name);
      // Each disk becomes one extent that starts at 0 and spans the whole disk; a name with no
      // disk row still gives an extent, with length 0.
      Extents.Extents.push_back({Name, 0, Disk != nullptr ? Disk->SizeInByte : 0});
    }
  }
  Extents.NumberOfDiskExtents = static_cast<std::uint32_t>(Extents.Extents.size());
}

void TFakeDriveBackend::GetDiskGeometry(const std::string& Disk, TDiskGeometryEx& Geometry) const {
  // Reset so that an unknown disk reports 0 bytes per sector and size 0, not TDisk's default of
  // 512.
  Geometry = {};
  if (const TDisk* Found = DiskNamed(Disk)) {
    Geometry.BytesPerSector = Found->BytesPerSector;
    Geometry.DiskSize = Found->SizeInByte;
  }
}

TDriveIdentity TFakeDriveBackend::DescribeDriveOf(const std::string& Folder) const {
  TDriveIdentity Identity;
  const TDrive* Drive = DriveOf(Folder);
  if (Drive != nullptr) {
    Identity.Device = Drive->Device;
    if (!Drive->Disks.empty()) {
      const std::string& First = Drive->Disks.front();
      if (const TDisk* Disk = DiskNamed(First)) {
        // Assigning the whole description overwrites the Device set above, so Device is set again
        // after it; the size comes from the table row.
        Identity = Disk->Description;
        Identity.Device = Drive->Device;
        Identity.SizeInByte = Disk->SizeInByte;
      }
      // Set even when the first name has no disk row, so the identification requests still get a
      // name.
      Identity.DiskName = First;
      Identity.Disk = DiskDevicePath(First);
      Identity.Disks = Drive->Disks;
    }
  }
  Identity.Folder = Folder;
  // Cleared even if the description holds one, because DescribeDriveOf must leave ReportModel to
  // the disk's own answers.
  Identity.ReportModel.clear();
  return Identity;
}

std::string TFakeDriveBackend::DiskDevicePath(const std::string& Disk) const {
  // The result does not depend on the name's style: "sdb" gives "/dev/sdb", and "PhysicalDrive1"
  // gives "/dev/PhysicalDrive1".
  return "/dev/" + Disk;
}

TIdentity TFakeDriveBackend::KeptIdentity(const std::string& Disk) const {
  const TDisk* Found = DiskNamed(Disk);
  return Found != nullptr ? Found->Kept : TIdentity{};
}

TTemperatureReader TFakeDriveBackend::TemperatureReaderOf(const std::string& Folder) const {
  const TDrive* Drive = DriveOf(Folder);
  // An empty function, meaning no sensor, is returned when no drive holds the folder, when the
  // drive has no disks, or when the first disk is unknown or has HasSensor false.
  if (Drive == nullptr || Drive->Disks.empty()) {
    return {};
  }
  const std::string Name = Drive->Disks.front();
  const TDisk* Disk = DiskNamed(Name);
  if (Disk == nullptr || !Disk->HasSensor) {
    return {};
  }
  // The disk is looked up again on each call, so a later AddDisk under the same name or a change
  // to Celsius shows in the next reading.
  return [this, Name]() -> std::optional<double> {
    const TDisk* Now = DiskNamed(Name);
    return Now != nullptr ? Now->Celsius : std::nullopt;
  };
}
