#include "results/Chart.Model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Platform.FileCache.h"
#include "text/Text.Catalogue.h"
#include "text/Varnell.Identity.h"

namespace {

constexpr double BlockMiB = 8.0;

std::string LeaveText(const TSetting& Setting) {
  switch (Setting.ToLeftUnit) {
    case TLeftUnit::LeaveByMiB:
      return std::to_string(Setting.ToLeft) + "MiB";
    case TLeftUnit::LeaveByPercent:
      return std::to_string(Setting.ToLeft) + "%";
    case TLeftUnit::LeaveByGiB:
    default:
      return std::to_string(Setting.ToLeft) + "GiB";
  }
}

std::string Applied(bool On) {
  return On ? Localized("적용") : Localized("미적용");
}

std::string Whole(double Value) {
  return std::to_string(std::lround(Value));
}

// The verdict of a pass's read-back, as the verification's report line says it.
std::string Verdict(const TPassVerifyResult& Verify) {
  const bool Damaged = Verify.ChangedMiB > 0.0 || Verify.OverwrittenMiB > 0.0 ||
                       Verify.UnreadableMiB > 0.0 || Verify.StoredMiB.has_value();
  if (Damaged) {
    return Verify.Complete ? Localized("손상 있음") : Localized("손상 있음 (검증 중단)");
  }
  return Verify.Complete ? Localized("이상 없음") : Localized("중단 (읽은 부분은 이상 없음)");
}

}  // namespace

double WrittenGiBAt(std::size_t Index) {
  return static_cast<double>(Index + 1) * BlockMiB / 1024.0;
}

double TChartPass::XAt(std::size_t Index, TChartXAxis Axis) const {
  if (Axis == TChartXAxis::Left) {
    return Writes[Index].X;
  }
  return Written.empty() ? WrittenGiBAt(Index) : Written[Index];
}

double TChartPass::WrittenAtLeft(double Left) const {
  if (Writes.empty()) {
    return 0.0;
  }
  // The share free falls as the pass writes: the first write at or below Left.
  const auto Found =
      std::lower_bound(Writes.begin(), Writes.end(), Left,
                       [](const TPlotPoint& Point, double Value) { return Point.X > Value; });
  const auto Index =
      std::min<std::size_t>(static_cast<std::size_t>(Found - Writes.begin()), Writes.size() - 1);
  return XAt(Index, TChartXAxis::Written);
}

double TChartPass::LeftAtMiB(double MiB) const {
  if (Writes.empty()) {
    return 0.0;
  }
  if (!Written.empty()) {
    const auto Found = std::lower_bound(Written.begin(), Written.end(), MiB / 1024.0);
    return Writes[std::min<std::size_t>(static_cast<std::size_t>(Found - Written.begin()),
                                        Writes.size() - 1)]
        .X;
  }
  const double Index = std::round(MiB / BlockMiB) - 1.0;
  return Writes[static_cast<std::size_t>(
                    std::clamp(Index, 0.0, static_cast<double>(Writes.size() - 1)))]
      .X;
}

TChartPass ChartPassOf(const TPassResult& Pass) {
  TChartPass Chart;
  Chart.Number = Pass.Number;
  Chart.End = Pass.End;
  Chart.Analysis = Pass.Analysis;
  Chart.Verify = Pass.Verify;
  const std::size_t Count = Pass.WriteSeconds.size();
  Chart.Writes.reserve(Count);
  for (std::size_t Index = 0; Index < Count; ++Index) {
    const double Share =
        Count > 1 ? static_cast<double>(Index) / static_cast<double>(Count - 1) : 0.0;
    const double Seconds = Pass.WriteSeconds[Index];
    Chart.Writes.push_back(
        {Pass.RemainPctFirst + (Pass.RemainPctLast - Pass.RemainPctFirst) * Share,
         Seconds > 0.0 ? BlockMiB / Seconds : 0.0});
  }
  if (Pass.Analysis.Figures && !Chart.Writes.empty()) {
    const auto Last = static_cast<std::int32_t>(Count) - 1;
    const auto At = [&](std::int32_t Index) {
      return Chart.Writes[static_cast<std::size_t>(std::clamp(Index, 0, Last))].X;
    };
    for (const TPhase& Phase : Pass.Analysis.Figures->Phases) {
      Chart.Phases.push_back(
          {At(Phase.FirstWrite - 1), At(Phase.FirstWrite + Phase.WriteCount - 1), Phase.Speed});
    }
  }
  return Chart;
}

