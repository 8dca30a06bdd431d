#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Analysis.Recovery.h"
#include "analysis/Analysis.Write.h"

// The per-write CSV: a header line, then one line per write,
//   pass,index,written_mib,remain_pct,seconds,mib_s,temperature_c
// with "." decimals whatever the locale, LF line ends, index counting a pass's writes from 1,
// numbers in their shortest form that reads back to the same bits (so seconds recompute the
// speed exactly), and temperature_c empty when no temperature was read.
// With verification, a pass's writes are followed by its reads, one line per 8 MiB read,
//   read,pass,index,read_mib,remain_pct,seconds,mib_s
// read_mib the MiB read so far in the pass, remain_pct where the block read was written; the
// file's first read line has a header line of its own just before it (WritesCsvReadHeader).
// Without verification there is no such line.
// After the last write of each file (every 4 GiB and at the pass's end), the wait of its close
// (the flush and the close), which counts in the throughput as the writes' own times do:
//   close,pass,index,written_mib,seconds
// index and written_mib those of the write it followed.
// At the end of each pass (after its reads), its throughput over time as the analysis finds it
// (the result file's throughput_per_second_mib_s and throughput_per_percent_mib_s):
//   timeline,pass,second,at,mib_s    at = 0, 1, ...: the MiB/s of the whole second from "at" on
//   timeline,pass,percent,at,mib_s   at = 1 ... 100: the MiB/s of the 1 % of the MiB ending there
// the file's first such line after a header line of its own (WritesCsvTimelineHeader). A
// reader of the writes may skip them: they are figures computed from the lines before.

// Right after the header, before the first write, the run's settings: what a reader needs to
// analyse the writes again, one "# key: value" line each (a reader of the writes skips every
// line that begins with '#'; a spreadsheet shows them as rows of text):
//   # program: Varnell 6.0.5
//   # mode: unbuffered            or buffered (written through the system's cache)
//   # block_size_bytes: 8388608
//   # data: unique_sectors        or same_blocks
//   # disk_size_bytes: 31914983424
//   # volume_size_bytes: 31910789120
//   # free_bytes_at_start: 31876710400
//   # leave: 10 GiB               or MiB, percent
//   # step_pct: 0.1
//   # verify: false
//   # repeat: false
//   # rest_s: 0
//   # probe_recovery_s: 0
// Files from before them have none; a key not known here is skipped. A pass that stopped
// writing to let the drive's cache recover (--probe-recovery) says where and how long, when
// the rest is over, among its writes:
//   # rest: 1,57,4.0125           pass, the write it came before (from 0), seconds
// so that its analysis, too, is the run's.
struct TWritesCsvSettings {
  std::string Program;
  std::optional<bool> Buffered;
  std::optional<std::int64_t> BlockBytes;
  std::optional<bool> SameBlocks;
  std::optional<std::int64_t> DiskBytes;
  std::optional<std::int64_t> VolumeBytes;
  std::optional<std::int64_t> FreeBytesAtStart;
  std::string Leave;
  std::optional<double> StepPercent;
  std::optional<bool> Verify;
  std::optional<bool> Repeat;
  std::optional<std::int32_t> RestSeconds;
  std::optional<std::int32_t> ProbeRecoverySeconds;

  bool operator==(const TWritesCsvSettings&) const = default;
};

// The longest rest the reader takes, in seconds.
inline constexpr std::int32_t WritesCsvLongestRestSeconds = 7 * 86400;

// The settings' lines, each with its LF; a setting that is not known is left out.
std::string WritesCsvSettingsLines(const TWritesCsvSettings& Settings);
// The rest line of a pass, with its LF.
void AppendRestCsvLine(std::string& Out, std::int32_t Pass, const TRestPoint& Rest);
// "# answer: PASS,SENTENCE": the pass's one-line answer, for a reader of the file; readers of
// the writes skip it as any comment.
void AppendAnswerCsvLine(std::string& Out, std::int32_t Pass, const std::string& Answer);

inline constexpr std::string_view WritesCsvHeader =
    "pass,index,written_mib,remain_pct,seconds,mib_s,temperature_c";
// The header of files written before the temperature's column had the name the result file
// gives it; still read.
inline constexpr std::string_view WritesCsvOldHeader =
    "pass,index,written_mib,remain_pct,seconds,mib_s,temp_c";
