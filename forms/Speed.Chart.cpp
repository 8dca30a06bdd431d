#include "forms/Speed.Chart.h"

#include <QCategoryAxis>
#include <QChart>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QResizeEvent>
#include <QScatterSeries>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "text/Number.Text.h"

namespace {

constexpr int RefreshIntervalMs = 150;
// The chart's X values carry two decimals; zooming further shows nothing new.
constexpr double MinimumRangeX = 0.05;
constexpr double MinimumStepX = 0.01;
// Room between two labels of the horizontal axis, besides the labels themselves, and the
// least room a tick gets whatever its label: more ticks than that read as clutter.
constexpr double GapBetweenLabelsX = 24.0;
constexpr double PixelsPerTickX = 70.0;
// Level of the half-average line at creation, until the first pass says its own.
constexpr double FirstHalfAverage = 25.0;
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

QList<QPointF> Drawn(const std::vector<TPlotPoint>& Points) {
  QList<QPointF> List;
  List.reserve(static_cast<qsizetype>(Points.size()));
  for (const TPlotPoint& Point : Points) {
    List.append(QPointF(Point.X, Point.Y));
  }
  return List;
}

double MaxYOf(const std::vector<TPlotPoint>& Points) {
  double MaxY = 0.0;
  for (const TPlotPoint& Point : Points) {
    MaxY = std::max(MaxY, Point.Y);
  }
  return MaxY;
}

// The slowest positive speed of Points, or Least when none is slower; 0 stands for none yet.
double LeastPositive(const std::vector<TPlotPoint>& Points, double Least) {
  for (const TPlotPoint& Point : Points) {
    if (Point.Y > 0.0 && (Least == 0.0 || Point.Y < Least)) {
      Least = Point.Y;
    }
  }
  return Least;
}

QColor ColourOf(std::uint32_t Rgb) {
  return QColor(static_cast<int>((Rgb >> 16) & 0xff), static_cast<int>((Rgb >> 8) & 0xff),
                static_cast<int>(Rgb & 0xff));
}

}  // namespace

std::vector<TChartLine> TChartShown::Of(TChartLineRole Role) const {
  std::vector<TChartLine> Found;
  std::copy_if(Lines.begin(), Lines.end(), std::back_inserter(Found),
               [Role](const TChartLine& Line) { return Line.Role == Role; });
  return Found;
}

const TChartLine& TChartShown::Only(TChartLineRole Role) const {
  const auto Found = std::find_if(Lines.begin(), Lines.end(),
                                  [Role](const TChartLine& Line) { return Line.Role == Role; });
  if (Found == Lines.end()) {
    static const TChartLine None{};
    return None;
  }
  return *Found;
}

std::vector<TChartLineRole> TChartShown::Roles() const {
  std::vector<TChartLineRole> Found;
  for (const TChartLine& Line : Lines) {
    Found.push_back(Line.Role);
  }
  return Found;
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
  FHorizontalLine->append(0, FirstHalfAverage);
  FHorizontalLine->append(100, FirstHalfAverage);
  Chart->addSeries(FSpeedSeries);
  Chart->addSeries(FReadSeries);
  Chart->addSeries(FHorizontalLine);

  FAxisX = new QCategoryAxis(Chart);
  FAxisX->setTitleText(tr("남은 용량 (%)"));
  FAxisX->setReverse(true);  // the disk empties from left to right as the pass goes on
  FAxisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  FAxisX->setRange(0, 100);
  FAxisY = new QValueAxis(Chart);
  FAxisY->setTitleText(tr("속도 (MiB/s)"));
  FAxisY->setRange(0, 100);
  FAxisY->setLabelFormat(QStringLiteral("%d"));
  FAxisLogY = new QLogValueAxis(this);
  FAxisLogY->setTitleText(tr("속도 (MiB/s)"));
  FAxisLogY->setLabelFormat(QStringLiteral("%g"));
  FAxisLogY->setMinorTickCount(8);
  FAxisLogY->setRange(1, 100);
  Chart->addAxis(FAxisX, Qt::AlignBottom);
  Chart->addAxis(FAxisY, Qt::AlignLeft);
  for (QLineSeries* Series : {FSpeedSeries, FReadSeries, FHorizontalLine}) {
    Series->attachAxis(FAxisX);
    Series->attachAxis(FAxisY);
  }
  FHorizontalLine->setVisible(false);
  // A hidden series would otherwise vanish from the legend too.
  Chart->legend()->markers(FHorizontalLine).first()->setVisible(true);
  ShowReadSeries(false);

  connect(FAxisX, &QValueAxis::rangeChanged, this, [this] {
    PlaceTicksX();
    SpanHorizontalLine();
  });
  connect(Chart, &QChart::plotAreaChanged, this, [this] { PlaceTicksX(); });
  PlaceTicksX();

  FRefreshTimer.setInterval(RefreshIntervalMs);
  connect(&FRefreshTimer, &QTimer::timeout, this, [this] {
    if (FDirty) {
      Refresh();
    }
  });
  FRefreshTimer.start();
}

