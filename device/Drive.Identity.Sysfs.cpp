/*
 * Builds the Linux description of the drive under a folder in steps: folder to device number,
 * device number to its volume and disks through the volume extents, and first disk name to its
 * sysfs identity. The folder step tries the path's own device number first, then the mount table.
 * Each step gives an empty identity on failure, and DescribeDriveOfFolder always sets Folder.
 */
#include "device/Drive.Identity.Sysfs.h"

#include "device/Block.Devices.h"
#include "device/Mountinfo.h"
#include "device/Sysfs.Identity.h"
#include "device/Sysfs.Text.h"
#include "device/uDiskFunctions.h"

TDriveIdentity DescribeDisk(const std::string& DiskName, const TDeviceRoots& Roots) {
  TDriveIdentity Identity;
  // A name that fails the check gives an empty identity before any path is built from it.
  if (!IsSafeDeviceName(DiskName)) {
    return Identity;
  }
  Identity.DiskName = DiskName;
  Identity.Disk = Roots.Dev + "/" + DiskName;
  const std::string Folder = Roots.Sys + "/block/" + DiskName;
  // The bus is judged from the disk's sysfs folder with its links resolved.
  Identity.Bus = BusOfDisk(DiskName, Platform::CanonicalPath(Folder));
  TSysfsIdentity Sysfs = ReadSysfsDiskIdentity(DiskName, Roots);
  Identity.Vendor = std::move(Sysfs.Vendor);
  Identity.Model = std::move(Sysfs.Model);
  Identity.Serial = std::move(Sysfs.Serial);
  Identity.Firmware = std::move(Sysfs.Firmware);
  Identity.Wwid = std::move(Sysfs.Wwid);
  std::uint64_t Flag = 0;
  // Rotational stays unknown when the attribute cannot be read.
  if (ReadDecimalAttribute(Folder + "/queue/rotational", Flag, 1)) {
    Identity.Rotational = Flag == 1;
  }
  // The && skips the Flag test when the read fails, so a value left over from the rotational read
  // is never used.
  Identity.Removable = ReadDecimalAttribute(Folder + "/removable", Flag, 1) && Flag == 1;
  Identity.SizeInByte = GetDiskSize(DiskName, Roots);
  return Identity;
}

TDriveIdentity DescribeDriveOfDevice(const Platform::TDeviceNumber& Device,
                                     const TDeviceRoots& Roots) {
  TBlockDevice Volume;
  if (!FindVolumeDevice(Device, Roots, Volume)) {
    return {};
  }
  // The disks exactly as the report's extents name them, so that both speak of one disk.
  TVolumeDiskExtents Extents;
  GetVolumeExtentsOfDevice(Device, Extents, Roots);
  TDriveIdentity Identity;
  if (!Extents.Extents.empty()) {
    // Without extents, only Device is set below.
    Identity = DescribeDisk(Extents.Extents.front().DiskName, Roots);
    Identity.Disks = DistinctDisks(Extents.Extents);
  }
  // Set after DescribeDisk, which leaves Device to its caller.
  Identity.Device = Roots.Dev + "/" + Volume.Name;
  return Identity;
}

namespace {

// A mount point this user may not look into (a folder of another user's, mode 0700) is still
// named by the mount table; the last mount on it is the one on top.
bool DeviceOfMountPoint(const std::string& Folder, const TDeviceRoots& Roots,
                        Platform::TDeviceNumber& Device) {
  std::string MountPoint = Folder;
  // Trailing slashes are stripped to match the mount table's form ("/mnt/usb/" becomes
  // "/mnt/usb"), but "/" is kept.
  while (MountPoint.size() > 1 && MountPoint.back() == '/') {
    MountPoint.pop_back();
  }
  bool Found = false;
  // There is no break: each match overwrites Device, which is how the last mount is taken.
  for (const TMountEntry& Mount : ReadMountTable(Roots)) {
    if (Mount.MountPoint == MountPoint) {
      Device = Mount.Device;
      Found = true;
    }
  }
  return Found;
}

}  // namespace

TDriveIdentity DescribeDriveOfFolder(const std::string& Folder, const TDeviceRoots& Roots) {
  TDriveIdentity Identity;
  Platform::TDeviceNumber Device;
  // The mount table is read only when the path's own device number cannot be had.
  if (Platform::DeviceOfPath(Folder, Device) || DeviceOfMountPoint(Folder, Roots, Device)) {
    Identity = DescribeDriveOfDevice(Device, Roots);
  }
  Identity.Folder = Folder;
  return Identity;
}
