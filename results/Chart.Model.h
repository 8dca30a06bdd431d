#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Setting.h"
#include "results/Chart.Phases.h"
#include "results/Plot.Figure.h"
#include "results/Run.Result.h"

// The one model from which every speed chart is drawn: the window's, its saved picture,
// varnell-cli --plot and compare --plot. It keeps each pass's writes as the window receives
// them (X: the share of the disk still free, %), and makes a TPlotFigure for the chosen axis.

// Earlier passes drawn faint behind the current one besides pass 1: enough to see a drift,
// few enough to read.
inline constexpr std::size_t EarlierPassesShown = 3;

// Which way the horizontal axis runs: data written (GiB, from 0) or space left (%, falling).
enum class TChartXAxis : std::uint8_t { Written, Left };

struct TChartChoices {
  TChartXAxis XAxis = TChartXAxis::Left;
  bool LogY = false;
  bool Timeline = false;  // the analysis's throughput over each 1 % of the pass, as a line
  bool operator==(const TChartChoices&) const = default;
};

// Every write of a pass is 8 MiB: the Index-th (from 0) ends at this many GiB written.
double WrittenGiBAt(std::size_t Index);

struct TChartPass {
  std::int32_t Number = 0;  // from 1
  TPassEnd End = TPassEnd::Completed;
  std::vector<TPlotPoint> Writes;  // X: space left %, Y: MiB/s, in the order written
  // GiB written at each of Writes, once the pass was thinned to a backdrop; empty while every
  // write is there (the index says it).
  std::vector<double> Written;
  std::vector<TPlotPoint> Reads;  // the read-back, at its writes' places
  std::vector<TPlotPoint> Temperatures;
  std::vector<TChartPhase> Phases;
  std::optional<TPassAnalysis> Analysis;  // once the pass's result is in
  std::optional<TPassVerifyResult> Verify;

  // X of the Index-th write on Axis.
  double XAt(std::size_t Index, TChartXAxis Axis) const;
  // Data written (GiB) where the pass had Left % of the disk free: the nearest write's.
  double WrittenAtLeft(double Left) const;
  // Space left (%) after MiB of the pass: the nearest write's.
  double LeftAtMiB(double MiB) const;
};

// A pass as a saved result has it: its writes evenly between the first and the last share of
// the disk free, each 8 MiB in its time; its phases from its analysis.
TChartPass ChartPassOf(const TPassResult& Pass);

// Passes of a repeating run that a chart shows: pass 1 (the only one with a fresh drive's
// cache) and the last Latest ones; Numbers are in order. LeftOut receives the first and the
// last number left out between, when any.
std::vector<std::size_t> PassesShown(const std::vector<std::int32_t>& Numbers, std::size_t Latest,
                                     std::optional<std::pair<std::int32_t, std::int32_t>>& LeftOut);

// "캐시 768MiB" / "캐시 1.5GiB": a knee's label.
std::string KneeLabel(const char* Korean, double MiB);

// The colour (0xRRGGBB) of a curve: Okabe and Ito's palette, which colour-blind eyes tell apart;
// the current pass, earlier passes, overlays and reads each take their own. Red stays the
// half-average line's.
std::uint32_t CurveColour(TCurveKind Kind, std::size_t Rank, bool Faint);

// What the caption says besides the answer: the drive, the date, the settings.
struct TChartCaption {
  const TSetting* Setting = nullptr;  // none: no settings line (a comparison)
  std::string DateText;               // "2026/12/10 12:13"
};

class TChartModel {
 public:
  // The running pass: a write's speed, a read's, the drive's temperature, at Left % free.
  void AddWrite(double Left, double Speed);
  void AddRead(double Left, double Speed);
  void AddTemperature(double Left, double TemperatureInC);
  void SetPhases(std::vector<TChartPhase> Phases);
  void SetHalfAverage(double Level) { FHalfAverage = Level; }
  // A new pass begins: the running one, when it wrote, is kept as an earlier one (pass 1 and
  // the latest few of them).
  // Number 0: the one after the last.
  void StartPass(std::int32_t Number = 0);
  // The run's result so far: each pass's analysis, verification and end, by number.
  void TakeResult(const TRunResult& Run);
  void AddOverlay(const std::string& Name, const TRunResult& Run);
  void ClearOverlays() { FOverlays.clear(); }
  // Forgets the running pass's points, reads, temperatures and phases (not its number).
  void ClearCurrent() {
    const std::int32_t Number = FCurrent.Number;
    FCurrent = {};
    FCurrent.Number = Number;
  }

  const TChartPass& Current() const { return FCurrent; }
  const std::vector<TChartPass>& Earlier() const { return FEarlier; }
  const std::vector<std::pair<std::string, TChartPass>>& Overlays() const { return FOverlays; }
  std::optional<double> HalfAverage() const { return FHalfAverage; }
  // The passes left out between pass 1 and the latest ones, when any.
  std::optional<std::pair<std::int32_t, std::int32_t>> LeftOut() const { return FLeftOut; }
  // "3–6회차 생략": the note of the passes left out; empty when none.
  std::string LeftOutNote() const;
  // The knees drawn: the current pass's, and pass 1's ("1회차 캐시 1.0GiB") while a later pass
  // is the current one, as the fresh drive's cache is the one people ask about.
  std::vector<TPlotKnee> Knees(TChartXAxis Axis) const;
  // A pass's legend entry: "3회차", marked when it was cancelled or failed.
  static std::string PassLabel(const TChartPass& Pass);

  // The whole chart as a figure: the current pass over the earlier ones and the overlays, the
  // read-back, the steps and the knees of the current pass, the caption with the answer, the
  // speed axis's top from a high percentile (for --plot and the saved picture).
  TPlotFigure Figure(const TChartChoices& Choices, const TChartCaption& Caption) const;

 private:
  void Keep(TChartPass Pass);

  TChartPass FCurrent;
  std::int32_t FNextNumber = 1;
  std::vector<TChartPass> FEarlier;
  std::optional<std::pair<std::int32_t, std::int32_t>> FLeftOut;
  std::vector<std::pair<std::string, TChartPass>> FOverlays;
  std::optional<double> FHalfAverage;
};

// A saved run as a model: its passes (pass 1 and the latest), the last one current.
TChartModel ChartModelOf(const TRunResult& Run);

// The answer of a pass in a line: its cache, the speed after it, its throughput, its
// verification's verdict ("캐시 768MiB, 캐시 이후 95MiB/s, 처리량 120MiB/s, 검증 : 이상 없음").
// Empty for a pass not analysed.
std::string AnswerLine(const TChartPass& Pass);

// A curve's points on Axis.
std::vector<TPlotPoint> OnAxis(const TChartPass& Pass, const std::vector<TPlotPoint>& Points,
                               TChartXAxis Axis);
// The pass's phases as steps and its knees, on Axis.
std::vector<TPlotStep> StepsOf(const TChartPass& Pass, TChartXAxis Axis);
std::vector<TPlotKnee> KneesOf(const TChartPass& Pass, TChartXAxis Axis);
// The analysis's throughput over each 1 % of the pass, on Axis; empty without an analysis.
std::vector<TPlotPoint> TimelineOf(const TChartPass& Pass, TChartXAxis Axis);
// Gives the figure its axis titles and direction for Axis.
void SetXAxis(TPlotFigure& Figure, TChartXAxis Axis);
