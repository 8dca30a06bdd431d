#include "forms/Speed.Chart.h"

#include <QCategoryAxis>
#include <QChart>
#include <QCoreApplication>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QResizeEvent>
#include <QScatterSeries>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "text/Number.Text.h"

namespace {

constexpr int RefreshIntervalMs = 150;
// The chart's X values carry two decimals; zooming further shows nothing new.
constexpr double MinimumRangeX = 0.05;
constexpr double MinimumStepX = 0.01;
// Room a label of the horizontal axis gets, so that neighbours never touch.
constexpr int PixelsPerTickX = 70;
const QColor SpeedColor(68, 102, 163);
const QColor TemperatureColor(200, 60, 40);
// See-through, so that the speeds under a step still show.
const QColor PhaseColor(230, 130, 0, 150);
const QColor MarkerColor(110, 110, 110);
const QColor ReadColor(46, 139, 87);

// A round upper end for the speed axis at or above MaxY, about four round steps;
// Ticks receives the number of tick marks from 0.
double NiceAxisMax(double MaxY, int& Ticks) {
  if (MaxY <= 0) {
    Ticks = 5;
    return 100;
  }
  const double Step = NiceStep(MaxY / 4);
  const double Max = std::ceil(MaxY / Step) * Step;
  Ticks = static_cast<int>(std::lround(Max / Step)) + 1;
  return Max;
}

}  // namespace

static QList<QPointF> Drawn(const std::vector<TPlotPoint>& Points) {
  QList<QPointF> List;
  List.reserve(static_cast<qsizetype>(Points.size()));
  for (const TPlotPoint& Point : Points) {
    List.append(QPointF(Point.X, Point.Y));
  }
  return List;
}

static double MaxYOf(const std::vector<TPlotPoint>& Points) {
  double MaxY = 0.0;
  for (const TPlotPoint& Point : Points) {
    MaxY = std::max(MaxY, Point.Y);
  }
  return MaxY;
}

static QColor ColourOf(std::uint32_t Rgb) {
  return QColor(static_cast<int>((Rgb >> 16) & 0xff), static_cast<int>((Rgb >> 8) & 0xff),
                static_cast<int>(Rgb & 0xff));
}

TSpeedChart::TSpeedChart(QWidget* Parent, std::string DecimalSeparator)
    : QChartView(Parent), FDecimalSeparator(std::move(DecimalSeparator)) {
  auto* Chart = new QChart();
  Chart->legend()->setVisible(true);
  Chart->legend()->setAlignment(Qt::AlignTop);
  setChart(Chart);
  setRenderHint(QPainter::Antialiasing, false);

  FSpeedSeries = new QLineSeries(Chart);
  FSpeedSeries->setPen(QPen(SpeedColor, 1));
  FReadSeries = new QLineSeries(Chart);
  FReadSeries->setPen(QPen(ReadColor, 1));
  FHorizontalLine = new QLineSeries(Chart);
  FHorizontalLine->setPen(QPen(Qt::red, 1));
  FHorizontalLine->append(0, 25);
  FHorizontalLine->append(100, 25);
  Chart->addSeries(FSpeedSeries);
  Chart->addSeries(FReadSeries);
  Chart->addSeries(FHorizontalLine);

  AxisX = new QCategoryAxis(Chart);
  AxisX->setTitleText(tr("남은 용량 (%)"));
  AxisX->setReverse(true);  // the disk empties from left to right as the pass goes on
  AxisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  AxisX->setRange(0, 100);
  AxisY = new QValueAxis(Chart);
  AxisY->setTitleText(tr("속도 (MiB/s)"));
  AxisY->setRange(0, 100);
  AxisY->setLabelFormat(QStringLiteral("%d"));
  Chart->addAxis(AxisX, Qt::AlignBottom);
  Chart->addAxis(AxisY, Qt::AlignLeft);
  for (QLineSeries* Series : {FSpeedSeries, FReadSeries, FHorizontalLine}) {
    Series->attachAxis(AxisX);
    Series->attachAxis(AxisY);
  }
  FHorizontalLine->setVisible(false);
  // A hidden series would otherwise vanish from the legend too.
  Chart->legend()->markers(FHorizontalLine).first()->setVisible(true);
  ShowReadSeries(false);

  connect(AxisX, &QValueAxis::rangeChanged, this, [this] {
    PlaceTicksX();
    SpanHorizontalLine();
  });
  connect(Chart, &QChart::plotAreaChanged, this, [this] { PlaceTicksX(); });
  PlaceTicksX();

  lCafe = new QLabel(this);
  lCafe->setAttribute(Qt::WA_TransparentForMouseEvents);

  FRefreshTimer.setInterval(RefreshIntervalMs);
  connect(&FRefreshTimer, &QTimer::timeout, this, [this] {
    if (FDirty) {
      Refresh();
    }
  });
  FRefreshTimer.start();
}