std::vector<std::size_t> PassesShown(
    const std::vector<std::int32_t>& Numbers, std::size_t Latest,
    std::optional<std::pair<std::int32_t, std::int32_t>>& LeftOut) {
  LeftOut.reset();
  std::vector<std::size_t> Shown;
  if (Numbers.empty()) {
    return Shown;
  }
  Shown.push_back(0);
  const std::size_t FirstLatest =
      std::max<std::size_t>(1, Numbers.size() > Latest ? Numbers.size() - Latest : 1);
  if (FirstLatest > 1) {
    LeftOut = std::pair{Numbers[1], Numbers[FirstLatest - 1]};
  }
  for (std::size_t Index = FirstLatest; Index < Numbers.size(); ++Index) {
    Shown.push_back(Index);
  }
  return Shown;
}

std::string KneeLabel(const char* Korean, double MiB) {
  char Size[32];
  if (MiB >= 1024.0) {
    std::snprintf(Size, sizeof Size, "%.1fGiB", MiB / 1024.0);
  } else {
    std::snprintf(Size, sizeof Size, "%.0fMiB", MiB);
  }
  return Localized(Korean, std::string(Size));
}

std::uint32_t CurveColour(TCurveKind Kind, std::size_t Rank, bool Faint) {
  // Okabe-Ito: blue, orange, sky blue, reddish purple, bluish green, vermillion, yellow, black.
  static constexpr std::uint32_t EarlierPasses[] = {0xE69F00, 0x56B4E9, 0x000000, 0x999999};
  static constexpr std::uint32_t OverlayColours[] = {0xCC79A7, 0xD55E00, 0x7F5F00};
  switch (Kind) {
    case TCurveKind::Read:
      return 0x009E73;
    case TCurveKind::Overlay:
      return OverlayColours[Rank % std::size(OverlayColours)];
    case TCurveKind::Timeline:
      return 0x333333;
    case TCurveKind::Pass:
    default:
      return Faint ? EarlierPasses[Rank % std::size(EarlierPasses)] : 0x0072B2;
  }
}

std::string TChartModel::PassLabel(const TChartPass& Pass) {
  std::string Label = Localized("{0}회차", std::to_string(Pass.Number));
  if (Pass.End == TPassEnd::Cancelled) {
    Label += " (" + Localized("취소됨") + ")";
  } else if (Pass.End == TPassEnd::Failed) {
    Label += " (" + Localized("오류로 중단") + ")";
  }
  return Label;
}

void TChartModel::AddWrite(double Left, double Speed) {
  if (FCurrent.Number == 0) {
    FCurrent.Number = FNextNumber++;  // points before any pass began: the first pass's
  }
  FCurrent.Writes.push_back({Left, Speed});
}

void TChartModel::AddRead(double Left, double Speed) {
  FCurrent.Reads.push_back({Left, Speed});
}

void TChartModel::AddTemperature(double Left, double TemperatureInC) {
  FCurrent.Temperatures.push_back({Left, TemperatureInC});
}

void TChartModel::SetPhases(std::vector<TChartPhase> Phases) {
  FCurrent.Phases = std::move(Phases);
}

void TChartModel::StartPass(std::int32_t Number) {
  if (!FCurrent.Writes.empty()) {
    // A backdrop needs no more points than a wide screen has columns: thinned in the order
    // written, each point keeping both of its places.
    if (FCurrent.Written.empty()) {
      std::vector<TPlotPoint> ByIndex;
      ByIndex.reserve(FCurrent.Writes.size());
      for (std::size_t Index = 0; Index < FCurrent.Writes.size(); ++Index) {
        ByIndex.push_back({static_cast<double>(Index), FCurrent.Writes[Index].Y});
      }
      std::vector<TPlotPoint> Kept;
      for (const TPlotPoint& Point : ThinnedForColumns(ByIndex, 2000)) {
        const auto Index = static_cast<std::size_t>(Point.X);
        Kept.push_back({FCurrent.Writes[Index].X, Point.Y});
        FCurrent.Written.push_back(WrittenGiBAt(Index));
      }
      FCurrent.Writes = std::move(Kept);
    }
    FCurrent.Reads.clear();
    FCurrent.Temperatures.clear();
    Keep(std::move(FCurrent));
  }
  FCurrent = {};
  FCurrent.Number = Number > 0 ? Number : FNextNumber;
  FNextNumber = FCurrent.Number + 1;
}

