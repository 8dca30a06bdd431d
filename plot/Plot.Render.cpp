#include "plot/Plot.Render.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QChart>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QSaveFile>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QValueAxis>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/Interrupt.Exit.h"
#include "results/Chart.Model.h"
#include "text/Escape.Control.h"
#include "text/Text.Catalogue.h"

namespace {

constexpr int Width = 1600;
constexpr int Height = 900;
constexpr int ColumnsToDraw = 1600;

bool EndsWith(const std::string& Text, const std::string& End) {
  return Text.size() >= End.size() &&
         std::equal(End.rbegin(), End.rend(), Text.rbegin(), [](char Wanted, char Got) {
           return std::tolower(static_cast<unsigned char>(Got)) == Wanted;
         });
}

QString Text(const std::string& Utf8) {
  return QString::fromUtf8(Utf8.data(), static_cast<qsizetype>(Utf8.size()));
}

// A text drawn in the chart: a folder's or a drive's name in it may hold control characters,
// which XML cannot carry, or bytes that are not UTF-8; they show as the report shows them.
QString Shown(const std::string& Utf8) {
  return Text(EscapeControlCharacters(Utf8));
}

QPen CurvePen(const TPlotCurve& Curve) {
  const std::uint32_t Rgb = CurveColour(Curve.Kind, Curve.Rank, Curve.Faint);
  QColor Colour(static_cast<int>((Rgb >> 16) & 0xff), static_cast<int>((Rgb >> 8) & 0xff),
                static_cast<int>(Rgb & 0xff));
  if (Curve.Faint && Curve.Kind == TCurveKind::Pass) {
    Colour.setAlpha(190);
  }
  QPen Pen(Colour);
  Pen.setWidthF(Curve.Faint ? 1.2 : 1.6);
  if (Curve.Kind == TCurveKind::Overlay) {
    Pen.setStyle(Qt::DashLine);
  } else if (Curve.Kind == TCurveKind::Timeline) {
    Pen.setWidthF(2.5);
  }
  return Pen;
}

// A round step (1, 2 or 5 times a power of ten) that cuts Span into about Count parts.
double RoundStep(double Span, int Count) {
  const double Raw = Span / Count;
  if (!(Raw > 0.0)) {
    return 1.0;
  }
  const double Power = std::pow(10.0, std::floor(std::log10(Raw)));
  for (const double Factor : {1.0, 2.0, 5.0}) {
    if (Raw <= Factor * Power * 1.0000001) {
      return Factor * Power;
    }
  }
  return 10.0 * Power;
}

// Ticks on round values from 0 whatever the axis's ends: a top that the data sets (a
// percentile) is no round number, and labels of 481 or 0.7 make the reader do sums.
void RoundTicks(QValueAxis& Axis, int Count) {
  const double Step = RoundStep(Axis.max() - Axis.min(), Count);
  Axis.setTickType(QValueAxis::TicksDynamic);
  Axis.setTickAnchor(0.0);
  Axis.setTickInterval(Step);
  // As many decimals as the step has: at 0.05 GiB a step, one would print 0.1 twice.
  const int Decimals = Step < 1.0 ? static_cast<int>(-std::floor(std::log10(Step) + 1e-9)) : 0;
  Axis.setLabelFormat(QStringLiteral("%.") + QString::number(Decimals) + QStringLiteral("f"));
}

struct TRange {
  double MinX = 0.0, MaxX = 0.0, MaxY = 0.0;
};

TRange RangeOf(const TPlotFigure& Figure) {
  TRange Range;
  bool Any = false;
  for (const TPlotCurve& Curve : Figure.Curves) {
    for (const TPlotPoint& Point : Curve.Points) {
      Range.MinX = Any ? std::min(Range.MinX, Point.X) : Point.X;
      Range.MaxX = Any ? std::max(Range.MaxX, Point.X) : Point.X;
      Range.MaxY = std::max(Range.MaxY, Point.Y);
      Any = true;
    }
  }
  for (const TPlotStep& Step : Figure.Steps) {
    Range.MaxY = std::max(Range.MaxY, Step.Y);
  }
  if (Figure.XFalls) {
    Range.MaxX = std::max(Range.MaxX, 100.0);
  }
  Range.MinX = std::min(Range.MinX, 0.0);  // MiB written and the free share both start at 0
  if (Range.MaxX <= Range.MinX) {
    Range.MaxX = Range.MinX + 1.0;
  }
  Range.MaxY = Figure.YTop ? *Figure.YTop : Range.MaxY > 0.0 ? Range.MaxY * 1.1 : 1.0;
  return Range;
}

void AddLine(QChart& Chart, QAbstractAxis* X, QAbstractAxis* Y,
             const std::vector<TPlotPoint>& Points, const QPen& Pen, const QString& Label,
             bool InLegend) {
  auto* Series = new QLineSeries();
  QList<QPointF> Drawn;
  Drawn.reserve(static_cast<qsizetype>(Points.size()));
  for (const TPlotPoint& Point : Points) {
    Drawn.append(QPointF(Point.X, Point.Y));
  }
  Series->replace(Drawn);
  Series->setPointsVisible(Drawn.size() == 1);
  Series->setPen(Pen);
  Series->setName(Label);
  Chart.addSeries(Series);
  Series->attachAxis(X);
  Series->attachAxis(Y);
  if (!InLegend) {
    for (QLegendMarker* Marker : Chart.legend()->markers(Series)) {
      Marker->setVisible(false);
    }
  }
}

// The chart's scene, laid out at the image's size; the caller draws it.
std::unique_ptr<QGraphicsScene> BuildScene(const TPlotFigure& Figure) {
  auto Scene = std::make_unique<QGraphicsScene>();
  auto* Chart = new QChart();
  Scene->addItem(Chart);
  Chart->setBackgroundBrush(Qt::white);
  Chart->setAnimationOptions(QChart::NoAnimation);
  QFont TitleFont = Chart->titleFont();
  TitleFont.setPixelSize(22);
  TitleFont.setBold(true);
  Chart->setTitleFont(TitleFont);
  QString Title = Shown(Figure.Title).toHtmlEscaped();
  for (const std::string& Line : Figure.Caption) {
    Title +=
        QStringLiteral("<br><span style=\"font-size:15px; font-weight:normal\">") +
        Shown(Line).toHtmlEscaped().replace(QStringLiteral("  "), QStringLiteral("&nbsp;&nbsp;")) +
        QStringLiteral("</span>");
  }
  Chart->setTitle(Title);

  const TRange Range = RangeOf(Figure);
  auto* X = new QValueAxis();
  X->setTitleText(Shown(Figure.XTitle));
  X->setRange(Range.MinX, Range.MaxX);
  X->setReverse(Figure.XFalls);
  RoundTicks(*X, 10);
  QAbstractAxis* Y = nullptr;
  double YMin = 0.0;
  if (Figure.LogY) {
    auto* Log = new QLogValueAxis();
    // The slowest write sets the floor (see LogRangeOf).
    double Least = Range.MaxY;
    for (const TPlotCurve& Curve : Figure.Curves) {
      for (const TPlotPoint& Point : Curve.Points) {
        if (Point.Y > 0.0) {
          Least = std::min(Least, Point.Y);
        }
      }
    }
    const TLogRange Decades = LogRangeOf(Least, Range.MaxY);
    YMin = Decades.Floor;
    Log->setRange(Decades.Floor, Decades.Top);
    Log->setLabelFormat(QStringLiteral("%g"));
    Log->setMinorTickCount(8);
    Y = Log;
  } else {
    auto* Linear = new QValueAxis();
    Linear->setRange(0.0, Range.MaxY);
    RoundTicks(*Linear, 6);
    Y = Linear;
  }
  Y->setTitleText(Shown(Figure.YTitle));
  const double YMax =
      Figure.LogY ? static_cast<QLogValueAxis*>(Y)->max() : static_cast<QValueAxis*>(Y)->max();
  for (QAbstractAxis* Axis : {static_cast<QAbstractAxis*>(X), Y}) {
    QFont Font = Axis->labelsFont();
    Font.setPixelSize(14);
    Axis->setLabelsFont(Font);
    Font.setPixelSize(16);
    Axis->setTitleFont(Font);
  }
  Chart->addAxis(X, Qt::AlignBottom);
  Chart->addAxis(Y, Qt::AlignLeft);

  // Earlier passes first, so that the current one is drawn over them.
  std::vector<std::size_t> Order(Figure.Curves.size());
  for (std::size_t Index = 0; Index < Order.size(); ++Index) {
    Order[Index] = Index;
  }
  std::stable_partition(Order.begin(), Order.end(),
                        [&](std::size_t Index) { return Figure.Curves[Index].Faint; });
  for (const std::size_t Index : Order) {
    const TPlotCurve& Curve = Figure.Curves[Index];
    std::vector<TPlotPoint> Points = ThinnedForColumns(Curve.Points, ColumnsToDraw);
    for (TPlotPoint& Point : Points) {
      // Above the top: drawn at it (and marked below), on a log axis never under its floor.
      Point.Y = std::clamp(Point.Y, YMin, YMax);
    }
    QString Label = Shown(Curve.Label);
    AddLine(*Chart, X, Y, Points, CurvePen(Curve), Label, !Curve.Label.empty());
  }
  for (const TPlotStep& Step : Figure.Steps) {
    QPen Pen(QColor(0x33, 0x33, 0x33));
    Pen.setWidthF(2.0);
    Pen.setStyle(Qt::DashLine);
    AddLine(*Chart, X, Y, {{Step.FromX, Step.Y}, {Step.ToX, Step.Y}}, Pen, {}, false);
    QPen Marker(QColor(0xaa, 0xaa, 0xaa));
    Marker.setWidthF(1.0);
    Marker.setStyle(Qt::DotLine);
    AddLine(*Chart, X, Y, {{Step.FromX, YMin}, {Step.FromX, YMax}}, Marker, {}, false);
  }
  for (const TPlotKnee& Knee : Figure.Knees) {
    QPen Pen(QColor(0x22, 0x22, 0x22));
    Pen.setWidthF(1.5);
    Pen.setStyle(Qt::DashDotLine);
    AddLine(*Chart, X, Y, {{Knee.X, YMin}, {Knee.X, YMax}}, Pen, {}, false);
  }
  if (Figure.HalfAverage) {
    QPen Pen(Qt::red);
    Pen.setWidthF(1.5);
    AddLine(*Chart, X, Y, {{Range.MinX, *Figure.HalfAverage}, {Range.MaxX, *Figure.HalfAverage}},
            Pen, Text(Localized("평균 속도 50%")), true);
  }
  if (!Figure.Clipped.empty()) {
    auto* Marks = new QScatterSeries();
    Marks->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    Marks->setMarkerSize(9.0);
    // Black triangles: a shape no line has, in a colour no pass's.
    Marks->setColor(Qt::black);
    Marks->setBorderColor(Qt::black);
    QList<QPointF> At;
    for (const TPlotPoint& Point : ThinnedForColumns(Figure.Clipped, ColumnsToDraw / 4)) {
      At.append(QPointF(Point.X, YMax));
    }
    Marks->replace(At);
    Marks->setName(
        Text(Localized("축 위로 벗어난 점 ({0})", std::to_string(Figure.Clipped.size()))));
    Chart->addSeries(Marks);
    Marks->attachAxis(X);
    Marks->attachAxis(Y);
  }
  Chart->legend()->setVisible(Figure.Curves.size() > 1 || Figure.HalfAverage ||
                              !Figure.Clipped.empty());
  Chart->legend()->setAlignment(Qt::AlignBottom);
  Chart->setGeometry(0, 0, Width, Height);
  Scene->setSceneRect(0, 0, Width, Height);

  const QRectF Plot = Chart->plotArea();
  const auto AddText = [&](const std::string& Words, QPointF At, const QColor& Colour, bool Bold) {
    auto* Label = Scene->addSimpleText(Shown(Words));
    QFont Font = Label->font();
    Font.setPixelSize(15);
    Font.setBold(Bold);
    Label->setFont(Font);
    Label->setBrush(Colour);
    // Kept inside the plot, whatever the estimate of its width said.
    const QRectF Box = Label->boundingRect();
    At.setX(std::clamp(At.x(), Plot.left() + 2.0, Plot.right() - Box.width() - 2.0));
    At.setY(std::clamp(At.y(), Plot.top() + 2.0, Plot.bottom() - Box.height() - 2.0));
    Label->setPos(At);
    return Label;
  };
  // The steps' labels at their places (clear of the data and of each other, as placed).
  for (const TPlotStep& Step : Figure.Steps) {
    if (Step.Label.empty()) {
      continue;
    }
    const TPlotPoint Where = Step.LabelAt.value_or(TPlotPoint{Step.FromX, Step.Y});
    const QPointF At = Chart->mapToPosition(QPointF(Where.X, std::clamp(Where.Y, YMin, YMax)));
    auto* Label = AddText(Step.Label, At, QColor(0x33, 0x33, 0x33), false);
    Label->setPos(std::clamp(At.x() - Label->boundingRect().width() / 2, Plot.left() + 2.0,
                             Plot.right() - Label->boundingRect().width() - 2.0),
                  Label->pos().y());
  }
  // The knees' labels beside their lines near the top, on the side with room.
  for (const TPlotKnee& Knee : Figure.Knees) {
    const QPointF At = Chart->mapToPosition(QPointF(Knee.X, YMax));
    auto* Label = AddText(Knee.Label, At + QPointF(6.0, 4.0), QColor(0x22, 0x22, 0x22), true);
    if (Label->pos().x() < At.x()) {
      // Pushed left across its own line by the plot's edge: put it wholly on the left.
      Label->setPos(At.x() - Label->boundingRect().width() - 6.0, Label->pos().y());
    }
  }
  if (!Figure.Note.empty()) {
    auto* Note = Scene->addSimpleText(Shown(Figure.Note));
    QFont Font = Note->font();
    Font.setPixelSize(14);
    Font.setItalic(true);
    Note->setFont(Font);
    Note->setPos(Width - Note->boundingRect().width() - 16.0, Height - 28.0);
  }
  return Scene;
}

}  // namespace