void TSpeedChart::TakeIntoRange(double X) {
  if (Points().empty() && ReadPoints().empty()) {
    FDataMinX = FDataMaxX = X;
  } else {
    FDataMinX = std::min(FDataMinX, X);
    FDataMaxX = std::max(FDataMaxX, X);
  }
}

void TSpeedChart::AddPoint(double X, double Y) {
  TakeIntoRange(FChoices.XAxis == TChartXAxis::Left ? X : WrittenGiBAt(Points().size()));
  FModel.AddWrite(X, Y);
  FDirty = true;
}

void TSpeedChart::AddTemperature(double X, double TemperatureInC) {
  if (!FTemperatureSeries) {
    AxisTemperature = new QValueAxis(chart());
    AxisTemperature->setTitleText(tr("온도 (°C)"));
    AxisTemperature->setLabelFormat(QStringLiteral("%d"));
    AxisTemperature->setRange(0, 100);
    chart()->addAxis(AxisTemperature, Qt::AlignRight);
    FTemperatureSeries = new QLineSeries(chart());
    FTemperatureSeries->setName(tr("온도 (°C)"));
    FTemperatureSeries->setPen(QPen(TemperatureColor, 1));
    AddToChart(FTemperatureSeries, AxisTemperature, true);
  }
  FModel.AddTemperature(X, TemperatureInC);
  FDirty = true;
}

void TSpeedChart::AddToChart(QAbstractSeries* Series, QAbstractAxis* AxisOfY, bool InLegend) {
  chart()->addSeries(Series);
  Series->attachAxis(AxisX);
  Series->attachAxis(AxisOfY);
  if (!InLegend) {
    for (QLegendMarker* Marker : chart()->legend()->markers(Series)) {
      Marker->setVisible(false);
    }
  }
}

void TSpeedChart::ShowPhases(const std::vector<TChartPhase>& Phases) {
  ClearPhases();
  FModel.SetPhases(Phases);
  DrawPhases();
}

void TSpeedChart::DrawPhases() {
  const std::vector<TPlotStep> Steps = StepsOf(FModel.Current(), FChoices.XAxis);
  if (Steps.empty()) {
    return;
  }
  // One line for all the steps: from one phase's level straight down (or up) to the next's,
  // where the marker stands.
  FPhaseSteps = new QLineSeries(chart());
  FPhaseSteps->setName(tr("구간 평균"));
  FPhaseSteps->setPen(QPen(PhaseColor, 2));
  FPhaseLabels = new QScatterSeries(chart());
  FPhaseLabels->setMarkerSize(1);
  FPhaseLabels->setColor(Qt::transparent);
  FPhaseLabels->setBorderColor(Qt::transparent);
  FPhaseLabels->setPointLabelsFormat(QStringLiteral("@yPoint MiB/s"));
  FPhaseLabels->setPointLabelsColor(QColor(170, 90, 0));
  FPhaseLabels->setPointLabelsClipping(false);
  FPhaseLabels->setPointLabelsVisible(true);
  for (std::size_t Index = 0; Index < Steps.size(); ++Index) {
    const TPlotStep& Phase = Steps[Index];
    FPhaseSteps->append(Phase.FromX, Phase.Y);
    FPhaseSteps->append(Phase.ToX, Phase.Y);
    // The label says the speed in whole MiB/s, and stands on the step.
    FPhaseLabels->append((Phase.FromX + Phase.ToX) / 2, std::round(Phase.Y));
    if (Index > 0) {
      auto* Marker = new QLineSeries(chart());
      Marker->setPen(QPen(MarkerColor, 1, Qt::DashLine));
      Marker->append(Phase.FromX, 0);
      Marker->append(Phase.FromX, 0);
      AddToChart(Marker, AxisY, false);
      FPhaseMarkers.push_back(Marker);
    }
  }
  AddToChart(FPhaseSteps, AxisY, true);
  AddToChart(FPhaseLabels, AxisY, false);
  SpanPhaseMarkers();
}