// The read lines' own header: "kind" is the first column, "read" on every read line.
inline constexpr std::string_view WritesCsvReadHeader =
    "kind,pass,index,read_mib,remain_pct,seconds,mib_s";

// The timeline lines' own header: "kind" is "timeline" on every such line.
inline constexpr std::string_view WritesCsvTimelineHeader = "kind,pass,unit,at,mib_s";

// Appends the write's line, with its LF, to Out. Allocates nothing when Out has room for
// WritesCsvMaxLine more bytes.
void AppendWritesCsvLine(std::string& Out, std::int32_t Pass, std::int32_t Index,
                         const TWriteRecord& Write);
inline constexpr std::size_t WritesCsvMaxLine = 160;
// The same for a read of the verification.
void AppendReadsCsvLine(std::string& Out, std::int32_t Pass, std::int32_t Index,
                        const TWriteRecord& Read);

// The close that followed the write Write of index WriteIndex, which waited Seconds.
void AppendClosesCsvLine(std::string& Out, std::int32_t Pass, std::int32_t WriteIndex,
                         const TWriteRecord& Write, double Seconds);

// One value of a pass's timeline; Unit "second" or "percent".
void AppendTimelineCsvLine(std::string& Out, std::int32_t Pass, std::string_view Unit,
                           std::int32_t At, double MiBPerSecond);

// A line that is not a write of the format: its number (from 1) and what is wrong, as
// "line 7: seconds "abc" is not a number".
class TWritesCsvError : public std::runtime_error {
 public:
  TWritesCsvError(std::size_t Line, const std::string& Problem);
  std::size_t Line() const { return FLine; }

 private:
  std::size_t FLine;
};

// The passes of a per-write CSV, in the file's order, each with its writes. Accepts CR LF line
// ends, a UTF-8 byte-order mark, blank lines, the older header, the read lines' header where a
// read line may stand, and a last line without its end. Throws
// TWritesCsvError for anything else that is not the format: a missing header, a field count
// other than 7, a number that does not read, a negative time or speed, a pass number that
// goes back, an index that skips or repeats, a written_mib that does not grow, a temperature
// outside LowestDiskCelsius .. HighestDiskCelsius; and for a read
// or a close line, one that does not follow a write line of its own pass (a close line: right
// after the write it names). A close's time goes to its write's CloseSeconds.
std::vector<TPassWrites> ParseWritesCsv(std::string_view Text);

// The longest line the reader takes (a line of the format is at most WritesCsvMaxLine long).
inline constexpr std::size_t WritesCsvLongestLine = 1024;
// The most writes of one pass the reader takes, and the most reads: 8 MiB each, a 32 TiB
// drive's. A pass held costs about 40 bytes a line (twice that while its vector grows).
inline constexpr std::size_t WritesCsvMostWritesInPass = std::size_t{4} << 20;

// The same reading as ParseWritesCsv, fed in pieces of any size, holding one pass at a time:
// each pass goes to Done as soon as the next begins (and the last at Finish). Memory stays
// within one line and one pass, whatever the input's length. Throws TWritesCsvError as
// ParseWritesCsv does, and for a line longer than WritesCsvLongestLine or a pass of more
// than MostInPass writes or reads.
// Settings lines are read into Settings() wherever they stand; a known key with a value that
// does not read is a TWritesCsvError too.
class TWritesCsvReader {
 public:
  explicit TWritesCsvReader(std::size_t MostInPass = WritesCsvMostWritesInPass)
      : FMostInPass(MostInPass) {}
  using TPassSink = std::function<void(TPassWrites&&)>;
  void AddText(std::string_view Text, const TPassSink& Done);
  void Finish(const TPassSink& Done);
  // What the settings lines read so far said.
  const TWritesCsvSettings& Settings() const { return FSettings; }
  // The rest the lines read so far gave the pass, once: it is let go.
  std::optional<TRestPoint> TakeRest(std::int32_t Pass);

 private:
  void AddLine(std::string_view Line, const TPassSink& Done);
  void AddSetting(std::string_view Line);

  TWritesCsvSettings FSettings;
  std::vector<std::pair<std::int32_t, TRestPoint>> FRests;  // a few: taken as passes end

  std::size_t FMostInPass;
  std::string FPending;
  std::optional<TPassWrites> FPass;
  bool FHeaderSeen = false;
  std::int32_t FLastIndex = 0;
  std::size_t FLineNumber = 0;
};
