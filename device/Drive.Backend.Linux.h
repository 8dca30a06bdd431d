#pragma once

#include <string>

#include "device/Device.Roots.h"
#include "device/Drive.Backend.h"

// Linux: drives from the mount table, disks and their identity and sensors from sysfs, under
// Roots (tests hand fixture trees in place of /proc, /sys and /dev). Requests must outlive it.
class TLinuxDriveBackend final : public TDriveBackend {
 public:
  TLinuxDriveBackend(TDeviceRoots Roots, const TDiskRequests& Requests);

  void GetDriveLetters(TDriveLetters& DriveLetters) const override;
  void GetVolumeExtents(const std::string& Drive, TVolumeDiskExtents& Extents) const override;
  void GetDiskGeometry(const std::string& Disk, TDiskGeometryEx& Geometry) const override;
  TDriveIdentity DescribeDriveOf(const std::string& Folder) const override;
  std::string DiskDevicePath(const std::string& Disk) const override;
  const TDiskRequests& Requests() const override { return *FRequests; }
  TIdentity KeptIdentity(const std::string& Disk) const override;
  TTemperatureReader TemperatureReaderOf(const std::string& Folder) const override;

  const TDeviceRoots& Roots() const { return FRoots; }

 private:
  TDeviceRoots FRoots;
  const TDiskRequests* FRequests;
};