void TChartModel::Keep(TChartPass Pass) {
  FEarlier.push_back(std::move(Pass));
  std::vector<std::int32_t> Numbers;
  for (const TChartPass& Earlier : FEarlier) {
    Numbers.push_back(Earlier.Number);
  }
  // Pass 1 and the latest: one fewer than shown, as pass 1 takes a place.
  std::optional<std::pair<std::int32_t, std::int32_t>> LeftNow;
  const std::vector<std::size_t> Shown = PassesShown(Numbers, EarlierPassesShown, LeftNow);
  std::vector<TChartPass> Kept;
  for (const std::size_t Index : Shown) {
    Kept.push_back(std::move(FEarlier[Index]));
  }
  FEarlier = std::move(Kept);
  if (LeftNow) {
    FLeftOut = std::pair{FLeftOut ? FLeftOut->first : LeftNow->first, LeftNow->second};
  }
}

void TChartModel::TakeResult(const TRunResult& Run) {
  const auto Update = [](TChartPass& Chart, const TPassResult& Pass) {
    Chart.Analysis = Pass.Analysis;
    Chart.Verify = Pass.Verify;
    Chart.End = Pass.End;
  };
  for (const TPassResult& Pass : Run.Passes) {
    for (TChartPass& Earlier : FEarlier) {
      if (Earlier.Number == Pass.Number) {
        Update(Earlier, Pass);
      }
    }
    if (FCurrent.Number == Pass.Number) {
      Update(FCurrent, Pass);
    }
  }
}

void TChartModel::AddOverlay(const std::string& Name, const TRunResult& Run) {
  // Of a repeating run its first pass and its last: the fresh drive and the worn one.
  std::vector<const TPassResult*> Drawn;
  std::vector<std::int32_t> Numbers;
  for (const TPassResult& Pass : Run.Passes) {
    if (!Pass.WriteSeconds.empty()) {
      Drawn.push_back(&Pass);
      Numbers.push_back(Pass.Number);
    }
  }
  std::optional<std::pair<std::int32_t, std::int32_t>> LeftOut;
  for (const std::size_t Index : PassesShown(Numbers, 1, LeftOut)) {
    FOverlays.emplace_back(Name, ChartPassOf(*Drawn[Index]));
  }
}

std::vector<TPlotKnee> TChartModel::Knees(TChartXAxis Axis) const {
  std::vector<TPlotKnee> Drawn = KneesOf(FCurrent, Axis);
  if (!FEarlier.empty() && FEarlier.front().Number == 1) {
    for (TPlotKnee Knee : KneesOf(FEarlier.front(), Axis)) {
      Knee.Label = PassLabel(FEarlier.front()) + " " + Knee.Label;
      Drawn.push_back(std::move(Knee));
    }
  }
  return Drawn;
}

std::string TChartModel::LeftOutNote() const {
  if (!FLeftOut) {
    return {};
  }
  if (FLeftOut->first == FLeftOut->second) {
    return Localized("{0}회차 생략", std::to_string(FLeftOut->first));
  }
  return Localized("{0}–{1}회차 생략", std::to_string(FLeftOut->first),
                   std::to_string(FLeftOut->second));
}

std::vector<TPlotPoint> OnAxis(const TChartPass& Pass, const std::vector<TPlotPoint>& Points,
                               TChartXAxis Axis) {
  if (Axis == TChartXAxis::Left) {
    return Points;
  }
  std::vector<TPlotPoint> Moved;
  Moved.reserve(Points.size());
  if (&Points == &Pass.Writes) {
    for (std::size_t Index = 0; Index < Points.size(); ++Index) {
      Moved.push_back({Pass.XAt(Index, Axis), Points[Index].Y});
    }
    return Moved;
  }
  for (const TPlotPoint& Point : Points) {
    Moved.push_back({Pass.WrittenAtLeft(Point.X), Point.Y});
  }
  return Moved;
}

