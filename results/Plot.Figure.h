#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a chart shows, without Qt: curves of points, the phases' means as steps, the knees, and
// the texts around them. The window, its saved picture, varnell-cli --plot and the comparison
// all draw one of these (see results/Chart.Model.h for how one is made).
struct TPlotPoint {
  double X = 0.0;
  double Y = 0.0;

  bool operator==(const TPlotPoint&) const = default;
};

// What a curve is, for its colour: each kind has its own colours, so that an overlay never
// looks like a read-back or an earlier pass.
enum class TCurveKind : std::uint8_t { Pass, Overlay, Read, Timeline };

struct TPlotCurve {
  std::string Label;  // the legend's entry
  std::vector<TPlotPoint> Points;
  bool Faint = false;  // an earlier pass, drawn behind the current one
  TCurveKind Kind = TCurveKind::Pass;
  std::size_t Rank = 0;  // its place among the curves of its kind: picks its colour
};

// A phase's mean speed from X to ToX, drawn as a labelled step with a marker at its start.
// Its label's top middle stands at LabelAt when placed (see PlacePhaseLabels), else on the step.
struct TPlotStep {
  double FromX = 0.0;
  double ToX = 0.0;
  double Y = 0.0;
  std::string Label;
  std::optional<TPlotPoint> LabelAt;
};

// A vertical line where the speed dropped for good (the cache's end), labelled with where it
// stands ("캐시 768MiB").
struct TPlotKnee {
  double X = 0.0;
  std::string Label;

  bool operator==(const TPlotKnee&) const = default;
};

struct TPlotFigure {
  std::string Title;
  std::vector<std::string> Caption;  // lines under the title: the drive, the date, the answer
  std::string XTitle;
  std::string YTitle;
  bool XFalls = false;  // the share of the disk still free: 100 % on the left, 0 % on the right
  std::vector<TPlotCurve> Curves;
  std::vector<TPlotStep> Steps;
  std::vector<TPlotKnee> Knees;
  std::optional<double> HalfAverage;  // the red line at half the average speed
  // The speed axis's top, when set: points above it are drawn at it and marked (Clipped).
  std::optional<double> YTop;
  std::vector<TPlotPoint> Clipped;  // at the top edge, where a rare spike went off the axis
  bool LogY = false;
  std::string Note;  // under the legend: the passes left out
};

// The points of Curve that pixel columns can show: all when they are few, else the lowest and
// the highest of each column; sorted by X either way, so that a line through them runs as the
// curve does whichever way its X goes. Keeps a curve of 500,000 writes drawable. With a range,
// only the points with X in [MinX, MaxX] count (the window's zoomed view).
std::vector<TPlotPoint> ThinnedForColumns(const std::vector<TPlotPoint>& Curve, int Columns);
std::vector<TPlotPoint> ThinnedForColumns(const std::vector<TPlotPoint>& Curve, int Columns,
                                          double MinX, double MaxX);

// A speed axis's top that a rare spike does not set: the highest of the curves' own 99th
// percentiles times 1.1 (reads left out: the writes set the axis), never below Floor (the
// half-average, the phases' levels) and never above the highest point. 0 without points.
double PercentileTop(const std::vector<TPlotCurve>& Curves, double Floor);

// A logarithmic speed axis from Floor to Top: the floor is the power of ten at or below the
// slowest positive speed (Highest when there is none; 0.01 MiB/s at least), so that a stall
// shows as far down as it went; the top at Highest and a decade above the floor at least. A
// speed of 0 (or below) has no place on a log axis: every chart draws it on the floor.
struct TLogRange {
  double Floor = 1.0;
  double Top = 10.0;
};
TLogRange LogRangeOf(double LeastPositive, double Highest);

// Sets Figure's YTop as PercentileTop does and marks the writes above it at the top (a faster
// read-back is drawn along the top edge).
void ClipToPercentile(TPlotFigure& Figure);

// Places the steps' labels clear of the data, of the knees and of each other: above the curves
// of the step's stretch when there is room under the top, else under the step; a label that
// would overlap a neighbour moves a line down. Widths are estimated as a share of the axis
// (CharShare of the X range per character, LineShare of the Y range per line).
void PlacePhaseLabels(TPlotFigure& Figure, double CharShare = 0.0075, double LineShare = 0.045);