void TSpeedChart::SpanPhaseMarkers() {
  for (QLineSeries* Knee : FKnees) {
    const double X = Knee->at(0).x();
    Knee->replace({QPointF(X, 0), QPointF(X, AxisY->max())});
  }
  for (QLineSeries* Marker : FPhaseMarkers) {
    const double X = Marker->at(0).x();
    Marker->replace({QPointF(X, 0), QPointF(X, AxisY->max())});
  }
}

void TSpeedChart::ClearPhases() {
  std::vector<QAbstractSeries*> Gone(FPhaseMarkers.begin(), FPhaseMarkers.end());
  Gone.push_back(FPhaseSteps);
  Gone.push_back(FPhaseLabels);
  for (QAbstractSeries* Series : Gone) {
    if (Series) {
      chart()->removeSeries(Series);
      delete Series;
    }
  }
  FPhaseMarkers.clear();
  FPhaseSteps = nullptr;
  FPhaseLabels = nullptr;
}

void TSpeedChart::ClearTemperature() {
  if (FTemperatureSeries) {
    chart()->removeSeries(FTemperatureSeries);
    delete FTemperatureSeries;
    FTemperatureSeries = nullptr;
    chart()->removeAxis(AxisTemperature);
    delete AxisTemperature;
    AxisTemperature = nullptr;
  }
}

void TSpeedChart::AddReadPoint(double X, double Y) {
  TakeIntoRange(FChoices.XAxis == TChartXAxis::Left ? X : WrittenGiBAt(ReadPoints().size()));
  FModel.AddRead(X, Y);
  FDirty = true;
  if (!FReadSeries->isVisible()) {
    ShowReadSeries(true);
  }
}

void TSpeedChart::ShowReadSeries(bool Shown) {
  FReadSeries->setVisible(Shown);
  chart()->legend()->markers(FReadSeries).first()->setVisible(Shown);
}

void TSpeedChart::Clear() {
  FModel.ClearCurrent();
  ClearKnees();
  ClearTimeline();
  FZoomed = false;
  FSpeedSeries->clear();
  ClearPhases();
  ClearTemperature();
  FReadSeries->clear();
  ShowReadSeries(false);
  FDirty = false;
}

void TSpeedChart::StartPass() {
  ClearPhases();
  ClearTemperature();
  FModel.StartPass();
  Clear();
  DrawBackdrop();
}

void TSpeedChart::OverlayRun(const std::string& Name, const TRunResult& Run) {
  FModel.AddOverlay(Name, Run);
  DrawBackdrop();
}

void TSpeedChart::ClearOverlays() {
  FModel.ClearOverlays();
  DrawBackdrop();
}

void TSpeedChart::SetRunResult(const TRunResult& Run) {
  FModel.TakeResult(Run);
  DrawKnees();
  DrawTimeline();
}

void TSpeedChart::ClearTimeline() {
  if (FTimeline != nullptr) {
    chart()->removeSeries(FTimeline);
    delete FTimeline;
    FTimeline = nullptr;
  }
}