std::vector<TPlotStep> StepsOf(const TChartPass& Pass, TChartXAxis Axis) {
  std::vector<TPlotStep> Steps;
  for (const TChartPhase& Phase : Pass.Phases) {
    TPlotStep Step{Phase.FromX, Phase.ToX, Phase.Speed, Whole(Phase.Speed) + " MiB/s", {}};
    if (Axis == TChartXAxis::Written) {
      Step.FromX = Pass.WrittenAtLeft(Phase.FromX);
      Step.ToX = Pass.WrittenAtLeft(Phase.ToX);
      if (&Phase == &Pass.Phases.front()) {
        Step.FromX = 0.0;
      }
    }
    Steps.push_back(std::move(Step));
  }
  return Steps;
}

std::vector<TPlotKnee> KneesOf(const TChartPass& Pass, TChartXAxis Axis) {
  std::vector<TPlotKnee> Knees;
  if (!Pass.Analysis || !Pass.Analysis->Figures || Pass.Writes.empty()) {
    return Knees;
  }
  const TPassFigures& Figures = *Pass.Analysis->Figures;
  const auto Add = [&](const std::optional<TCacheFigures>& Cache, const char* Korean) {
    if (!Cache) {
      return;
    }
    const auto MiB = static_cast<double>(Cache->SizeInMiB);
    Knees.push_back({Axis == TChartXAxis::Written ? MiB / 1024.0 : Pass.LeftAtMiB(MiB),
                     KneeLabel(Korean, MiB)});
  };
  Add(Figures.Cache, "캐시 {0}");
  Add(Figures.Memory, "메모리 {0}");
  return Knees;
}

std::vector<TPlotPoint> TimelineOf(const TChartPass& Pass, TChartXAxis Axis) {
  std::vector<TPlotPoint> Points;
  if (!Pass.Analysis || !Pass.Analysis->Figures) {
    return Points;
  }
  const std::vector<double>& Shares = Pass.Analysis->Figures->Timeline.PerPercent;
  const auto Total = static_cast<double>(Pass.Analysis->WrittenMiB);
  for (std::size_t Index = 0; Index < Shares.size(); ++Index) {
    // A step across each 1 %: the throughput held over that stretch.
    for (const double Edge : {0.0, 1.0}) {
      const double MiB = Total * (static_cast<double>(Index) + Edge) / 100.0;
      Points.push_back(
          {Axis == TChartXAxis::Written ? MiB / 1024.0 : Pass.LeftAtMiB(std::max(MiB, 8.0)),
           Shares[Index]});
    }
  }
  return Points;
}

void SetXAxis(TPlotFigure& Figure, TChartXAxis Axis) {
  Figure.XFalls = Axis == TChartXAxis::Left;
  Figure.XTitle =
      Axis == TChartXAxis::Left ? Localized("남은 용량 (%)") : Localized("쓴 용량 (GiB)");
  Figure.YTitle = Localized("속도 (MiB/s)");
}

std::string AnswerLine(const TChartPass& Pass) {
  if (!Pass.Analysis) {
    return {};
  }
  const TPassAnalysis& Analysis = *Pass.Analysis;
  std::vector<std::string> Parts;
  if (Analysis.Figures) {
    if (const auto& Cache = Analysis.Figures->Cache) {
      Parts.push_back(KneeLabel("캐시 {0}", static_cast<double>(Cache->SizeInMiB)));
      Parts.push_back(Localized("캐시 이후 {0}MiB/s", Whole(Cache->PostCacheSpeed)));
    } else {
      Parts.push_back(Localized("캐시 없음"));
    }
  }
  Parts.push_back(Localized("처리량 {0}MiB/s", Whole(Analysis.Throughput)));
  if (Pass.Verify) {
    Parts.push_back(Localized("검증 : {0}", Verdict(*Pass.Verify)));
    // A fake drive's answer is what it really holds, not only that it is damaged.
    if (Pass.Verify->StoredMiB) {
      Parts.push_back(KneeLabel("실제로 저장된 데이터 약 {0}", *Pass.Verify->StoredMiB));
    }
  }
  std::string Line = TChartModel::PassLabel(Pass) + " - ";
  for (std::size_t Index = 0; Index < Parts.size(); ++Index) {
    Line += (Index > 0 ? ", " : "") + Parts[Index];
  }
  return Line;
}

