#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "device/Disk.Requests.h"
#include "device/Drive.Identity.h"
#include "device/Identify.Parse.h"
#include "device/uDiskFunctions.h"

// Degrees Celsius of one disk now, nullopt when the sensor says nothing sensible; an empty
// function when the disk has no sensor.
using TTemperatureReader = std::function<std::optional<double>()>;

// What the tool asks of the system about drives and disks. Linux answers from /proc and /sys,
// Windows from its volume and storage queries, the fake from tables a test fills in; which one
// the programs use is chosen once, in SystemDriveBackend(). None of these raise or show anything:
// a failure gives an empty list, no extents, 0 or an empty identity.
class TDriveBackend {
 public:
  virtual ~TDriveBackend() = default;

  // Drives the user may test, in the system's order: mount points without a trailing separator
  // ("/" stays "/") on Linux, a letter and a colon ("C:") on Windows.
  virtual void GetDriveLetters(TDriveLetters& DriveLetters) const = 0;
  // Drive: a mount point or any path on the volume (e.g. a DrivePath).
  virtual void GetVolumeExtents(const std::string& Drive, TVolumeDiskExtents& Extents) const = 0;
  // Disk: a disk name as GetVolumeExtents gives it. Leaves DiskSize at 0 on every failure.
  virtual void GetDiskGeometry(const std::string& Disk, TDiskGeometryEx& Geometry) const = 0;
  // Size in bytes, 0 when unknown.
  std::int64_t GetDiskSize(const std::string& Disk) const;

  // What the system keeps of the first disk under the filesystem that holds Folder: everything
  // of TDriveIdentity but ReportModel, without asking the disk itself.
  virtual TDriveIdentity DescribeDriveOf(const std::string& Folder) const = 0;
  // The description, completed by the disk's own answers to the identification requests.
  TDriveIdentity IdentifyDriveOf(const std::string& Folder) const;

  // The path the identification requests open for a disk name ("/dev/sda",
  // "\\.\PhysicalDrive0"), and where they go.
  virtual std::string DiskDevicePath(const std::string& Disk) const = 0;
  virtual const TDiskRequests& Requests() const = 0;
  // Model, firmware and serial as the requests would have said them, from what the system keeps;
  // asked when neither request is answered. Empty where the system keeps nothing.
  virtual TIdentity KeptIdentity(const std::string& Disk) const;

  // The temperature sensor of the first disk under the filesystem that holds Folder, found now
  // and read cheaply later (between writes).
  virtual TTemperatureReader TemperatureReaderOf(const std::string& Folder) const = 0;
};

// This system's backend: the only place that chooses between Linux and Windows.
const TDriveBackend& SystemDriveBackend();
