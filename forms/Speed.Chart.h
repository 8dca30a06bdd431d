#pragma once

#include <QChartView>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "forms/Axis.Ticks.h"
#include "platform/Platform.Locale.h"
#include "results/Chart.Model.h"
#include "results/Chart.Phases.h"

class QAbstractAxis;
class QAbstractSeries;
class QCategoryAxis;
class QLineSeries;
class QLogValueAxis;
class QScatterSeries;
class QValueAxis;

// What a line of the chart is there for.
enum class TChartLineRole : std::uint8_t {
  Speed,        // the running pass's writes (the chart's first series)
  Read,         // its read-back
  HalfAverage,  // the red line at half the average speed
  Temperature,  // the drive's temperature, on its own axis at the right
  PhaseSteps,   // each phase's speed as a step, one line for all
  PhaseLabels,  // "412 MiB/s" over the middle of each step
  PhaseMarker,  // a thin vertical line where a later phase begins
  Knee,         // "캐시 768MiB": where the speed dropped for good
  Timeline,     // the analysis's throughput over each 1 %
  Backdrop,     // an earlier pass or a saved run's pass, faint
};

// A line as the chart draws it: values only, read off the chart for a look from outside.
struct TChartLine {
  TChartLineRole Role = TChartLineRole::Speed;
  QString Name;
  QList<QPointF> Points;  // as drawn: thinned, sorted by X, on the chosen axis
  QColor Colour;
  Qt::PenStyle Style = Qt::SolidLine;
  bool Visible = true;
  bool InLegend = false;       // with a shown entry in the legend
  bool OnTemperature = false;  // drawn against the temperature axis, not the speed axis
  QString PointLabelsFormat;   // the labels written at its points, when shown
};

struct TChartAxisShown {
  QString Title;
  double Min = 0.0;
  double Max = 0.0;
  bool Reverse = false;
  bool Log = false;
  int TickCount = 0;  // of a linear axis
};

// The chart as it is drawn at this moment: its lines in drawing order and its axes.
struct TChartShown {
  std::vector<TChartLine> Lines;
  TChartAxisShown X;
  TChartAxisShown Y;
  std::optional<TChartAxisShown> Temperature;

  std::vector<TChartLine> Of(TChartLineRole Role) const;
  // The first line of Role; an empty one (no points, no name) when there is none.
  const TChartLine& Only(TChartLineRole Role) const;
  std::vector<TChartLineRole> Roles() const;
};

// The speed chart: speed against the remaining share of the disk (or the data written), of the
// writes and, with verification on, of the reads, over the earlier passes and saved runs. It is
// drawn from a TChartModel, which keeps every point of the pass, because a Qt series is slow to
// append to and to draw at hundreds of thousands of points: the series show a per-pixel-column
// copy, refreshed on a timer when new points came in and at once when the visible range
// changes. Its series and axes are its own; Shown() says what it draws.
//
// The horizontal axis puts its ticks on round values, as many as fit the plot's width and its
// labels' width, and writes their labels itself, with the decimal separator of the report texts
// (Qt's value axis would write a C-locale dot); the half-average line always spans it.
class TSpeedChart : public QChartView {
  Q_OBJECT

 public:
  explicit TSpeedChart(QWidget* Parent,
                       std::string DecimalSeparator = Platform::LocaleDecimalSeparator());

  // The legend's names of the writes, the reads and the half-average line.
  void NameSeries(const QString& Speed, const QString& Read, const QString& HalfAverage);

  // The running pass, as the presenter sends it (X: the share of the disk still free, %).
  void AddPoint(double X, double Y);
  void AddTemperature(double X, double TemperatureInC);
  void ShowPhases(const std::vector<TChartPhase>& Phases);
  void AddReadPoint(double X, double Y);
  // Empties the speed and read series, hides the read series and takes the temperature and
  // the phases out of the chart.
  void Clear();
  // A new pass: the running one, when it wrote, stays behind it, faint (pass 1 and the latest
  // few), and the chart is cleared for the new one.
  void StartPass();
  // Every pass of a saved run, drawn over the chart (dashed) until ClearOverlays.
  void OverlayRun(const std::string& Name, const TRunResult& Run);
  void ClearOverlays();
  // The run's result so far: the passes' analysis (knees, the caption's answer), their ends.
  void SetRunResult(const TRunResult& Run);
  // The axes shown: space left or data written across, a linear or a logarithmic speed axis,
  // the throughput timeline or not. The window starts with the space left, linear.
  void SetChoices(const TChartChoices& Choices);
  const TChartChoices& Choices() const { return FChoices; }
  // Back to the whole pass after zooming.
  void ResetZoom();
  // Puts the half-average line at Level across the horizontal axis and shows it; the axis is
  // first fitted to the data when it still starts at 0 or when IsEnd is set.
  void RefreshHorizontalLine(bool IsEnd, double Level);
  // Replaces the shown series with the thinned copy of the visible range.
  void Refresh();
  // Zooms the horizontal axis by Factor (< 1 zooms in) keeping X where it is on screen;
  // the range never leaves the data.
  void ZoomAt(double X, double Factor);
  // The chart's values (X on the chosen axis, a speed) under a point of the widget.
  QPointF ValueAt(QPointF Position) const;

