// Rests of the worker, writing nothing: between passes, and the probe of the cache's recovery.
#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/Analysis.Recovery.h"
#include "report/Tester.ToView.h"
#include "text/DateTime.Text.h"
#include "text/Text.Catalogue.h"

namespace {

// The writes are looked at again after this share of them more (at least 4, at most 64
// writes): the analysis of all of them costs milliseconds, far too much for every write, and a
// cache found 64 writes (512 MiB) late is still the cache, found where it ended.
constexpr std::size_t UsedUpCheckShare = 8;
constexpr std::size_t MinUsedUpCheckWrites = 4;
constexpr std::size_t MaxUsedUpCheckWrites = 64;

std::string RestLabel(double SecondsLeft) {
  return Localized("쉬는 중 : {0}초 남음",
                   std::to_string(static_cast<long long>(std::ceil(SecondsLeft))));
}

}  // namespace

void TTesterToView::StartRest(TRestKind Kind, std::int32_t Seconds) {
  FResting = Kind;
  const std::string When = FormatDateTimeToMinute(FNow());
  const std::string For = std::to_string(Seconds);
  if (Kind == TRestKind::RecoveryProbe) {
    // The rest comes before the next write; its length is known when it ends.
    FRecoveryRest = TRestPoint{static_cast<std::int32_t>(FWrites.size()), 0.0};
    AddStringAtList(
        Localized("- {0}에 캐시 소진 : 회복을 재려고 {1}초 동안 쓰지 않습니다 -", When, For));
  } else {
    AddStringAtList(Localized("- {0}에 휴식 시작 : {1}초 동안 쓰지 않습니다 -", When, For));
  }
  FRestShownSeconds = Seconds;
  Post([this, Label = RestLabel(Seconds)] { FView.SetCurrSpdText(Label); });
}

void TTesterToView::ApplyRest(double SecondsLeft) {
  // The label changes once a second, not at every slice of the rest.
  const auto Shown = static_cast<std::int64_t>(std::ceil(std::max(SecondsLeft, 0.0)));
  if (Shown == FRestShownSeconds) {
    return;
  }
  FRestShownSeconds = Shown;
  Post([this, Label = RestLabel(SecondsLeft)] { FView.SetCurrSpdText(Label); });
}

void TTesterToView::EndRest(double Seconds) {
  if (FResting == TRestKind::RecoveryProbe && FRecoveryRest) {
    FRecoveryRest->Seconds = Seconds;
    QueueOutputFailure(FOutputs.AppendRest(FPassNumber, *FRecoveryRest));
  } else {
    FRestTaken = Seconds;
  }
  FResting.reset();
  AddStringAtList(Localized("- {0}에 휴식 종료 -", FormatDateTimeToMinute(FNow())));
  // The speed label as it was; with no speed shown yet, the next logging step fills it.
  const std::string Label = FSpeedLabel.empty() ? Localized("속도 : {0}", "-") : FSpeedLabel;
  Post([this, Label] { FView.SetCurrSpdText(Label); });
}

bool TTesterToView::CacheUsedUp() {
  // Through the system's cache, the drop is the memory's; and a pass probes once.
  if (FTestSetting.NeedCache || FRecoveryRest || FWrites.size() < FNextUsedUpCheck) {
    return false;
  }
  FNextUsedUpCheck = FWrites.size() + std::clamp(FWrites.size() / UsedUpCheckShare,
                                                 MinUsedUpCheckWrites, MaxUsedUpCheckWrites);
  return ::CacheUsedUp(FWrites);
}
