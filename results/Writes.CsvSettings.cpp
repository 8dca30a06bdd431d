#include "results/Writes.CsvSettings.h"

#include <string>

#include "results/Run.Result.h"
#include "text/Varnell.Identity.h"

namespace {

std::string LeaveText(const TSetting& Setting) {
  const char* Unit = Setting.ToLeftUnit == TLeftUnit::LeaveByMiB       ? " MiB"
                     : Setting.ToLeftUnit == TLeftUnit::LeaveByPercent ? " percent"
                                                                       : " GiB";
  return std::to_string(Setting.ToLeft) + Unit;
}

double StepPercentOf(TUnitSpeed Step) {
  return Step == TUnitSpeed::TenPercent ? 10.0 : Step == TUnitSpeed::OnePercent ? 1.0 : 0.1;
}

}  // namespace

TWritesCsvSettings WritesCsvSettingsOf(const TSetting& Setting, std::int64_t DiskBytes,
                                       std::int64_t VolumeBytes, std::int64_t FreeBytesAtStart) {
  TWritesCsvSettings Settings;
  Settings.Program =
      std::string(VarnellIdentity::ProductName) + " " + VarnellIdentity::ProductVersion;
  Settings.Buffered = Setting.NeedCache;
  Settings.BlockBytes = RunBlockBytes;
  Settings.SameBlocks = Setting.SameBlocks && !Setting.NeedVerify;
  Settings.DiskBytes = DiskBytes;
  Settings.VolumeBytes = VolumeBytes;
  Settings.FreeBytesAtStart = FreeBytesAtStart;
  Settings.Leave = LeaveText(Setting);
  Settings.StepPercent = StepPercentOf(Setting.UnitSpeed);
  Settings.Verify = Setting.NeedVerify;
  Settings.Repeat = Setting.InfiniteRepetition;
  Settings.RestSeconds = Setting.RestSeconds;
  Settings.ProbeRecoverySeconds = Setting.ProbeRecoverySeconds;
  return Settings;
}