void TSpeedChart::NameSeries(const QString& Speed, const QString& Read,
                             const QString& HalfAverage) {
  FSpeedSeries->setName(Speed);
  FReadSeries->setName(Read);
  FHorizontalLine->setName(HalfAverage);
}

QAbstractAxis* TSpeedChart::SpeedAxis() const {
  return FChoices.LogY ? static_cast<QAbstractAxis*>(FAxisLogY) : FAxisY;
}

double TSpeedChart::SpeedMin() const {
  return FChoices.LogY ? FAxisLogY->min() : FAxisY->min();
}

double TSpeedChart::SpeedMax() const {
  return FChoices.LogY ? FAxisLogY->max() : FAxisY->max();
}

double TSpeedChart::Placed(double Y) const {
  // A log axis has no place for 0 or less: such a speed (a stall) lies on its floor.
  return FChoices.LogY ? std::max(Y, FLogFloor) : Y;
}

QList<QPointF> TSpeedChart::Placed(const std::vector<TPlotPoint>& Points) const {
  QList<QPointF> List = Drawn(Points);
  if (FChoices.LogY) {
    for (QPointF& Point : List) {
      Point.setY(Placed(Point.y()));
    }
  }
  return List;
}

void TSpeedChart::TakeIntoRange(double X) {
  if (Points().empty() && ReadPoints().empty()) {
    FDataMinX = FDataMaxX = X;
  } else {
    FDataMinX = std::min(FDataMinX, X);
    FDataMaxX = std::max(FDataMaxX, X);
  }
}

void TSpeedChart::TakeSpeed(double Y) {
  if (Y > 0.0 && (FLeast == 0.0 || Y < FLeast)) {
    FLeast = Y;
  }
}

void TSpeedChart::AddPoint(double X, double Y) {
  TakeIntoRange(FChoices.XAxis == TChartXAxis::Left ? X : WrittenGiBAt(Points().size()));
  TakeSpeed(Y);
  FModel.AddWrite(X, Y);
  FDirty = true;
}

void TSpeedChart::AddTemperature(double X, double TemperatureInC) {
  if (!FTemperatureSeries) {
    FAxisTemperature = new QValueAxis(chart());
    FAxisTemperature->setTitleText(tr("온도 (°C)"));
    FAxisTemperature->setLabelFormat(QStringLiteral("%d"));
    FAxisTemperature->setRange(0, 100);
    chart()->addAxis(FAxisTemperature, Qt::AlignRight);
    FTemperatureSeries = new QLineSeries(chart());
    FTemperatureSeries->setName(tr("온도 (°C)"));
    FTemperatureSeries->setPen(QPen(TemperatureColor, 1));
    AddToChart(FTemperatureSeries, FAxisTemperature, true);
  }
  FModel.AddTemperature(X, TemperatureInC);
  FDirty = true;
}

