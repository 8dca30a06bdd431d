#pragma once

#include <cstdint>
#include <string>

class TDriveBackend;

// Identification of one disk: model, firmware and serial, asked first by ATA IDENTIFY
// DEVICE, then by SCSI INQUIRY, then (when neither is answered) taken from what the system
// keeps of them (sysfs on Linux; nothing on Windows).
class TSSDInfo {
 public:
  TSSDInfo();  // this system's backend
  // Backend: where the requests go and what the system keeps; it must outlive the object.
  explicit TSSDInfo(const TDriveBackend& Backend);

  // Harddisk: a disk name such as "sda" ("/dev/sda") or "PhysicalDrive0" ("\\.\PhysicalDrive0");
  // DeviceName becomes the path the backend opens for it.
  void SetDeviceName(const std::string& Harddisk);

  std::string Model;
  std::string Firmware;
  std::string Serial;
  std::string DeviceName;
  // 1: IDENTIFY gave the model, 2: INQUIRY did; otherwise as it was (0 when made).
  std::uint8_t ATAorSCSI = 0;

 private:
  const TDriveBackend* FBackend;
};