void TSpeedChart::DrawTimeline() {
  ClearTimeline();
  if (!FChoices.Timeline) {
    return;
  }
  const std::vector<TPlotPoint> Points = TimelineOf(FModel.Current(), FChoices.XAxis);
  if (Points.empty()) {
    return;
  }
  FTimeline = new QLineSeries(chart());
  FTimeline->setName(tr("1% 구간 처리량"));
  FTimeline->setPen(QPen(ColourOf(CurveColour(TCurveKind::Timeline, 0, false)), 2));
  FTimeline->replace(Drawn(Points));
  AddToChart(FTimeline, AxisY, true);
}

void TSpeedChart::ClearKnees() {
  for (QLineSeries* Series : FKnees) {
    chart()->removeSeries(Series);
    delete Series;
  }
  FKnees.clear();
}

void TSpeedChart::DrawKnees() {
  ClearKnees();
  for (const TPlotKnee& Knee : FModel.Knees(FChoices.XAxis)) {
    auto* Series = new QLineSeries(chart());
    Series->setName(QString::fromStdString(Knee.Label));
    Series->setPen(QPen(QColor(34, 34, 34), 1.5, Qt::DashDotLine));
    Series->append(Knee.X, 0);
    Series->append(Knee.X, AxisY->max());
    AddToChart(Series, AxisY, true);
    FKnees.push_back(Series);
  }
}

void TSpeedChart::SetChoices(const TChartChoices& Choices) {
  if (Choices == FChoices) {
    return;
  }
  const bool NewAxis = Choices.XAxis != FChoices.XAxis;
  FChoices = Choices;
  DrawTimeline();
  if (NewAxis) {
    const bool Left = FChoices.XAxis == TChartXAxis::Left;
    AxisX->setReverse(Left);
    AxisX->setTitleText(Left ? tr("남은 용량 (%)") : tr("쓴 용량 (GiB)"));
    FTicksX = {};
    MeasureData();
    ClearPhases();
    DrawPhases();
    DrawKnees();
    DrawBackdrop();
    FZoomed = false;
    FitAxisToData();
  }
  Refresh();
}

void TSpeedChart::ResetZoom() {
  FZoomed = false;
  FitAxisToData();
  Refresh();
}

void TSpeedChart::MeasureData() {
  const std::vector<TPlotPoint> Writes = OnChosenAxis(Points());
  const std::vector<TPlotPoint> Reads = OnChosenAxis(ReadPoints());
  bool Any = false;
  for (const auto* List : {&Writes, &Reads}) {
    for (const TPlotPoint& Point : *List) {
      FDataMinX = Any ? std::min(FDataMinX, Point.X) : Point.X;
      FDataMaxX = Any ? std::max(FDataMaxX, Point.X) : Point.X;
      Any = true;
    }
  }
}

std::vector<TPlotPoint> TSpeedChart::OnChosenAxis(const std::vector<TPlotPoint>& Points) const {
  if (FChoices.XAxis == TChartXAxis::Left) {
    return Points;
  }
  if (&Points == &FModel.Current().Writes) {
    return OnAxis(FModel.Current(), Points, TChartXAxis::Written);
  }
  // Reads go through the blocks in the order written; the temperatures stand at their writes.
  std::vector<TPlotPoint> Moved = Points;
  const bool Reads = &Points == &FModel.Current().Reads;
  for (std::size_t Index = 0; Index < Moved.size(); ++Index) {
    Moved[Index].X = Reads ? WrittenGiBAt(Index) : FModel.Current().WrittenAtLeft(Moved[Index].X);
  }
  return Moved;
}