void EnsurePlotApplication() {
  if (QCoreApplication::instance() != nullptr) {
    return;
  }
  // Never a display: a server has none, and a desktop's must not flash a window. Windows'
  // own platform shows no window unless asked and is the one that finds the system's fonts
  // (Korean among them); the offscreen one there has no fonts at all.
#ifndef Q_OS_WIN
  qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
  // Qt's note that a terminal session has no runtime folder is no concern of a chart's.
  static const QtMessageHandler Previous = qInstallMessageHandler(nullptr);
  qInstallMessageHandler(
      [](QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
        if (Message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR"))) {
          return;
        }
        if (Previous != nullptr) {
          Previous(Type, Context, Message);
        } else {
          std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(Type, Context, Message)));
        }
      });
  static int Argc = 1;
  static char Name[] = "varnell-cli";
  static char* Argv[] = {Name, nullptr};
  static QApplication Application(Argc, Argv);
}

std::string SavePlot(const TPlotFigure& Figure, const std::string& Path) {
  const bool Svg = EndsWith(Path, ".svg");
  if (!Svg && !EndsWith(Path, ".png")) {
    return "the image file must end in .svg or .png: \"" + Path + "\"";
  }
  const std::unique_ptr<QGraphicsScene> Scene = BuildScene(Figure);
  // Drawn whole in memory first (the long part); the file is then written in one go. A write
  // that fails inside libpng unwinds past Qt's cleanup and leaks the image, while a failed write
  // of the finished bytes is only an error.
  QByteArray Encoded;
  QBuffer Buffer(&Encoded);
  if (!Buffer.open(QIODevice::WriteOnly)) {
    return "cannot draw \"" + Path + "\"";
  }
  if (Svg) {
    QSvgGenerator Generator;
    Generator.setOutputDevice(&Buffer);
    Generator.setSize(QSize(Width, Height));
    Generator.setViewBox(QRect(0, 0, Width, Height));
    Generator.setTitle(Shown(Figure.Title));
    QPainter Painter;
    if (!Painter.begin(&Generator)) {
      return "cannot draw \"" + Path + "\" as SVG";
    }
    Scene->render(&Painter, QRectF(0, 0, Width, Height), QRectF(0, 0, Width, Height));
    Painter.end();
  } else {
    QImage Image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::white);
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    Scene->render(&Painter, QRectF(0, 0, Width, Height), QRectF(0, 0, Width, Height));
    Painter.end();
    if (!Image.save(&Buffer, "PNG")) {
      return "cannot draw \"" + Path + "\" as PNG";
    }
  }
  // Into a new file beside the old one, renamed over it only when whole: a failure (a full
  // volume) leaves the earlier picture, never a truncated one; an interrupt waits for the end.
  const Platform::TInterruptExitHold Hold;
  QSaveFile File(Text(Path));
  if (!File.open(QIODevice::WriteOnly)) {
    return "cannot write \"" + Path + "\": " + File.errorString().toStdString();
  }
  if (File.write(Encoded) != Encoded.size()) {
    const std::string Reason = File.errorString().toStdString();
    File.cancelWriting();
    return "cannot write \"" + Path + "\": " + Reason;
  }
  // A write the system refused late (a full volume) shows here.
  if (!File.commit()) {
    return "cannot write \"" + Path + "\": " + File.errorString().toStdString();
  }
  return {};
}
