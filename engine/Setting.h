#pragma once

#include <cstdint>
#include <string>

// Unit of the free space to leave on the volume.
enum class TLeftUnit : std::uint8_t {
  LeaveByGiB = 0,
  LeaveByMiB = 1,
  LeaveByPercent = 2,
};

// Granularity at which the presenter logs the current speed.
enum class TUnitSpeed : std::uint8_t {
  ZeroPointOnePercent = 0,
  OnePercent = 1,
  TenPercent = 2,
};

// Everything the user chose for one test. A plain value: every receiver keeps its own copy.
struct TSetting {
  bool IsSet = false;
  // Root of the volume (or the chosen folder on it) with a trailing separator, e.g. "/mnt/usb/".
  std::string DrivePath;
  std::int64_t ToLeft = 0;
  TLeftUnit ToLeftUnit = TLeftUnit::LeaveByGiB;
  TUnitSpeed UnitSpeed = TUnitSpeed::ZeroPointOnePercent;
  bool NeedCache = false;
  bool InfiniteRepetition = false;
  bool NeedDelete = false;
  std::string RecordPath;
  std::string DetailedRecordPath;
  // After a pass has filled the drive, read back every file it wrote and check every byte. Its
  // writes then carry a stamp in each 4 KiB sector.
  bool NeedVerify = false;
  // Every write sends the one random block unchanged. Otherwise (the default) each 4 KiB sector
  // carries a stamp of its own place, as with verification, so that storage that deduplicates
  // must store every sector sent.
  bool SameBlocks = false;
  // The per-write CSV (one line per write, for the analysis); empty: none.
  std::string WritesCsvPath;
  // The run's result as JSON, saved anew after every pass; empty: none.
  std::string ResultJsonPath;
  // A repeating run waits this many seconds between passes, writing nothing, once a pass's
  // files are deleted: the drive's cache may recover meanwhile. 0: no rest.
  std::int32_t RestSeconds = 0;
  // Once the writes show the drive's cache used up, a pass stops writing this many seconds
  // (once), then goes on: what comes back fast is the cache that recovered. 0: never.
  std::int32_t ProbeRecoverySeconds = 0;
  // The folder opened for the run is checked again, by its handle: one on the running system's
  // filesystem ends the run before it writes (a path checked earlier may have been swapped).
  bool RefuseSystemDrive = false;
  // The run takes its filesystem's hold for one fill: a second run on any folder of the same
  // filesystem is refused before it writes.
  bool OneFillPerFilesystem = false;

  bool operator==(const TSetting&) const = default;
};
