/*
 * Answers each backend question through the Linux functions over /proc, /sys and /dev, passing the
 * stored roots so that tests can point them at fixture trees. The roots are held by value and the
 * requests by pointer.
 */
#include "device/Drive.Backend.Linux.h"

#include <memory>
#include <utility>

#include "device/Disk.Temperature.h"
#include "device/Drive.Identity.Sysfs.h"
#include "device/Sysfs.Identity.h"

TLinuxDriveBackend::TLinuxDriveBackend(TDeviceRoots Roots, const TDiskRequests& Requests)
    : FRoots(std::move(Roots)), FRequests(&Requests) {}

void TLinuxDriveBackend::GetDriveLetters(TDriveLetters& DriveLetters) const {
  ::GetDriveLetters(DriveLetters, FRoots);
}

void TLinuxDriveBackend::GetVolumeExtents(const std::string& Drive,
                                          TVolumeDiskExtents& Extents) const {
  ::GetVolumeExtents(Drive, Extents, FRoots);
}

void TLinuxDriveBackend::GetDiskGeometry(const std::string& Disk, TDiskGeometryEx& Geometry) const {
  ::GetDiskGeometry(Disk, Geometry, FRoots);
}

TDriveIdentity TLinuxDriveBackend::DescribeDriveOf(const std::string& Folder) const {
  return DescribeDriveOfFolder(Folder, FRoots);
}

std::string TLinuxDriveBackend::DiskDevicePath(const std::string& Disk) const {
  // A Dev root of "/dev" and the disk "sda" give "/dev/sda".
  return FRoots.Dev + "/" + Disk;
}

TIdentity TLinuxDriveBackend::KeptIdentity(const std::string& Disk) const {
  return ReadSysfsIdentity(Disk, FRoots);
}

TTemperatureReader TLinuxDriveBackend::TemperatureReaderOf(const std::string& Folder) const {
  // The sensor is found once, now; it is held by shared_ptr so that every copy of the returned
  // std::function shares it and keeps it alive.
  auto Sensor = std::make_shared<TDiskTemperature>(TDiskTemperature::OfFolder(Folder, FRoots));
  // An empty function tells callers the disk has no sensor.
  if (!Sensor->HasSensor()) {
    return {};
  }
  return [Sensor] { return Sensor->ReadCelsius(); };
}
