#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "device/Drive.Backend.h"

// Drives and disks from tables the caller fills in: for tests of whatever asks about drives,
// without the machine's own disks or rights. It keeps the same contract as the system's backends
// (tests/device/Backend.Contract.Test.cpp). Requests must outlive it; a temperature reader reads
// the table at the time of reading, so the backend must outlive its readers.
class TFakeDriveBackend final : public TDriveBackend {
 public:
  struct TDisk {
    std::int64_t SizeInByte = 0;
    std::uint32_t BytesPerSector = 512;
    // What the system keeps of the disk: vendor, model, serial, firmware, wwid, bus,
    // rotational, removable (the other fields are the backend's to fill).
    TDriveIdentity Description;
    TIdentity Kept;  // what KeptIdentity gives
    bool HasSensor = false;
    std::optional<double> Celsius;
  };
  struct TDrive {
    std::string MountPoint;          // "/mnt/usb", "C:"; the drive list names it so
    std::string Device;              // the volume's device, "/dev/sdb1"
    std::vector<std::string> Disks;  // the disks under the volume, first one first
  };

  explicit TFakeDriveBackend(const TDiskRequests& Requests) : FRequests(&Requests) {}

  // Name: "sdb", "PhysicalDrive1"; a second disk of the same name replaces the first.
  TDisk& AddDisk(const std::string& Name, TDisk Disk);
  // Drives are listed in the order they were added.
  void AddDrive(TDrive Drive);

  void GetDriveLetters(TDriveLetters& DriveLetters) const override;
  void GetVolumeExtents(const std::string& Drive, TVolumeDiskExtents& Extents) const override;
  void GetDiskGeometry(const std::string& Disk, TDiskGeometryEx& Geometry) const override;
  TDriveIdentity DescribeDriveOf(const std::string& Folder) const override;
  std::string DiskDevicePath(const std::string& Disk) const override;
  const TDiskRequests& Requests() const override { return *FRequests; }
  TIdentity KeptIdentity(const std::string& Disk) const override;
  TTemperatureReader TemperatureReaderOf(const std::string& Folder) const override;

 private:
  // The drive whose mount point holds Folder (the longest that does), or null.
  const TDrive* DriveOf(const std::string& Folder) const;
  const TDisk* DiskNamed(const std::string& Name) const;

  const TDiskRequests* FRequests;
  std::vector<TDrive> FDrives;
  std::map<std::string, TDisk> FDisks;
};