void TSpeedChart::DrawBackdrop() {
  for (QLineSeries* Series : FBackdrop) {
    chart()->removeSeries(Series);
    delete Series;
  }
  FBackdrop.clear();
  FBackdropMaxX = 0.0;
  const auto Add = [this](const TChartPass& Pass, const QString& Name, TCurveKind Kind,
                          std::size_t Rank) {
    auto* Series = new QLineSeries(chart());
    // A backdrop needs no more points than a wide screen has columns.
    const std::vector<TPlotPoint> Points =
        ThinnedForColumns(OnAxis(Pass, Pass.Writes, FChoices.XAxis), 2000);
    if (!Points.empty()) {
      FBackdropMaxX = std::max(FBackdropMaxX, Points.back().X);
    }
    Series->replace(Drawn(Points));
    Series->setName(Name);
    QColor Colour = ColourOf(CurveColour(Kind, Rank, true));
    Colour.setAlpha(170);
    Series->setPen(QPen(Colour, 1, Kind == TCurveKind::Overlay ? Qt::DashLine : Qt::SolidLine));
    // Behind the running pass: inserted before it, so that it is drawn over them.
    chart()->addSeries(Series);
    Series->attachAxis(AxisX);
    Series->attachAxis(AxisY);
    FBackdrop.push_back(Series);
  };
  std::size_t Rank = 0;
  for (const TChartPass& Pass : FModel.Earlier()) {
    Add(Pass, QString::fromStdString(TChartModel::PassLabel(Pass)), TCurveKind::Pass, Rank++);
  }
  Rank = 0;
  for (const auto& [Name, Pass] : FModel.Overlays()) {
    Add(Pass,
        QCoreApplication::translate("TChartOverlay", "%1 %2회차")
            .arg(QString::fromStdString(Name))
            .arg(Pass.Number),
        TCurveKind::Overlay, Rank++);
  }
  if (!FBackdrop.empty() && !FModel.LeftOutNote().empty()) {
    // The passes left out, said in the legend after pass 1's entry.
    FBackdrop.front()->setName(FBackdrop.front()->name() + QStringLiteral(" (") +
                               QString::fromStdString(FModel.LeftOutNote()) + QStringLiteral(")"));
  }
  Refresh();
}

void TSpeedChart::FitAxisToData() {
  if (Points().empty() && ReadPoints().empty()) {
    return;
  }
  FZoomed = false;
  if (FChoices.XAxis == TChartXAxis::Written) {
    // From nothing written to the longest pass shown: a running pass grows into the earlier
    // ones' length.
    SetVisibleRange(0.0, std::max(FDataMaxX, FBackdropMaxX));
    return;
  }
  SetVisibleRange(FDataMinX, FDataMaxX);
}

void TSpeedChart::SetVisibleRange(double Min, double Max) {
  if (Max <= Min) {  // one X value: give the axis some width around it
    Min -= 0.5;
    Max += 0.5;
  }
  AxisX->setRange(Min, Max);
}

void TSpeedChart::PlaceTicksX() {
  const int Width = static_cast<int>(chart()->plotArea().width());
  const TAxisTicks Ticks =
      RoundTicks(AxisX->min(), AxisX->max(), std::max(2, Width / PixelsPerTickX), MinimumStepX);
  if (Ticks == FTicksX) {
    return;
  }
  FTicksX = Ticks;
  for (const QString& Label : AxisX->categoriesLabels()) {
    AxisX->remove(Label);
  }
  // Each tick ends a category and carries its label; the first category starts a step before
  // the first tick, so that a tick on the range's edge is labelled too.
  AxisX->setStartValue(Ticks.Value(-1));
  for (int Index = 0; Index < Ticks.Count; ++Index) {
    const double Value = Ticks.Value(Index);
    AxisX->append(QString::fromStdString(FormatFixed(Value, Ticks.Decimals, FDecimalSeparator)),
                  Value);
  }
}

void TSpeedChart::SpanHorizontalLine() {
  if (FHorizontalLine->count() != 2) {
    return;
  }
  const double Level = FHorizontalLine->at(0).y();
  FHorizontalLine->replace({QPointF(AxisX->min(), Level), QPointF(AxisX->max(), Level)});
}