void TSpeedChart::AddToChart(QAbstractSeries* Series, QAbstractAxis* AxisOfY, bool InLegend) {
  chart()->addSeries(Series);
  Series->attachAxis(FAxisX);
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
  for (std::size_t Index = 0; Index < Steps.size(); ++Index) {
    const TPlotStep& Phase = Steps[Index];
    FPhaseSteps->append(Phase.FromX, Placed(Phase.Y));
    FPhaseSteps->append(Phase.ToX, Placed(Phase.Y));
    // The label says the speed in whole MiB/s, over the step's middle.
    auto* Label = new QScatterSeries(chart());
    Label->setMarkerSize(1);
    Label->setColor(Qt::transparent);
    Label->setBorderColor(Qt::transparent);
    Label->setPointLabelsFormat(
        QStringLiteral("%1 MiB/s").arg(static_cast<long long>(std::llround(Phase.Y))));
    Label->setPointLabelsColor(QColor(170, 90, 0));
    Label->setPointLabelsClipping(false);
    Label->setPointLabelsVisible(true);
    FPhaseLabelAnchors.emplace_back((Phase.FromX + Phase.ToX) / 2, Placed(std::round(Phase.Y)));
    Label->append(FPhaseLabelAnchors.back());
    FPhaseLabels.push_back(Label);
    if (Index > 0) {
      auto* Marker = new QLineSeries(chart());
      Marker->setPen(QPen(MarkerColor, 1, Qt::DashLine));
      Marker->append(Phase.FromX, 0);
      Marker->append(Phase.FromX, 0);
      AddToChart(Marker, SpeedAxis(), false);
      FPhaseMarkers.push_back(Marker);
    }
  }
  AddToChart(FPhaseSteps, SpeedAxis(), true);
  for (QScatterSeries* Label : FPhaseLabels) {
    AddToChart(Label, SpeedAxis(), false);
  }
  SpanPhaseMarkers();
  KeepPhaseLabelsOffTheLine();
}

void TSpeedChart::KeepPhaseLabelsOffTheLine() {
  if (FPhaseLabels.empty()) {
    return;
  }
  const std::optional<double> Half = FModel.HalfAverage();
  // Qt writes a point's label above the point, a line of the label's font high.
  const double LabelHeight = QFontMetricsF(FPhaseLabels.front()->pointLabelsFont()).height() + 2;
  const QRectF Plot = chart()->plotArea();
  for (std::size_t Index = 0; Index < FPhaseLabels.size(); ++Index) {
    QScatterSeries* Label = FPhaseLabels[Index];
    const QPointF Anchor = FPhaseLabelAnchors[Index];
    QPointF Point = Anchor;
    if (Half && FHorizontalLine->isVisible() && Plot.height() > 0) {
      const QPointF OnStep = chart()->mapToPosition(Anchor, Label);
      const double LineAt = chart()->mapToPosition(QPointF(Anchor.x(), Placed(*Half)), Label).y();
      const double Under = OnStep.y() + LabelHeight + 2;
      if (LineAt > OnStep.y() - LabelHeight - 2 && LineAt <= OnStep.y() + 2 &&
          Under <= Plot.bottom()) {
        Point = chart()->mapToValue(QPointF(OnStep.x(), Under), Label);
        Point.setX(Anchor.x());
      }
    }
    if (Label->at(0) != Point) {
      Label->replace(0, Point);
    }
  }
}

void TSpeedChart::SpanPhaseMarkers() {
  const double Bottom = SpeedMin();
  const double Top = SpeedMax();
  for (auto* List : {&FKnees, &FPhaseMarkers}) {
    for (QLineSeries* Line : *List) {
      const double X = Line->at(0).x();
      Line->replace({QPointF(X, Bottom), QPointF(X, Top)});
    }
  }
}