  // What the chart shows, as a model: what a saved picture is drawn from.
  const TChartModel& Model() const { return FModel; }
  // The running pass's writes and reads (X: space left %), kept whole.
  const std::vector<TPlotPoint>& Points() const { return FModel.Current().Writes; }
  const std::vector<TPlotPoint>& ReadPoints() const { return FModel.Current().Reads; }
  // The phases shown, as ShowPhases got them; empty until then and after Clear.
  const std::vector<TChartPhase>& Phases() const { return FModel.Current().Phases; }
  bool IsZoomed() const { return FZoomed; }
  // What is drawn now: the lines and the axes.
  TChartShown Shown() const;

 protected:
  void wheelEvent(QWheelEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  QAbstractAxis* SpeedAxis() const;
  double SpeedMin() const;
  double SpeedMax() const;
  // A speed where the speed axis can draw it: on a log axis never under its floor.
  double Placed(double Y) const;
  QList<QPointF> Placed(const std::vector<TPlotPoint>& Points) const;
  // Moves every line from one speed axis to the other.
  void SwapSpeedAxis();
  void FitAxisToData();
  void SetVisibleRange(double Min, double Max);
  // After every change of the horizontal range or of the plot's width.
  void PlaceTicksX();
  void SpanHorizontalLine();
  // The knees and the markers reach from the bottom to the top of the speed axis.
  void SpanPhaseMarkers();
  void AddToChart(QAbstractSeries* Series, QAbstractAxis* AxisOfY, bool InLegend);
  void ClearPhases();
  void ClearTemperature();
  void TakeIntoRange(double X);
  void TakeSpeed(double Y);
  void ShowReadSeries(bool Shown);
  void DrawPhases();
  // A label stands on its step unless the half-average line would cross it there; then it
  // hangs under the step.
  void KeepPhaseLabelsOffTheLine();
  // The current pass's knees ("캐시 768MiB"), once its analysis is in: a dashed vertical line
  // each, named in the legend.
  void DrawKnees();
  void ClearKnees();
  // The analysis's throughput over each 1 % of the current pass, when chosen and known.
  void DrawTimeline();
  void ClearTimeline();
  // Draws the earlier passes and the overlays again from the model, on the chosen axis.
  void DrawBackdrop();
  // Puts the backdrop's kept points into its series, placed on the speed axis.
  void PlaceBackdrop();
  // Everything drawn at a speed, again: after the speed axis changed its kind or its floor.
  void PlaceSpeeds();
  // The data's range on the chosen axis, from the model.
  void MeasureData();
  // Points of the running pass on the chosen axis.
  std::vector<TPlotPoint> OnChosenAxis(const std::vector<TPlotPoint>& Points) const;

  const std::string FDecimalSeparator;
  QLineSeries* FSpeedSeries;
  // The reads of the verification, at the places of their writes; shown (with its entry in the
  // legend) only once it has a point.
  QLineSeries* FReadSeries;
  QLineSeries* FHorizontalLine;
  QCategoryAxis* FAxisX;
  // The speed axis: linear from 0 as the window starts, or logarithmic when chosen; only one of
  // them is in the chart, the other waits (owned by the widget).
  QValueAxis* FAxisY;
  QLogValueAxis* FAxisLogY;
  // The drive's temperature, where it was read, and each phase of a finished pass: none of
  // them is in the chart until the first temperature or ShowPhases, and Clear takes them out
  // again, so a pass without them draws as it always did.
  QLineSeries* FTemperatureSeries = nullptr;
  QValueAxis* FAxisTemperature = nullptr;
  QLineSeries* FPhaseSteps = nullptr;
  // One series per label, its text fixed, so that its point can move off the step (see
  // KeepPhaseLabelsOffTheLine) without changing the speed it says; the step's middle stays in
  // FPhaseLabelAnchors.
  std::vector<QScatterSeries*> FPhaseLabels;
  std::vector<QPointF> FPhaseLabelAnchors;
  std::vector<QLineSeries*> FPhaseMarkers;
  std::vector<QLineSeries*> FKnees;
  QLineSeries* FTimeline = nullptr;
  // The earlier passes' and the overlays' lines, in drawing order, and their points on the
  // chosen axis (thinned once, when drawn).
  std::vector<QLineSeries*> FBackdrop;
  std::vector<std::vector<TPlotPoint>> FBackdropPoints;

  TAxisTicks FTicksX;
  TChartModel FModel;
  TChartChoices FChoices;
  double FBackdropMaxX = 0.0;  // on the written axis: the longest earlier pass or overlay
  double FBackdropMaxY = 0.0;
  double FBackdropLeast = 0.0;  // the slowest positive speed of the backdrop; 0: none
  double FLeast = 0.0;          // of the running pass's writes and reads; 0: none
  double FLogFloor = 1.0;       // the log axis's floor the lines are placed for
  double FDataMinX = 0;
  double FDataMaxX = 0;
  bool FDirty = false;
  bool FZoomed = false;
  QTimer FRefreshTimer;
};