void TSpeedChart::Refresh() {
  FDirty = false;
  if (!FZoomed) {
    FitAxisToData();
  }
  const int Columns = static_cast<int>(chart()->plotArea().width());
  const double MinX = AxisX->min();
  const double MaxX = AxisX->max();
  std::vector<TPlotPoint> Thinned = ThinnedForColumns(OnChosenAxis(Points()), Columns, MinX, MaxX);
  double MaxY = MaxYOf(Thinned);
  FSpeedSeries->replace(Drawn(Thinned));
  FSpeedSeries->setPointsVisible(Thinned.size() == 1);  // one write draws no line: show a dot
  if (!ReadPoints().empty()) {
    Thinned = ThinnedForColumns(OnChosenAxis(ReadPoints()), Columns, MinX, MaxX);
    FReadSeries->replace(Drawn(Thinned));
    FReadSeries->setPointsVisible(Thinned.size() == 1);
    MaxY = std::max(MaxY, MaxYOf(Thinned));
  }
  // The speed axis reaches the earlier passes and the loaded results too.
  for (const QLineSeries* Series : FBackdrop) {
    for (const QPointF& Point : Series->points()) {
      MaxY = std::max(MaxY, Point.y());
    }
  }
  int Ticks = 5;
  AxisY->setRange(0, NiceAxisMax(MaxY, Ticks));
  AxisY->setTickCount(Ticks);
  SpanPhaseMarkers();
  if (FTemperatureSeries) {
    Thinned = ThinnedForColumns(OnChosenAxis(FModel.Current().Temperatures), Columns, MinX, MaxX);
    const double MaxTemperature = MaxYOf(Thinned);
    FTemperatureSeries->replace(Drawn(Thinned));
    FTemperatureSeries->setPointsVisible(Thinned.size() == 1);
    int TemperatureTicks = 5;
    AxisTemperature->setRange(0, NiceAxisMax(MaxTemperature, TemperatureTicks));
    AxisTemperature->setTickCount(TemperatureTicks);
  }
}

void TSpeedChart::RefreshHorizontalLine(bool IsEnd, double Level) {
  if (IsEnd || AxisX->min() == 0) {
    FitAxisToData();
    FDirty = true;
  }
  FModel.SetHalfAverage(Level);
  FHorizontalLine->replace({QPointF(AxisX->min(), Level), QPointF(AxisX->max(), Level)});
  if (!FHorizontalLine->isVisible()) {
    FHorizontalLine->setVisible(true);
  }
  if (IsEnd) {
    Refresh();
  }
}

void TSpeedChart::ZoomAt(double X, double Factor) {
  if ((Points().empty() && ReadPoints().empty()) || FDataMaxX <= FDataMinX) {
    return;
  }
  // The range a zoom stays on: the data's, which on the written axis starts at nothing written
  // and reaches the longest pass shown.
  const double DataMinX = FChoices.XAxis == TChartXAxis::Written ? 0.0 : FDataMinX;
  const double DataMaxX =
      FChoices.XAxis == TChartXAxis::Written ? std::max(FDataMaxX, FBackdropMaxX) : FDataMaxX;
  const double Min = AxisX->min();
  const double Max = AxisX->max();
  X = std::clamp(X, Min, Max);
  double NewMin = X - (X - Min) * Factor;
  double NewMax = X + (Max - X) * Factor;
  if (NewMax - NewMin < MinimumRangeX) {
    return;
  }
  if (NewMax - NewMin >= DataMaxX - DataMinX) {
    FitAxisToData();
  } else {
    // Keep the range on the data: shift it back inside, width unchanged.
    if (NewMin < DataMinX) {
      NewMax += DataMinX - NewMin;
      NewMin = DataMinX;
    }
    if (NewMax > DataMaxX) {
      NewMin -= NewMax - DataMaxX;
      NewMax = DataMaxX;
    }
    FZoomed = true;
    SetVisibleRange(NewMin, NewMax);
  }
  Refresh();
}

void TSpeedChart::wheelEvent(QWheelEvent* Event) {
  const QPointF Scene = mapToScene(Event->position().toPoint());
  const QPointF Value = chart()->mapToValue(chart()->mapFromScene(Scene), FSpeedSeries);
  const double Steps = Event->angleDelta().y() / 120.0;
  if (Steps != 0) {
    ZoomAt(Value.x(), std::pow(0.8, Steps));
  }
  Event->accept();
}

void TSpeedChart::resizeEvent(QResizeEvent* Event) {
  QChartView::resizeEvent(Event);
  FDirty = true;  // the number of pixel columns changed
}
