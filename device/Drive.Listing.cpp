/*
 * For each drive the backend lists, gathers its full identity (the description plus the disk's own
 * answers) and one temperature reading. It then renders the list as JSON or as an aligned text
 * table. The table shows "-" for unknown values, and the JSON uses null for a missing temperature.
 */
#include "device/Drive.Listing.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "device/Drive.Identity.Json.h"
#include "text/Text.Table.h"

namespace {

// Empty text shows as "-". Bytes 0x00–0x1F and 0x7F show as '?'. Bytes above 127 pass unchanged,
// so UTF-8 stays intact.
std::string Printable(const std::string& Text) {
  if (Text.empty()) {
    return "-";
  }
  std::string Shown;
  for (const char Character : Text) {
    const auto Byte = static_cast<unsigned char>(Character);
    Shown.push_back(Byte < 0x20 || Byte == 0x7F ? '?' : Character);
  }
  return Shown;
}

std::string SizeText(std::int64_t Bytes) {
  // Zero or a negative size shows as unknown.
  return Bytes > 0 ? std::to_string(Bytes) : "-";
}

std::string CelsiusText(const std::optional<double>& Celsius) {
  if (!Celsius) {
    return "-";
  }
  char Text[32];
  // One decimal place: 38 gives "38.0".
  std::snprintf(Text, sizeof Text, "%.1f", *Celsius);
  return Text;
}

std::string RotationalText(const std::optional<bool>& Rotational) {
  return Rotational ? (*Rotational ? "yes" : "no") : "-";
}

}  // namespace

std::vector<TDriveListing> ListDrives(const TDriveBackend& Backend) {
  TDriveLetters Drives;
  Backend.GetDriveLetters(Drives);
  std::vector<TDriveListing> Listing;
  // Only the first LetterCount slots hold drives.
  for (std::size_t Index = 0; Index < Drives.LetterCount; ++Index) {
    TDriveListing Drive;
    Drive.MountPoint = Drives.Letters[Index];
    // "C:" alone names the current folder of that drive; its root is meant.
    const std::string Folder = Drive.MountPoint.size() == 2 && Drive.MountPoint[1] == ':'
                                   ? Drive.MountPoint + "\\"
                                   : Drive.MountPoint;
    Drive.Identity = Backend.IdentifyDriveOf(Folder);
    // The reader is called once, here; an empty reader leaves Celsius unset, and so does a reading
    // of nullopt.
    if (const TTemperatureReader Reader = Backend.TemperatureReaderOf(Folder)) {
      Drive.Celsius = Reader();
    }
    Listing.push_back(std::move(Drive));
  }
  return Listing;
}

nlohmann::json DriveListingJson(const std::vector<TDriveListing>& Drives) {
  nlohmann::json List = nlohmann::json::array();
  for (const TDriveListing& Drive : Drives) {
    nlohmann::json Object = DriveIdentityToJson(Drive.Identity);
    Object["mount_point"] = Drive.MountPoint;
    // A missing reading is written as JSON null, so the key is always present.
    Object["temperature_c"] = Drive.Celsius ? nlohmann::json(*Drive.Celsius) : nullptr;
    List.push_back(std::move(Object));
  }
  return {{"drives", std::move(List)}};
}

std::string DriveListingTable(const std::vector<TDriveListing>& Drives) {
  using TRow = std::vector<std::string>;
  // The title row goes through AlignedColumns with the data, so titles count toward the column
  // widths.
  std::vector<TRow> Rows = {{"MOUNT POINT", "DEVICE", "DISK", "BUS", "ROTATIONAL", "SIZE (BYTES)",
                             "TEMP (C)", "VENDOR", "MODEL", "SERIAL", "FIRMWARE"}};
  for (const TDriveListing& Drive : Drives) {
    const TDriveIdentity& Identity = Drive.Identity;
    Rows.push_back(
        {Printable(Drive.MountPoint), Printable(Identity.Device), Printable(Identity.Disk),
         std::string(BusLabel(Identity.Bus)), RotationalText(Identity.Rotational),
         SizeText(Identity.SizeInByte), CelsiusText(Drive.Celsius), Printable(Identity.Vendor),
         Printable(Identity.Model), Printable(Identity.Serial), Printable(Identity.Firmware)});
  }
  std::string Table = AlignedColumns(Rows);
  // With no drives, the title row is still printed, followed by this note.
  if (Drives.empty()) {
    Table += "(no writable fixed or removable drive found)\n";
  }
  return Table;
}
