#pragma once

#include <string>

#include "device/Device.Roots.h"
#include "device/Drive.Identity.h"
#include "platform/Device.Backend.h"

// What sysfs says of the drive under a folder: the Linux backend's DescribeDriveOf, and its
// steps for callers that know more than a folder.

// What sysfs says of a whole disk ("sda", "nvme0n1"): identity, bus, rotational, removable and
// size. Device, Disks and ReportModel are left to the caller.
TDriveIdentity DescribeDisk(const std::string& DiskName, const TDeviceRoots& Roots);

// The description of the disk under the filesystem of device number Device (st_dev of a
// folder): everything but ReportModel and Folder.
TDriveIdentity DescribeDriveOfDevice(const Platform::TDeviceNumber& Device,
                                     const TDeviceRoots& Roots);

// The description of the first disk under the filesystem that holds Folder (also a mount point
// this user may not look into).
TDriveIdentity DescribeDriveOfFolder(const std::string& Folder, const TDeviceRoots& Roots);
