// The run's result: each pass's figures as the summary states them, kept for the per-pass
// table, the result file and the window.
#include <cmath>
#include <memory>
#include <utility>

#include "device/Drive.Backend.h"
#include "engine/Tester.FileName.h"
#include "engine/Tester.Thread.h"
#include "engine/Verify.Stamp.h"
#include "platform/Platform.SystemPlaces.h"
#include "report/Tester.ToView.h"
#include "results/Run.Json.h"
#include "text/Varnell.Identity.h"

static_assert(RunBlockBytes == std::int64_t{TTesterThread::BufferKiB} * 1024,
              "the result file names the worker's write size");

TDriveIdentity TTesterToView::DefaultIdentify(const std::string& Folder) {
  return SystemDriveBackend().IdentifyDriveOf(Folder);
}

const std::string& TTesterToView::QueriedFolder() const {
  return FFolderReference.empty() ? FTestSetting.DrivePath : FFolderReference;
}

TPassVerifyResult TTesterToView::VerifyResult(const TVerifyTally& Tally) const {
  const auto MiBOf = [](std::int64_t Sectors) {
    return static_cast<double>(Sectors) * static_cast<double>(SectorBytes) / (1024.0 * 1024.0);
  };
  TPassVerifyResult Verify;
  Verify.ReadMiB = MiBOf(Tally.ReadSectors());
  Verify.IntactMiB = MiBOf(Tally.IntactSectors);
  Verify.ChangedMiB = MiBOf(Tally.FewBitsSectors + Tally.ManyBytesSectors);
  Verify.OverwrittenMiB = MiBOf(Tally.OverwrittenSectors);
  Verify.UnreadableMiB = MiBOf(Tally.UnreadableSectors);
  Verify.UsableMiB = MiBOf(Tally.UsableSectors());
  if (const auto Stored = Tally.StoredSectors()) {
    Verify.StoredMiB = MiBOf(*Stored);
  }
  // The report's lines print the same figures of the same stream.
  Verify.Complete = Tally.Complete();
  const TBlockStream::TFigures Reads = FReadStream.Figures();
  Verify.ReadMaxSpeed = Reads.Max;
  Verify.ReadMinSpeed = Reads.Min;
  Verify.ReadMeanSpeed = static_cast<double>(Reads.Mean);
  if (Tally.FirstDamage) {
    Verify.FirstDamagedFile = TestFileName(Tally.FirstDamage->File);
    Verify.FirstDamagedOffset = Tally.FirstDamage->Offset;
  }
  return Verify;
}

TPassResult TTesterToView::MakePassResult(double SlowPercent, TPassAnalysis Analysis) const {
  const TBlockStream::TFigures Writes = FWriteStream.Figures();
  TPassResult Pass;
  Pass.Number = FPassNumber;
  Pass.StartTime = FPassStartIso;
  Pass.EndTime = FPassEndIso;
  // In whole milliseconds: the clock's days carry no more than that.
  Pass.DurationSeconds = std::round((FPassEndTime - FStartTime) * 86'400'000.0) / 1000.0;
  Pass.FreeBytesAtStart = FPassFreeBytes;
  Pass.Writes = static_cast<std::int32_t>(FWrites.size());
  Pass.WrittenMiB = FWrites.empty() ? 0 : FWrites.back().WrittenInMiB;
  Pass.MaxSpeed = Writes.Max;
  Pass.MinSpeed = Writes.Min;
  Pass.MeanSpeed = Writes.Mean;
  Pass.SlowSharePct = SlowPercent;
  Pass.Analysis = std::move(Analysis);
  if (FVerifyTally) {
    Pass.Verify = VerifyResult(*FVerifyTally);
  }
  Pass.End = FPassEnd;
  Pass.WriteSeconds.reserve(FWrites.size());
  for (std::size_t Index = 0; Index < FWrites.size(); ++Index) {
    Pass.WriteSeconds.push_back(FWrites[Index].Seconds);
    if (FWrites[Index].CloseSeconds > 0.0) {
      Pass.Closes.push_back({static_cast<std::int32_t>(Index), FWrites[Index].CloseSeconds});
    }
  }
  if (!FWrites.empty()) {
    Pass.RemainPctFirst = FWrites.front().RemainPercent;
    Pass.RemainPctLast = FWrites.back().RemainPercent;
  }
  Pass.RestBeforeSeconds = FRestBefore;
  return Pass;
}

void TTesterToView::RecordPass(TPassResult Pass) {
  FPassRecorded = true;
  if (!FDriveIdentified) {
    // Once, after the first pass's writes: never before a timed write.
    FDriveIdentified = true;
    TRunResult& Header = FRun.Header();
    Header.Version = VarnellIdentity::ProductVersion;
    Header.Setting = FTestSetting;
    Header.Verify = FTestSetting.NeedVerify;
    Header.Drive = FIdentify(QueriedFolder());
    Header.Drive.Folder = FTestSetting.DrivePath;  // the user's, not the way to the open folder
    Header.Volume = {Platform::FilesystemTypeOf(QueriedFolder()), FVolumeBytes,
                     Pass.FreeBytesAtStart};
  }
  FRun.Add(std::move(Pass));
  // The window's copy: it may save the run at any time, while the worker goes on.
  Post([this, Run = std::make_shared<const TRunResult>(FRun.Run())] { FView.SetRunResult(Run); });
}

void TTesterToView::SaveResultFile() {
  if (FOutputs.HasResult()) {
    QueueOutputFailure(FOutputs.SaveResult(RunResultToJson(FRun.Run()).dump() + "\n"));
  }
}
