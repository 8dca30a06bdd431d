#pragma once

#include <QChartView>
#include <QList>
#include <QPointF>
#include <QTimer>
#include <string>
#include <vector>

#include "forms/Axis.Ticks.h"
#include "platform/Platform.Locale.h"
#include "results/Chart.Model.h"
#include "results/Chart.Phases.h"

class QAbstractAxis;
class QAbstractSeries;
class QCategoryAxis;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

// The speed chart: speed against the remaining share of the disk, of the writes and, with
// verification on, of the reads. It keeps every point of the pass itself, because a Qt series is
// slow to append to and to draw at hundreds of thousands of points, and shows the series as a
// per-pixel-column copy, refreshed on a timer when new points came in and at once when the visible
// range changes.
//
// The horizontal axis puts its ticks on round values and writes their labels itself, with the
// decimal separator of the report texts (Qt's value axis would write a C-locale dot); the
// half-average line always spans it.
class TSpeedChart : public QChartView {
  Q_OBJECT

 public:
  explicit TSpeedChart(QWidget* Parent,
                       std::string DecimalSeparator = Platform::LocaleDecimalSeparator());

  QLineSeries* FSpeedSeries;
  // The reads of the verification, at the places of their writes; shown (with its entry in the
  // legend) only once it has a point.
  QLineSeries* FReadSeries;
  QLineSeries* FHorizontalLine;
  QCategoryAxis* AxisX;
  QValueAxis* AxisY;
  QLabel* lCafe;

  // The drive's temperature, where it was read, and each phase of a finished pass: none of
  // them is in the chart until the first temperature or ShowPhases, and Clear takes them out
  // again, so a pass without them draws as it always did.
  QLineSeries* FTemperatureSeries = nullptr;
  QValueAxis* AxisTemperature = nullptr;    // on the right, °C
  QLineSeries* FPhaseSteps = nullptr;       // each phase's speed as a step, one line for all
  QScatterSeries* FPhaseLabels = nullptr;   // "412 MiB/s" over the middle of each step
  std::vector<QLineSeries*> FPhaseMarkers;  // a thin vertical line where each later phase begins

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
  // The axis shown; the window starts with the space left.
  void SetChoices(const TChartChoices& Choices);
  const TChartChoices& Choices() const { return FChoices; }
  // Back to the whole pass after zooming.
  void ResetZoom();
  // What the chart shows, as a model: what a saved picture is drawn from.
  const TChartModel& Model() const { return FModel; }
  // The throughput timeline's line, when shown (none before the pass's analysis is in).
  QLineSeries* Timeline() const { return FTimeline; }
  // The knees' lines of the current pass.
  const std::vector<QLineSeries*>& Knees() const { return FKnees; }
  // The earlier passes' and the overlays' lines, in drawing order.
  const std::vector<QLineSeries*>& Backdrop() const { return FBackdrop; }
  // Puts the half-average line at Level across the horizontal axis and shows it; the axis is
  // first fitted to the data when it still starts at 0 or when IsEnd is set.
  void RefreshHorizontalLine(bool IsEnd, double Level);
  // Replaces the shown series with the thinned copy of the visible range.
  void Refresh();
  // Zooms the horizontal axis by Factor (< 1 zooms in) keeping X where it is on screen;
  // the range never leaves the data.
  void ZoomAt(double X, double Factor);

  // The running pass's writes and reads (X: space left %), kept whole.
  const std::vector<TPlotPoint>& Points() const { return FModel.Current().Writes; }
  // The phases shown, as ShowPhases got them; empty until then and after Clear.
  const std::vector<TChartPhase>& Phases() const { return FModel.Current().Phases; }
  const std::vector<TPlotPoint>& ReadPoints() const { return FModel.Current().Reads; }
  bool IsZoomed() const { return FZoomed; }

 protected:
  void wheelEvent(QWheelEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void FitAxisToData();
  void SetVisibleRange(double Min, double Max);
  // After every change of the horizontal range or of the plot's width.
  void PlaceTicksX();
  void SpanHorizontalLine();
  // The markers reach from 0 to the top of the speed axis, whatever its range.
  void SpanPhaseMarkers();
  void AddToChart(QAbstractSeries* Series, QAbstractAxis* AxisOfY, bool InLegend);
  void ClearPhases();
  void ClearTemperature();
  void TakeIntoRange(double X);
  void ShowReadSeries(bool Shown);
  void DrawPhases();
  // The current pass's knees ("캐시 768MiB"), once its analysis is in: a dashed vertical line
  // each, named in the legend.
  void DrawKnees();
  void ClearKnees();
  // The analysis's throughput over each 1 % of the current pass, when chosen and known.
  void DrawTimeline();
  void ClearTimeline();
  // Draws the earlier passes and the overlays again from the model, on the chosen axis.
  void DrawBackdrop();
  // The data's range on the chosen axis, from the model.
  void MeasureData();
  // Points of the running pass on the chosen axis.
  std::vector<TPlotPoint> OnChosenAxis(const std::vector<TPlotPoint>& Points) const;

  const std::string FDecimalSeparator;
  TAxisTicks FTicksX;
  TChartModel FModel;
  TChartChoices FChoices;
  std::vector<QLineSeries*> FBackdrop;
  std::vector<QLineSeries*> FKnees;
  QLineSeries* FTimeline = nullptr;
  double FBackdropMaxX = 0.0;  // on the written axis: the longest earlier pass or overlay
  double FDataMinX = 0;
  double FDataMaxX = 0;
  bool FDirty = false;
  bool FZoomed = false;
  QTimer FRefreshTimer;
};
