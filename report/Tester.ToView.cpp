#include "report/Tester.ToView.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "text/DateTime.Text.h"
#include "text/Number.Text.h"
#include "text/Text.Catalogue.h"

TTesterToView::TTesterToView(const TSetting& TestSetting, TTesterView& View,
                             std::unique_ptr<TGuiDispatcher> Dispatcher, TDiskQuery DiskQuery,
                             TClock Now, std::string DecimalSeparator, TDriveIdentify Identify)
    : FTestSetting(TestSetting),
      FView(View),
      FDispatcher(std::move(Dispatcher)),
      FDiskQuery(std::move(DiskQuery)),
      FNow(std::move(Now)),
      FDecimalSeparator(std::move(DecimalSeparator)),
      FIdentify(std::move(Identify)),
      // Every output open, held and checked, none emptied: a run refused from here on (another
      // run holds the folder, no room) leaves each file as it was. StartOutputs empties them.
      FOutputs({FTestSetting.RecordPath, FTestSetting.DetailedRecordPath,
                FTestSetting.WritesCsvPath, FTestSetting.ResultJsonPath},
               FTestSetting.DrivePath) {}

std::vector<const Platform::TLogFile*> TTesterToView::OutputFiles() const {
  return FOutputs.Files();
}

void TTesterToView::QueueOutputFailure(const TOutputFailed& Failure) {
  if (Failure) {
    FDispatcher->Queue([this, Failure = *Failure] { ShowOutputFailure(Failure); });
  }
}

void TTesterToView::ShowOutputFailure(const TOutputFailure& Failure) {
  FView.ShowOutputFileError(Failure.Kind, Failure.Path, Failure.Code,
                            Platform::SystemErrorText(Failure.Code));
}

void TTesterToView::StartOutputs(std::string_view CsvSettings) {
  for (const TOutputFailure& Failure : FOutputs.Start(CsvSettings)) {
    QueueOutputFailure(Failure);
  }
  // The log is written on the GUI thread: emptied there, before the lines of this pass.
  if (FOutputs.HasLog()) {
    Post([this] {
      if (const TOutputFailed Failure = FOutputs.StartLog()) {
        ShowOutputFailure(*Failure);
      }
    });
  }
}

TTesterToView::~TTesterToView() {
  // Queued units refer to this presenter and its outputs: they must go before either.
  FDispatcher.reset();
}

void TTesterToView::AddLineNow(const std::string& Value) {
  FView.AddLogLine(Value);
  if (const TOutputFailed Failure = FOutputs.AddLogLine(Value)) {
    ShowOutputFailure(*Failure);
  }
}

void TTesterToView::Post(TGuiDispatcher::TUnit Unit) {
  if (FBatching) {
    FBatch.push_back(std::move(Unit));
  } else {
    FDispatcher->Queue(std::move(Unit));
  }
}

void TTesterToView::AddStringAtList(std::string Value) {
  Post([this, Value = std::move(Value)] { AddLineNow(Value); });
  ++FLastLogCount;
}

void TTesterToView::ApplyProgress(std::int32_t HostWriteInMiB, std::int32_t NeedToFillInMiB,
                                  std::int32_t SpeedInMiB) {
  const TBlockStream::TBlock Block = FWriteStream.Add(HostWriteInMiB, NeedToFillInMiB, SpeedInMiB);
  const std::int32_t FilledPercentInTest = Block.ProgressPercent;
  FNextWrite.WrittenInMiB = HostWriteInMiB;
  FNextWrite.SpeedInMiB = SpeedInMiB;
  FNextWrite.RemainPercent = Block.RemainShare * 100.0;
  FWrites.push_back(FNextWrite);
  QueueOutputFailure(FOutputs.AppendWrite(FPassNumber, FNextWrite));
  const std::optional<float> TemperatureInC = FNextWrite.TemperatureInC;
  FNextWrite = {};
  if (FOutputs.HasDetailedLog()) {
    AddDetailedLine(Block.RemainShare, SpeedInMiB);
  }
  const double FilledPercentInDriveChart = Block.ChartX;
  // Bar and label, chart point and half-average line in one small unit: a single hand-over
  // per write, and little memory per write while the GUI thread is behind.
  TGuiDispatcher::TUnit Unit = [this, HostWriteInMiB, NeedToFillInMiB, FilledPercentInTest,
                                SpeedInMiB, FilledPercentInDriveChart, TemperatureInC] {
    RefreshProgressAndLabelNow(HostWriteInMiB, NeedToFillInMiB, FilledPercentInTest);
    FView.AddChartPoint(FilledPercentInDriveChart, static_cast<double>(SpeedInMiB));
    if (TemperatureInC) {
      FView.AddChartTemperature(FilledPercentInDriveChart, *TemperatureInC);
    }
    RefreshHorizontalLineNow(false);
  };
  if (!Block.IsStep) {
    FDispatcher->Queue(std::move(Unit));
    return;
  }
  // At a logging step the log line and the speed label join the same hand-over.
  FBatch.reserve(3);
  FBatching = true;
  try {
    Post(std::move(Unit));
    RefreshSpeed(SpeedInMiB, Block.StepPercent);
  } catch (...) {
    FBatching = false;
    FBatch.clear();
    throw;
  }
  FBatching = false;
  FDispatcher->Queue([Units = std::move(FBatch)] {
    for (const auto& Each : Units) {
      Each();
    }
  });
  FBatch.clear();
}

