// The one place that chooses this system's drive backend. Every other file of device/ builds on
// every system, so the Windows logic runs its tests on Linux over recorded answers and the other
// way round.
#include "device/Drive.Backend.h"

#ifdef _WIN32
#include "device/windows/Windows.Backend.h"
#include "platform/Volume.Backend.h"
#else
#include "device/Drive.Backend.Linux.h"
#endif

#ifdef _WIN32

namespace {

class TSystemVolumeRequests final : public TVolumeRequests {
 public:
  std::string LogicalDriveStrings() const override { return Platform::LogicalDriveStrings(); }
  std::uint32_t DriveType(const std::string& Root) const override {
    return Platform::DriveType(Root);
  }
  std::string DosDeviceTarget(const std::string& Drive) const override {
    return Platform::DosDeviceTarget(Drive);
  }
  Platform::TVolumeExtentsAnswer VolumeDiskExtents(const std::string& VolumePath) const override {
    return Platform::VolumeDiskExtents(VolumePath);
  }
  Platform::TDiskGeometryAnswer DiskGeometry(const std::string& DiskPath) const override {
    return Platform::DiskGeometry(DiskPath);
  }
  Platform::TStoragePropertyAnswer StorageProperty(const std::string& DiskPath,
                                                   std::uint32_t PropertyId) const override {
    return Platform::StorageProperty(DiskPath, PropertyId);
  }
};

}  // namespace

const TVolumeRequests& SystemVolumeRequests() {
  static const TSystemVolumeRequests Requests;
  return Requests;
}

const TDriveBackend& SystemDriveBackend() {
  static const TWindowsDriveBackend Backend(SystemVolumeRequests(), SystemDiskRequests());
  return Backend;
}

#else

const TDriveBackend& SystemDriveBackend() {
  static const TLinuxDriveBackend Backend(TDeviceRoots{}, SystemDiskRequests());
  return Backend;
}

#endif
