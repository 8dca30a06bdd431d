/*
 * Merges a disk's own answers, gathered by TSSDInfo, into a system description. ReportModel always
 * comes from the answer, while model, firmware and serial only fill fields the description left
 * empty.
 */
#include "device/Drive.Identity.h"

#include <algorithm>

#include "device/uSSDInfo.h"

namespace {

// These match the ATAorSCSI values that TSSDInfo::SetDeviceName sets.
constexpr std::uint8_t AnsweredByAta = 1;
constexpr std::uint8_t AnsweredByScsi = 2;

void FillIfEmpty(std::string& Field, const std::string& Answer) {
  if (Field.empty()) {
    Field = Answer;
  }
}

}  // namespace

void AddAnsweredIdentity(TDriveIdentity& Identity, const TSSDInfo& Info) {
  // Set before the check, so a model taken from what the system keeps still reaches ReportModel.
  Identity.ReportModel = Info.Model;
  if (Info.Model.empty() || (Info.ATAorSCSI != AnsweredByAta && Info.ATAorSCSI != AnsweredByScsi)) {
    return;  // no request answered: the description already holds what the system keeps
  }
  FillIfEmpty(Identity.Model, Info.Model);
  FillIfEmpty(Identity.Firmware, Info.Firmware);
  if (Info.ATAorSCSI == AnsweredByAta) {
    FillIfEmpty(Identity.Serial, Info.Serial);
  }
}

void AskDiskItself(TDriveIdentity& Identity, const TDriveBackend& Backend) {
  if (Identity.DiskName.empty()) {
    return;
  }
  TSSDInfo Info(Backend);
  Info.SetDeviceName(Identity.DiskName);
  AddAnsweredIdentity(Identity, Info);
}

std::vector<std::string> DistinctDisks(const std::vector<TDiskExtent>& Extents) {
  std::vector<std::string> Disks;
  for (const TDiskExtent& Extent : Extents) {
    // The first occurrence is kept: extents on sda, sdb and sda give sda and sdb.
    if (std::find(Disks.begin(), Disks.end(), Extent.DiskName) == Disks.end()) {
      Disks.push_back(Extent.DiskName);
    }
  }
  return Disks;
}