TPlotFigure TChartModel::Figure(const TChartChoices& Choices, const TChartCaption& Caption) const {
  const TChartXAxis Axis = Choices.XAxis;
  TPlotFigure Figure;
  Figure.Title = Localized("{0} {1} - 쓰기 속도", VarnellIdentity::ProductName,
                           VarnellIdentity::ProductVersion);
  if (Caption.Setting) {
    const TSetting& Setting = *Caption.Setting;
    Figure.Caption = {
        Localized("드라이브 : {0}    테스트 일시 : {1}", Setting.DrivePath, Caption.DateText),
        Localized("남길 용량 : {0}    윈도 캐시 효과 : {1}    무한 반복 : {2}", LeaveText(Setting),
                  Applied(Setting.NeedCache), Applied(Setting.InfiniteRepetition),
                  Localized(Platform::FileCacheName))};
  }
  SetXAxis(Figure, Axis);
  Figure.LogY = Choices.LogY;
  std::size_t Rank = 0;
  for (const TChartPass& Pass : FEarlier) {
    Figure.Curves.push_back(
        {PassLabel(Pass), OnAxis(Pass, Pass.Writes, Axis), true, TCurveKind::Pass, Rank++});
  }
  Rank = 0;
  for (const auto& [Name, Pass] : FOverlays) {
    Figure.Curves.push_back({Localized("{0} {1}회차", Name, std::to_string(Pass.Number)),
                             OnAxis(Pass, Pass.Writes, Axis), true, TCurveKind::Overlay, Rank++});
  }
  const TChartPass& Current = FCurrent;
  if (!Current.Writes.empty()) {
    Figure.Curves.push_back(
        {PassLabel(Current), OnAxis(Current, Current.Writes, Axis), false, TCurveKind::Pass, 0});
  }
  if (!Current.Reads.empty()) {
    std::vector<TPlotPoint> Reads = Current.Reads;
    if (Axis == TChartXAxis::Written) {
      // The reads go through the files in the order written: the Index-th read the Index-th block.
      for (std::size_t Index = 0; Index < Reads.size(); ++Index) {
        Reads[Index].X = WrittenGiBAt(Index);
      }
    }
    Figure.Curves.push_back({Localized("{0}회차 읽기 속도", std::to_string(Current.Number)),
                             std::move(Reads), false, TCurveKind::Read, 0});
  }
  if (Choices.Timeline) {
    std::vector<TPlotPoint> Timeline = TimelineOf(Current, Axis);
    if (!Timeline.empty()) {
      Figure.Curves.push_back(
          {Localized("1% 구간 처리량"), std::move(Timeline), false, TCurveKind::Timeline, 0});
    }
  }
  Figure.Steps = StepsOf(Current, Axis);
  Figure.Knees = Knees(Axis);
  Figure.HalfAverage = FHalfAverage;
  // The answer: of pass 1 (its cache is the fresh drive's) and of the current pass.
  if (!FEarlier.empty() && FEarlier.front().Number == 1) {
    if (std::string Line = AnswerLine(FEarlier.front()); !Line.empty()) {
      Figure.Caption.push_back(std::move(Line));
    }
  }
  if (std::string Line = AnswerLine(Current); !Line.empty()) {
    Figure.Caption.push_back(std::move(Line));
  }
  Figure.Note = LeftOutNote();
  // A log scale shows a spike and the floor together: nothing to clip.
  if (!Choices.LogY) {
    ClipToPercentile(Figure);
  }
  PlacePhaseLabels(Figure);
  return Figure;
}

TChartModel ChartModelOf(const TRunResult& Run) {
  TChartModel Model;
  std::vector<const TPassResult*> Drawn;
  for (const TPassResult& Pass : Run.Passes) {
    if (!Pass.WriteSeconds.empty()) {
      Drawn.push_back(&Pass);
    }
  }
  for (std::size_t Index = 0; Index < Drawn.size(); ++Index) {
    Model.StartPass(Drawn[Index]->Number);
    const TChartPass Pass = ChartPassOf(*Drawn[Index]);
    for (const TPlotPoint& Write : Pass.Writes) {
      Model.AddWrite(Write.X, Write.Y);
    }
    Model.SetPhases(Pass.Phases);
  }
  Model.TakeResult(Run);
  if (!Drawn.empty() && Drawn.back()->MeanSpeed > 0) {
    // The red line at half the average speed, as the run drew it.
    Model.SetHalfAverage(static_cast<double>(Drawn.back()->MeanSpeed) / 2.0);
  }
  return Model;
}