void TSpeedChart::ClearPhases() {
  std::vector<QAbstractSeries*> Gone(FPhaseMarkers.begin(), FPhaseMarkers.end());
  Gone.push_back(FPhaseSteps);
  Gone.insert(Gone.end(), FPhaseLabels.begin(), FPhaseLabels.end());
  for (QAbstractSeries* Series : Gone) {
    if (Series) {
      chart()->removeSeries(Series);
      delete Series;
    }
  }
  FPhaseMarkers.clear();
  FPhaseSteps = nullptr;
  FPhaseLabels.clear();
  FPhaseLabelAnchors.clear();
}

void TSpeedChart::ClearTemperature() {
  if (FTemperatureSeries) {
    chart()->removeSeries(FTemperatureSeries);
    delete FTemperatureSeries;
    FTemperatureSeries = nullptr;
    chart()->removeAxis(FAxisTemperature);
    delete FAxisTemperature;
    FAxisTemperature = nullptr;
  }
}

void TSpeedChart::AddReadPoint(double X, double Y) {
  TakeIntoRange(FChoices.XAxis == TChartXAxis::Left ? X : WrittenGiBAt(ReadPoints().size()));
  TakeSpeed(Y);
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
  FLeast = 0.0;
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
  Refresh();
}

void TSpeedChart::OverlayRun(const std::string& Name, const TRunResult& Run) {
  FModel.AddOverlay(Name, Run);
  DrawBackdrop();
  Refresh();
}

void TSpeedChart::ClearOverlays() {
  FModel.ClearOverlays();
  DrawBackdrop();
  Refresh();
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
  FTimeline->replace(Placed(Points));
  AddToChart(FTimeline, SpeedAxis(), true);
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
    Series->append(Knee.X, SpeedMin());
    Series->append(Knee.X, SpeedMax());
    AddToChart(Series, SpeedAxis(), true);
    FKnees.push_back(Series);
  }
}

void TSpeedChart::SwapSpeedAxis() {
  // Choices already name the new kind.
  QAbstractAxis* New = SpeedAxis();
  QAbstractAxis* Old = FChoices.LogY ? static_cast<QAbstractAxis*>(FAxisY) : FAxisLogY;
  chart()->addAxis(New, Qt::AlignLeft);
  for (QAbstractSeries* Series : chart()->series()) {
    if (Series->attachedAxes().contains(Old)) {
      Series->detachAxis(Old);
      Series->attachAxis(New);
    }
  }
  chart()->removeAxis(Old);
  Old->setParent(this);  // the chart let it go: kept for the way back
}

void TSpeedChart::SetChoices(const TChartChoices& Choices) {
  if (Choices == FChoices) {
    return;
  }
  const bool NewAxis = Choices.XAxis != FChoices.XAxis;
  const bool NewScale = Choices.LogY != FChoices.LogY;
  FChoices = Choices;
  if (NewScale) {
    SwapSpeedAxis();
  }
  if (NewAxis) {
    const bool Left = FChoices.XAxis == TChartXAxis::Left;
    FAxisX->setReverse(Left);
    FAxisX->setTitleText(Left ? tr("남은 용량 (%)") : tr("쓴 용량 (GiB)"));
    FTicksX = {};
    MeasureData();
    DrawKnees();
    DrawBackdrop();
    FZoomed = false;
    FitAxisToData();
  }
  if (NewAxis || NewScale) {
    PlaceSpeeds();
  } else {
    DrawTimeline();
  }
  Refresh();
}

