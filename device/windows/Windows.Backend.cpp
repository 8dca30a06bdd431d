#include "device/windows/Windows.Backend.h"

#include "device/windows/Windows.DiskFunctions.h"
#include "device/windows/Windows.Identity.h"

TWindowsDriveBackend::TWindowsDriveBackend(const TVolumeRequests& Volumes,
                                           const TDiskRequests& Requests)
    : FVolumes(&Volumes), FRequests(&Requests) {}

void TWindowsDriveBackend::GetDriveLetters(TDriveLetters& DriveLetters) const {
  ListDriveLetters(*FVolumes, DriveLetters);
}

void TWindowsDriveBackend::GetVolumeExtents(const std::string& Drive,
                                            TVolumeDiskExtents& Extents) const {
  QueryVolumeExtents(*FVolumes, Drive, Extents);
}

void TWindowsDriveBackend::GetDiskGeometry(const std::string& Disk,
                                           TDiskGeometryEx& Geometry) const {
  QueryDiskGeometry(*FVolumes, Disk, Geometry);
}

TDriveIdentity TWindowsDriveBackend::DescribeDriveOf(const std::string& Folder) const {
  return DescribeWindowsDrive(*FVolumes, Folder);
}

std::string TWindowsDriveBackend::DiskDevicePath(const std::string& Disk) const {
  return "\\\\.\\" + Disk;
}

TTemperatureReader TWindowsDriveBackend::TemperatureReaderOf(const std::string&) const {
  return {};
}
