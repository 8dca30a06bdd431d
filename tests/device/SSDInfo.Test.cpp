/*
 * Tests how TSSDInfo fills Model, Firmware, Serial and ATAorSCSI for a device name. The ATA
 * IDENTIFY and SCSI INQUIRY answers come from TRecordedRequests, passed through a
 * TLinuxDriveBackend over a fixture tree. IDENTIFY is asked first, and INQUIRY only when IDENTIFY
 * gives no usable model; sense data, host status and all-space or all-NUL text decide what counts
 * as usable. When neither request gives a model, the identity texts in the sysfs tree are used,
 * and names that are not plain device names send nothing.
 */
#include "device/uSSDInfo.h"

#include <gtest/gtest.h>

#include <string>

#include "Fixture.Tree.h"
#include "Recorded.Disk.h"
#include "device/Drive.Backend.Linux.h"
#include "device/Identify.Parse.h"

namespace {

using Platform::TPassThroughAnswer;

// One row holds the two recorded answers and the expected texts. It also holds the expected
// ATAorSCSI (1 for IDENTIFY, 2 for INQUIRY, otherwise the 3 the loop presets) and the expected
// number of INQUIRY requests.
struct TIdentifyCase {
  const char* What;
  TPassThroughAnswer Ata;
  TPassThroughAnswer Scsi;
  std::string Model, Firmware, Serial;
  std::uint8_t ATAorSCSI;
  int ScsiCalls;
};

// Adds 18 bytes of sense data to an answer with SCSI status Status, 0x02 by default. The sense key
// goes in byte 1 for response codes 0x72 and above, and in byte 2 for lower codes such as 0x70.
TPassThroughAnswer WithSense(TPassThroughAnswer Answer, std::uint8_t ResponseCode, std::uint8_t Key,
                             std::uint8_t Status = 0x02) {
  Answer.ScsiStatus = Status;
  Answer.SenseLength = 18;
  Answer.Sense[0] = ResponseCode;
  Answer.Sense[ResponseCode >= 0x72 ? 1 : 2] = Key;
  return Answer;
}

TEST(SSDInfo, AsksAtaFirstThenScsiAndKeepsTheAnsweringOne) {
  const auto Padded = IdentifyAnswer("Samsung SSD 860 EVO 500GB               ", "1023    ",
                                     "      S3Z1NB0K123456");
  const auto Inquiry = InquiryAnswer("SanDisk Cruzer Blade    ", "1.00", "4C530001");
  // A padded ATA model is trimmed. A model of only spaces or NULs counts as no answer, so INQUIRY
  // is asked. Sense key 0x05 refuses IDENTIFY, while 0x01 and 0x00 leave it good. INQUIRY never
  // gives a serial, joins vendor and product, trims control characters only at the ends, and turns
  // each byte above 127 into its two-byte UTF-8 form, so 0xE9 becomes é.
  const TIdentifyCase Cases[] = {
      {"padded ATA model", Padded, Inquiry, "Samsung SSD 860 EVO 500GB", "1023", "S3Z1NB0K123456",
       1, 0},
      {"all-space ATA model", IdentifyAnswer(std::string(40, ' '), "FW01    ", "X"), Inquiry,
       "SanDisk Cruzer Blade", "1.00", "4C530001", 2, 1},
      {"all-NUL ATA answer", Answered(), Inquiry, "SanDisk Cruzer Blade", "1.00", "4C530001", 2, 1},
      {"ATA refused, vendor + product", Refused(),
       InquiryAnswer("ATA     Samsung SSD 860 ", "4B6Q"), "ATA     Samsung SSD 860", "4B6Q", "", 2,
       1},
      {"ATA refused by sense", WithSense(Padded, 0x72, 0x05), Inquiry, "SanDisk Cruzer Blade",
       "1.00", "4C530001", 2, 1},
      {"ATA good with recovered sense", WithSense(Padded, 0x72, 0x01), Inquiry,
       "Samsung SSD 860 EVO 500GB", "1023", "S3Z1NB0K123456", 1, 0},
      {"ATA good with fixed no-sense", WithSense(Padded, 0x70, 0x00), Inquiry,
       "Samsung SSD 860 EVO 500GB", "1023", "S3Z1NB0K123456", 1, 0},
      {"ATA host error",
       [&] {
         // The same good IDENTIFY data, but the nonzero host status makes the answer count as
         // refused.
         auto Answer = Padded;
         Answer.HostStatus = 0x01;
         return Answer;
       }(),
       Refused(), "", "", "", 3, 1},
      {"INQUIRY with sense data", Refused(), WithSense(Inquiry, 0x70, 0x05, 0x00), "", "", "", 3,
       1},
      {"INQUIRY all spaces", Refused(), InquiryAnswer(std::string(36, ' '), ""), "", "", "", 3, 1},
      {"both refused", Refused(), Refused(), "", "", "", 3, 1},
      {"control characters trimmed, inner kept", Refused(),
       InquiryAnswer(std::string("\t\x01Vendor\x7f X\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 24),
                     "\x1f"
                     "A "),
       "Vendor\x7f X", "A", "", 2, 1},
      {"bytes above 127 become characters", Refused(), InquiryAnswer("Caf\xe9 Disk", "\xff"),
       "Caf\xc3\xa9 Disk", "\xc3\xbf", "", 2, 1},
  };
  for (const auto& Case : Cases) {
    TRecordedRequests Requests;
    Requests.Ata = Case.Ata;
    Requests.Scsi = Case.Scsi;
    TFixtureTree Empty;
    const TLinuxDriveBackend Backend(Empty.Roots(), Requests);
    TSSDInfo Info(Backend);
    Info.ATAorSCSI = 3;  // left as it was when nothing gives a model
    Info.SetDeviceName("sda");
    EXPECT_EQ(Info.DeviceName, Empty.Roots().Dev + "/sda") << Case.What;
    // The request went to the same path as DeviceName, under the fixture's dev root.
    EXPECT_EQ(Requests.LastPath, Info.DeviceName) << Case.What;
    EXPECT_EQ(Info.Model, Case.Model) << Case.What;
    EXPECT_EQ(Info.Firmware, Case.Firmware) << Case.What;
    EXPECT_EQ(Info.Serial, Case.Serial) << Case.What;
    EXPECT_EQ(Info.ATAorSCSI, Case.ATAorSCSI) << Case.What;
    // IDENTIFY is asked exactly once in every case.
    EXPECT_EQ(Requests.AtaCalls, 1) << Case.What;
    EXPECT_EQ(Requests.ScsiCalls, Case.ScsiCalls) << Case.What;
  }
}

TEST(SSDInfo, StartsEmptyAndDevicePathFollowsTheName) {
  // A default-built TSSDInfo has no texts and an ATAorSCSI of 0.
  const TSSDInfo Fresh;
  EXPECT_TRUE(Fresh.Model.empty() && Fresh.Firmware.empty() && Fresh.Serial.empty());
  EXPECT_EQ(Fresh.ATAorSCSI, 0);

  TRecordedRequests Requests;
  const TLinuxDriveBackend Backend({}, Requests);
  TSSDInfo Info(Backend);
  // With default roots, the device path is under /dev.
  Info.SetDeviceName("nvme0n1");
  EXPECT_EQ(Info.DeviceName, "/dev/nvme0n1");
}

TEST(SSDInfo, NameThatIsNotADeviceSendsNothing) {
  // An empty name, ".." and names with a slash are refused before any request is made, and the
  // earlier Model is cleared.
  for (const char* Name : {"", "..", "../etc/passwd", "sda/../../x"}) {
    TRecordedRequests Requests;
    Requests.Ata = IdentifyAnswer("Model", "", "");
    const TLinuxDriveBackend Backend({}, Requests);
    TSSDInfo Info(Backend);
    Info.Model = "previous";
    Info.SetDeviceName(Name);
    EXPECT_EQ(Requests.AtaCalls + Requests.ScsiCalls, 0) << Name;
    EXPECT_EQ(Info.Model, "") << Name;
  }
}

// What an ordinary user sees when neither request is permitted.
TEST(SSDInfo, FallsBackToTheIdentityThatSysfsShows) {
  // Each kind of disk keeps its identity in different sysfs files: vendor, model and rev; model,
  // firmware_rev and serial; or name, fwrev and serial. sda's serial comes from the last 8 bytes
  // of its 12-byte vpd_pg80. A vendor file alone, as on vda, gives no model.
  TFixtureTree Tree;
  const std::string Sata = Tree.AddDisk("sda", 8, 0, 100);
  Tree.WriteFile(Sata + "/device/vendor", "ATA     \n");
  Tree.WriteFile(Sata + "/device/model", "Samsung SSD 860 \n");
  Tree.WriteFile(Sata + "/device/rev", "4B6Q\n");
  Tree.WriteFile(Sata + "/device/vpd_pg80", std::string("\x00\x80\x00\x08S3Z1NB0K", 12));
  const std::string Usb = Tree.AddDisk("sdb", 8, 16, 100, true);
  Tree.WriteFile(Usb + "/device/vendor", "SanDisk \n");
  Tree.WriteFile(Usb + "/device/model", "Cruzer Blade    \n");
  Tree.WriteFile(Usb + "/device/rev", "1.00\n");
  const std::string Nvme = Tree.AddDisk("nvme0n1", 259, 0, 100);
  Tree.WriteFile(Nvme + "/device/model", "WDC WDS500G2B0C-00PXH0                  \n");
  Tree.WriteFile(Nvme + "/device/firmware_rev", "211070WD\n");
  Tree.WriteFile(Nvme + "/device/serial", "2041AB123456        \n");
  const std::string Sd = Tree.AddDisk("mmcblk0", 179, 0, 100, true);
  Tree.WriteFile(Sd + "/device/name", "SD64G\n");
  Tree.WriteFile(Sd + "/device/fwrev", "0x0\n");
  Tree.WriteFile(Sd + "/device/serial", "0x1234abcd\n");
  const std::string Virtio = Tree.AddDisk("vda", 254, 0, 100);
  Tree.WriteFile(Virtio + "/device/vendor", "0x1af4\n");
  Tree.AddDisk("loop0", 7, 0, 100);

  struct TCase {
    const char* Disk;
    std::string Model, Firmware, Serial;
  };
  // The vendor is kept as written, padding included, and the trimmed model follows it, which is
  // why sda's model keeps five spaces inside. Trailing spaces and newlines are dropped from every
  // text.
  const TCase Cases[] = {
      {"sda", "ATA     Samsung SSD 860", "4B6Q", "S3Z1NB0K"},
      {"sdb", "SanDisk Cruzer Blade", "1.00", ""},
      {"nvme0n1", "WDC WDS500G2B0C-00PXH0", "211070WD", "2041AB123456"},
      {"mmcblk0", "SD64G", "0x0", "0x1234abcd"},
      {"vda", "", "", ""},
      {"loop0", "", "", ""},
      {"sdz", "", "", ""},
  };
  for (const auto& Case : Cases) {
    TRecordedRequests Requests;
    const TLinuxDriveBackend Backend(Tree.Roots(), Requests);
    TSSDInfo Info(Backend);
    Info.SetDeviceName(Case.Disk);
    EXPECT_EQ(Info.Model, Case.Model) << Case.Disk;
    EXPECT_EQ(Info.Firmware, Case.Firmware) << Case.Disk;
    EXPECT_EQ(Info.Serial, Case.Serial) << Case.Disk;
    // The sysfs fallback leaves ATAorSCSI at 0, because neither request answered.
    EXPECT_EQ(Info.ATAorSCSI, 0) << Case.Disk;
  }
}

}  // namespace
