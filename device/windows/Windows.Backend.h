#pragma once

#include <string>

#include "device/Drive.Backend.h"
#include "device/windows/Volume.Requests.h"

// Windows: drives, extents, sizes and descriptions from the volume and storage queries. Disks
// are named "PhysicalDrive" + number and opened under "\\.\". Windows keeps a disk's temperature
// behind a storage property that the system's headers here do not describe yet, so no disk has a
// sensor. Both requests must outlive it.
class TWindowsDriveBackend final : public TDriveBackend {
 public:
  TWindowsDriveBackend(const TVolumeRequests& Volumes, const TDiskRequests& Requests);

  void GetDriveLetters(TDriveLetters& DriveLetters) const override;
  void GetVolumeExtents(const std::string& Drive, TVolumeDiskExtents& Extents) const override;
  void GetDiskGeometry(const std::string& Disk, TDiskGeometryEx& Geometry) const override;
  TDriveIdentity DescribeDriveOf(const std::string& Folder) const override;
  std::string DiskDevicePath(const std::string& Disk) const override;
  const TDiskRequests& Requests() const override { return *FRequests; }
  TTemperatureReader TemperatureReaderOf(const std::string& Folder) const override;

 private:
  const TVolumeRequests* FVolumes;
  const TDiskRequests* FRequests;
};