void TSpeedChart::PlaceSpeeds() {
  ClearPhases();
  DrawPhases();
  DrawTimeline();
  PlaceBackdrop();
  SpanHorizontalLine();
  SpanPhaseMarkers();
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
  FBackdropPoints.clear();
  FBackdropMaxX = 0.0;
  FBackdropMaxY = 0.0;
  FBackdropLeast = 0.0;
  const auto Add = [this](const TChartPass& Pass, const QString& Name, TCurveKind Kind,
                          std::size_t Rank) {
    auto* Series = new QLineSeries(chart());
    // A backdrop needs no more points than a wide screen has columns.
    std::vector<TPlotPoint> Points =
        ThinnedForColumns(OnAxis(Pass, Pass.Writes, FChoices.XAxis), 2000);
    if (!Points.empty()) {
      FBackdropMaxX = std::max(FBackdropMaxX, Points.back().X);
    }
    FBackdropMaxY = std::max(FBackdropMaxY, MaxYOf(Points));
    FBackdropLeast = LeastPositive(Points, FBackdropLeast);
    Series->setName(Name);
    QColor Colour = ColourOf(CurveColour(Kind, Rank, true));
    Colour.setAlpha(170);
    Series->setPen(QPen(Colour, 1, Kind == TCurveKind::Overlay ? Qt::DashLine : Qt::SolidLine));
    chart()->addSeries(Series);
    Series->attachAxis(FAxisX);
    Series->attachAxis(SpeedAxis());
    FBackdrop.push_back(Series);
    FBackdropPoints.push_back(std::move(Points));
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
  PlaceBackdrop();
}

void TSpeedChart::PlaceBackdrop() {
  for (std::size_t Index = 0; Index < FBackdrop.size(); ++Index) {
    FBackdrop[Index]->replace(Placed(FBackdropPoints[Index]));
  }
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
  FAxisX->setRange(Min, Max);
}

void TSpeedChart::PlaceTicksX() {
  const double Width = chart()->plotArea().width();
  // As many ticks as their labels fit side by side with a gap: the widest label of a try
  // decides, and a narrower plot or longer labels (more decimals) take fewer ticks.
  const QFontMetricsF Metrics(FAxisX->labelsFont());
  const auto LabelOf = [this](const TAxisTicks& Ticks, int Index) {
    return QString::fromStdString(
        FormatFixed(Ticks.Value(Index), Ticks.Decimals, FDecimalSeparator));
  };
  int MaxCount = std::max(2, static_cast<int>(Width / PixelsPerTickX));
  TAxisTicks Ticks;
  // Ticks closer than PixelsPerTickX but with room for their labels: taken when the roomier
  // step leaves fewer than three (a narrow plot, where 1-2-5 steps jump from four to one).
  std::optional<TAxisTicks> Closer;
  while (true) {
    Ticks = RoundTicks(FAxisX->min(), FAxisX->max(), MaxCount, MinimumStepX);
    double Widest = 0.0;
    for (int Index = 0; Index < Ticks.Count; ++Index) {
      Widest = std::max(Widest, Metrics.horizontalAdvance(LabelOf(Ticks, Index)));
    }
    // Neighbours stand a step apart on screen.
    const double Apart =
        Ticks.Count > 1 ? Width * Ticks.Step / (FAxisX->max() - FAxisX->min()) : Width;
    if (Apart >= std::max(Widest + GapBetweenLabelsX, PixelsPerTickX) || MaxCount <= 2) {
      break;
    }
    if (Apart >= Widest + GapBetweenLabelsX && !Closer) {
      Closer = Ticks;
    }
    MaxCount = std::min(MaxCount - 1, Ticks.Count - 1);
  }
  if (Ticks.Count < 3 && Closer) {
    Ticks = *Closer;
  }
  // A label at either end stands half beyond the plot: where that leaves the widget, or runs
  // into the temperature axis's labels at the right, the tick goes rather than crowd the edge.
  const QRectF Plot = chart()->plotArea();
  const double Right = FAxisTemperature != nullptr ? Plot.right() : width();
  const auto ScreenX = [&](double Value) {
    const double Share = (Value - FAxisX->min()) / (FAxisX->max() - FAxisX->min());
    return FAxisX->isReverse() ? Plot.right() - Share * Width : Plot.left() + Share * Width;
  };
  const auto Sticks = [&](int Index) {
    const double Half = Metrics.horizontalAdvance(LabelOf(Ticks, Index)) / 2;
    const double At = ScreenX(Ticks.Value(Index));
    return At - Half < 0.0 || At + Half > Right;
  };
  while (Ticks.Count > 2 && Sticks(0)) {
    ++Ticks.FirstIndex;
    --Ticks.Count;
  }
  while (Ticks.Count > 2 && Sticks(Ticks.Count - 1)) {
    --Ticks.Count;
  }
  if (Ticks == FTicksX) {
    return;
  }
  FTicksX = Ticks;
  for (const QString& Label : FAxisX->categoriesLabels()) {
    FAxisX->remove(Label);
  }
  // Each tick ends a category and carries its label; the first category starts a step before
  // the first tick, so that a tick on the range's edge is labelled too.
  FAxisX->setStartValue(Ticks.Value(-1));
  for (int Index = 0; Index < Ticks.Count; ++Index) {
    FAxisX->append(LabelOf(Ticks, Index), Ticks.Value(Index));
  }
}

void TSpeedChart::SpanHorizontalLine() {
  if (FHorizontalLine->count() != 2) {
    return;
  }
  const double Level = Placed(FModel.HalfAverage().value_or(FirstHalfAverage));
  FHorizontalLine->replace({QPointF(FAxisX->min(), Level), QPointF(FAxisX->max(), Level)});
  KeepPhaseLabelsOffTheLine();
}

void TSpeedChart::Refresh() {
  FDirty = false;
  if (!FZoomed) {
    FitAxisToData();
  }
  const int Columns = static_cast<int>(chart()->plotArea().width());
  const double MinX = FAxisX->min();
  const double MaxX = FAxisX->max();
  const std::vector<TPlotPoint> Writes =
      ThinnedForColumns(OnChosenAxis(Points()), Columns, MinX, MaxX);
  std::vector<TPlotPoint> Reads;
  if (!ReadPoints().empty()) {
    Reads = ThinnedForColumns(OnChosenAxis(ReadPoints()), Columns, MinX, MaxX);
  }
  // The speed axis reaches the earlier passes and the loaded results too.
  const double MaxY = std::max({MaxYOf(Writes), MaxYOf(Reads), FBackdropMaxY});
  if (FChoices.LogY) {
    // The floor and the top as --plot decides them, from every speed shown.
    const double Least = FLeast == 0.0           ? FBackdropLeast
                         : FBackdropLeast == 0.0 ? FLeast
                                                 : std::min(FLeast, FBackdropLeast);
    const TLogRange Range = LogRangeOf(Least, MaxY * 1.1);
    FAxisLogY->setRange(Range.Floor, Range.Top);
    if (Range.Floor != FLogFloor) {
      // A power of ten lower or higher: rare, so the lines placed on the old floor go again.
      FLogFloor = Range.Floor;
      PlaceSpeeds();
    }
  } else {
    int Ticks = 5;
    FAxisY->setRange(0, NiceAxisMax(MaxY, Ticks));
    FAxisY->setTickCount(Ticks);
  }
  FSpeedSeries->replace(Placed(Writes));
  FSpeedSeries->setPointsVisible(Writes.size() == 1);  // one write draws no line: show a dot
  if (!ReadPoints().empty()) {
    FReadSeries->replace(Placed(Reads));
    FReadSeries->setPointsVisible(Reads.size() == 1);
  }
  SpanPhaseMarkers();
  if (FTemperatureSeries) {
    const std::vector<TPlotPoint> Thinned =
        ThinnedForColumns(OnChosenAxis(FModel.Current().Temperatures), Columns, MinX, MaxX);
    FTemperatureSeries->replace(Drawn(Thinned));
    FTemperatureSeries->setPointsVisible(Thinned.size() == 1);
    int TemperatureTicks = 5;
    FAxisTemperature->setRange(0, NiceAxisMax(MaxYOf(Thinned), TemperatureTicks));
    FAxisTemperature->setTickCount(TemperatureTicks);
  }
  KeepPhaseLabelsOffTheLine();  // the speed axis or the plot's size may have moved the line
}

void TSpeedChart::RefreshHorizontalLine(bool IsEnd, double Level) {
  if (IsEnd || FAxisX->min() == 0) {
    FitAxisToData();
    FDirty = true;
  }
  FModel.SetHalfAverage(Level);
  SpanHorizontalLine();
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
  const double Min = FAxisX->min();
  const double Max = FAxisX->max();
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

QPointF TSpeedChart::ValueAt(QPointF Position) const {
  return chart()->mapToValue(chart()->mapFromScene(mapToScene(Position.toPoint())), FSpeedSeries);
}

TChartShown TSpeedChart::Shown() const {
  TChartShown Shown;
  const auto AxisOf = [](const QAbstractAxis* Axis) {
    TChartAxisShown Seen;
    Seen.Title = Axis->titleText();
    Seen.Reverse = Axis->isReverse();
    if (const auto* Linear = qobject_cast<const QValueAxis*>(Axis)) {
      Seen.Min = Linear->min();
      Seen.Max = Linear->max();
      Seen.TickCount = Linear->tickCount();
    } else if (const auto* Log = qobject_cast<const QLogValueAxis*>(Axis)) {
      Seen.Min = Log->min();
      Seen.Max = Log->max();
      Seen.Log = true;
    }
    return Seen;
  };
  Shown.X = AxisOf(FAxisX);
  Shown.Y = AxisOf(SpeedAxis());
  if (FAxisTemperature != nullptr) {
    Shown.Temperature = AxisOf(FAxisTemperature);
  }
  const auto RoleOf = [this](const QAbstractSeries* Series) {
    const auto In = [Series](const auto& List) {
      return std::find(List.begin(), List.end(), Series) != List.end();
    };
    const std::pair<const QAbstractSeries*, TChartLineRole> Single[] = {
        {FSpeedSeries, TChartLineRole::Speed},
        {FReadSeries, TChartLineRole::Read},
        {FHorizontalLine, TChartLineRole::HalfAverage},
        {FTemperatureSeries, TChartLineRole::Temperature},
        {FPhaseSteps, TChartLineRole::PhaseSteps},
        {FTimeline, TChartLineRole::Timeline}};
    for (const auto& [Each, Role] : Single) {
      if (Series == Each) {
        return Role;
      }
    }
    if (In(FPhaseMarkers)) {
      return TChartLineRole::PhaseMarker;
    }
    if (In(FPhaseLabels)) {
      return TChartLineRole::PhaseLabels;
    }
    if (In(FKnees)) {
      return TChartLineRole::Knee;
    }
    return TChartLineRole::Backdrop;
  };
  for (QAbstractSeries* Series : chart()->series()) {
    const auto* Line = static_cast<const QXYSeries*>(Series);
    TChartLine Seen;
    Seen.Role = RoleOf(Series);
    Seen.Name = Series->name();
    Seen.Points = Line->points();
    Seen.Colour = Line->pen().color();
    Seen.Style = Line->pen().style();
    Seen.Visible = Series->isVisible();
    const QList<QLegendMarker*> Markers = chart()->legend()->markers(Series);
    Seen.InLegend = !Markers.isEmpty() && Markers.first()->isVisible();
    Seen.OnTemperature =
        FAxisTemperature != nullptr && Series->attachedAxes().contains(FAxisTemperature);
    if (Line->pointLabelsVisible()) {
      Seen.PointLabelsFormat = Line->pointLabelsFormat();
    }
    Shown.Lines.push_back(std::move(Seen));
  }
  return Shown;
}

void TSpeedChart::wheelEvent(QWheelEvent* Event) {
  const double Steps = Event->angleDelta().y() / 120.0;
  if (Steps != 0) {
    ZoomAt(ValueAt(Event->position()).x(), std::pow(0.8, Steps));
  }
  Event->accept();
}

void TSpeedChart::resizeEvent(QResizeEvent* Event) {
  QChartView::resizeEvent(Event);
  FDirty = true;  // the number of pixel columns changed
}
