#include "device/uSSDInfo.h"

#include <utility>

#include "device/Drive.Backend.h"
#include "device/Identify.Parse.h"
#include "device/Sysfs.Text.h"

namespace {

// Each step that answers sets all three texts from its own answer, so the firmware and serial
// always belong to the same answer as the model.
void Take(TSSDInfo& Info, TIdentity Identity) {
  Info.Model = std::move(Identity.Model);
  Info.Firmware = std::move(Identity.Firmware);
  Info.Serial = std::move(Identity.Serial);
}

}  // namespace

TSSDInfo::TSSDInfo() : TSSDInfo(SystemDriveBackend()) {}

TSSDInfo::TSSDInfo(const TDriveBackend& Backend) : FBackend(&Backend) {}

void TSSDInfo::SetDeviceName(const std::string& Harddisk) {
  DeviceName = FBackend->DiskDevicePath(Harddisk);
  Model.clear();
  Firmware.clear();
  Serial.clear();
  // An empty name (no disk found under the volume) or one with a path or a second namespace
  // prefix in it opens nothing.
  if (!IsSafeDeviceName(Harddisk) || Harddisk.find_first_of("\\:") != std::string::npos) {
    return;
  }
  const TDiskRequests& Requests = FBackend->Requests();
  const Platform::TPassThroughAnswer Ata = Requests.IdentifyDevice(DeviceName);
  if (Ata.Opened && IsAtaAnswerUsable(Ata)) {
    Take(*this, ParseIdentifyDevice(Ata.Data));
    if (!Model.empty()) {
      ATAorSCSI = 1;
      return;
    }
  }
  const Platform::TPassThroughAnswer Scsi = Requests.Inquiry(DeviceName);
  if (Scsi.Opened && IsAnswerUsable(Scsi)) {
    Take(*this, ParseInquiry(Scsi.Data));
    if (!Model.empty()) {
      ATAorSCSI = 2;
      return;
    }
  }
  TIdentity Kept = FBackend->KeptIdentity(Harddisk);
  if (!Kept.Model.empty()) {
    Take(*this, std::move(Kept));
  }
}