void TTesterToView::ApplyWriteTime(double Seconds, std::optional<float> TemperatureInC) {
  FNextWrite.Seconds = Seconds;
  FNextWrite.TemperatureInC = TemperatureInC;
}

void TTesterToView::ApplyCloseTime(double Seconds) {
  // A close always follows a write of its pass; should none have been reported, there is no
  // write to charge it to.
  if (FWrites.empty()) {
    return;
  }
  FWrites.back().CloseSeconds += Seconds;
  QueueOutputFailure(FOutputs.AppendClose(FPassNumber, FWrites.back(), Seconds));
}

void TTesterToView::AddDetailedLine(double RemainShare, std::int32_t SpeedInMiB) {
  // Built in one string, which the logger keeps: this runs between two timed writes. A usual
  // line ("87.4996185302734,512" and its line end) fits the string's first growth, so the
  // list holds one small block per write (a larger reserve here grew a 500,000-write pass by
  // 8 MiB).
  // Always ".": the field separator is ",", so a locale's "," would make "87,5,512" unreadable.
  std::string Line;
  AppendGeneral(Line, RemainShare * 100.0, ".");
  Line += ',';
  char Speed[16];
  Line.append(Speed, std::to_chars(Speed, Speed + sizeof Speed, SpeedInMiB).ptr);
  QueueOutputFailure(FOutputs.AddDetailedLine(std::move(Line)));
}

void TTesterToView::RefreshProgressAndLabelNow(std::int32_t FilledInMiB,
                                               std::int32_t NeedToFillInMiB,
                                               std::int32_t FilledPercentInTest) {
  FView.SetProgress(FilledPercentInTest);
  FView.SetCurrFileText(Localized("현재 채워진 용량 : {0}GiB / {1}GiB",
                                  FormatFixed(FilledInMiB / 1024.0, 2, FDecimalSeparator),
                                  FormatFixed(NeedToFillInMiB / 1024.0, 2, FDecimalSeparator)));
}

void TTesterToView::RefreshHorizontalLineNow(bool IsEnd) {
  // The level as it stands when the unit runs, not when it was queued.
  FView.RefreshHorizontalLine(IsEnd, static_cast<double>(GetHalfOfAverage()));
}

void TTesterToView::RefreshSpeed(std::int32_t SpeedInMiB, double RemainPercent) {
  const std::string Speed = std::to_string(SpeedInMiB) + "MiB/s";
  std::string Percent;
  AppendFixed(Percent, RemainPercent, 1, FDecimalSeparator);
  AddStringAtList(Localized("{0}% 에서의 속도 : {1}", Percent, Speed));
  FSpeedLabel = Localized("속도 : {0}", Speed);
  Post([this, Label = FSpeedLabel] { FView.SetCurrSpdText(Label); });
}

void TTesterToView::ClearSpeedSeries() {
  FWrites.clear();
  Post([this] { FView.ClearChart(); });
}

std::int32_t TTesterToView::GetHalfOfAverage() const {
  return FWriteStream.HalfOfAverage();
}

void TTesterToView::StartIdle() {
  AddStringAtList(Localized("- {0}에 일시정지 시작 -", FormatShortDateTime(FNow())));
}

void TTesterToView::EndIdle() {
  AddStringAtList(Localized("- {0}에 일시정지 종료 -", FormatShortDateTime(FNow())));
}

void TTesterToView::HideButtons() {
  FDispatcher->Sync([this] { FView.HideButtons(); });
}

// The window shows nothing of its own while files are deleted: the pass's lines and buttons
// stay as they are until the summary. The terminal's presenter turns these into a state.
void TTesterToView::StartDeleting() {}
void TTesterToView::EndDeleting() {}
