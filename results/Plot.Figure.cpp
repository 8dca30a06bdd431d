#include "results/Plot.Figure.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "text/Text.Catalogue.h"

namespace {

bool ByX(const TPlotPoint& A, const TPlotPoint& B) {
  return A.X < B.X;
}

}  // namespace

std::vector<TPlotPoint> ThinnedForColumns(const std::vector<TPlotPoint>& Curve, int Columns) {
  return ThinnedForColumns(Curve, Columns, -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::infinity());
}

std::vector<TPlotPoint> ThinnedForColumns(const std::vector<TPlotPoint>& Curve, int Columns,
                                          double MinX, double MaxX) {
  Columns = std::max(Columns, 1);
  std::vector<TPlotPoint> Visible;
  double Least = std::numeric_limits<double>::infinity();
  double Most = -std::numeric_limits<double>::infinity();
  std::size_t Count = 0;
  for (const TPlotPoint& Point : Curve) {
    if (Point.X >= MinX && Point.X <= MaxX) {
      ++Count;
      Least = std::min(Least, Point.X);
      Most = std::max(Most, Point.X);
    }
  }
  if (Count <= static_cast<std::size_t>(Columns) * 2) {
    Visible.reserve(Count);
    for (const TPlotPoint& Point : Curve) {
      if (Point.X >= MinX && Point.X <= MaxX) {
        Visible.push_back(Point);
      }
    }
    std::stable_sort(Visible.begin(), Visible.end(), ByX);
    return Visible;
  }
  // Indices of the lowest and the highest point of each column: a stall must never vanish.
  std::vector<std::int64_t> Low(static_cast<std::size_t>(Columns), -1);
  std::vector<std::int64_t> High(static_cast<std::size_t>(Columns), -1);
  // The columns span the range asked for (the screen's), or the points' own when open.
  if (std::isfinite(MinX) && std::isfinite(MaxX)) {
    Least = MinX;
    Most = MaxX;
  }
  const double Scale = Most > Least ? Columns / (Most - Least) : 0.0;
  for (std::size_t Index = 0; Index < Curve.size(); ++Index) {
    const TPlotPoint& Point = Curve[Index];
    if (Point.X < MinX || Point.X > MaxX) {
      continue;
    }
    const auto Column = static_cast<std::size_t>(
        std::clamp(static_cast<int>((Point.X - Least) * Scale), 0, Columns - 1));
    const auto Signed = static_cast<std::int64_t>(Index);
    if (Low[Column] < 0 || Point.Y < Curve[static_cast<std::size_t>(Low[Column])].Y) {
      Low[Column] = Signed;
    }
    if (High[Column] < 0 || Point.Y > Curve[static_cast<std::size_t>(High[Column])].Y) {
      High[Column] = Signed;
    }
  }
  Visible.reserve(2 * static_cast<std::size_t>(Columns));
  for (std::size_t Column = 0; Column < Low.size(); ++Column) {
    if (Low[Column] < 0) {
      continue;
    }
    const TPlotPoint& A = Curve[static_cast<std::size_t>(Low[Column])];
    const TPlotPoint& B = Curve[static_cast<std::size_t>(High[Column])];
    if (Low[Column] == High[Column]) {
      Visible.push_back(A);
    } else if (A.X <= B.X) {
      Visible.push_back(A);
      Visible.push_back(B);
    } else {
      Visible.push_back(B);
      Visible.push_back(A);
    }
  }
  return Visible;
}

double PercentileTop(const std::vector<TPlotCurve>& Curves, double Floor) {
  // Each curve's own 99th percentile: a pass's cache, a few hundred writes among thousands of
  // another pass's, is no spike and must stay in sight.
  double Top = 0.0;
  double Highest = 0.0;
  std::vector<double> Speeds;
  for (const TPlotCurve& Curve : Curves) {
    // A read-back runs at its own speed, often many times the writes': the writes set the axis.
    if (Curve.Points.empty() || Curve.Kind == TCurveKind::Read) {
      continue;
    }
    Speeds.clear();
    for (const TPlotPoint& Point : Curve.Points) {
      Speeds.push_back(Point.Y);
    }
    const auto Rank =
        static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(Speeds.size())));
    const auto At =
        Speeds.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(Rank, 1) - 1);
    std::nth_element(Speeds.begin(), At, Speeds.end());
    Top = std::max(Top, *At * 1.1);
    Highest = std::max(Highest, *std::max_element(Speeds.begin(), Speeds.end()));
  }
  if (Highest <= 0.0) {
    return Floor > 0.0 ? Floor * 1.1 : 0.0;
  }
  // Above the floor with room for its label, but no higher than the data reaches.
  return std::max(std::min(Top, Highest), Floor * 1.1);
}

TLogRange LogRangeOf(double LeastPositive, double Highest) {
  TLogRange Range;
  const double Least = LeastPositive > 0.0 ? LeastPositive : Highest;
  Range.Floor = std::pow(10.0, std::floor(std::log10(std::max(Least, 0.01))));
  Range.Top = std::max(Highest, Range.Floor * 10.0);
  return Range;
}

void ClipToPercentile(TPlotFigure& Figure) {
  double Floor = Figure.HalfAverage.value_or(0.0);
  for (const TPlotStep& Step : Figure.Steps) {
    Floor = std::max(Floor, Step.Y);
  }
  const double Top = PercentileTop(Figure.Curves, Floor);
  if (!(Top > 0.0)) {
    return;
  }
  Figure.YTop = Top;
  Figure.Clipped.clear();
  for (TPlotCurve& Curve : Figure.Curves) {
    if (Curve.Kind == TCurveKind::Read) {
      // Drawn along the top edge where faster, and said so in the legend: the writes' spikes
      // are what is marked.
      const std::string Said = " (" + Localized("축 위로 벗어남") + ")";
      const bool Above = std::any_of(Curve.Points.begin(), Curve.Points.end(),
                                     [Top](const TPlotPoint& Point) { return Point.Y > Top; });
      if (Above && !Curve.Label.ends_with(Said)) {
        Curve.Label += Said;
      }
      continue;
    }
    for (TPlotPoint& Point : Curve.Points) {
      if (Point.Y > Top) {
        Figure.Clipped.push_back({Point.X, Top});
      }
    }
  }
}

void PlacePhaseLabels(TPlotFigure& Figure, double CharShare, double LineShare) {
  if (Figure.Steps.empty()) {
    return;
  }
  double MinX = std::numeric_limits<double>::infinity();
  double MaxX = -MinX;
  double MaxY = 0.0;
  for (const TPlotCurve& Curve : Figure.Curves) {
    for (const TPlotPoint& Point : Curve.Points) {
      MinX = std::min(MinX, Point.X);
      MaxX = std::max(MaxX, Point.X);
      MaxY = std::max(MaxY, Point.Y);
    }
  }
  for (const TPlotStep& Step : Figure.Steps) {
    MinX = std::min({MinX, Step.FromX, Step.ToX});
    MaxX = std::max({MaxX, Step.FromX, Step.ToX});
    MaxY = std::max(MaxY, Step.Y);
  }
  const double Top = Figure.YTop.value_or(MaxY * 1.1);
  const double Width = MaxX > MinX ? MaxX - MinX : 1.0;
  const double Line = Top * LineShare;
  struct TBox {
    double Left, Right, Bottom, Top;
  };
  std::vector<TBox> Taken;
  // A knee's line is a box one character wide: a label never sits across it.
  for (const TPlotKnee& Knee : Figure.Knees) {
    Taken.push_back({Knee.X - Width * CharShare / 2, Knee.X + Width * CharShare / 2, 0.0, Top});
  }
  const auto Overlaps = [&](const TBox& Box) {
    return std::any_of(Taken.begin(), Taken.end(), [&](const TBox& Other) {
      return Box.Left < Other.Right && Other.Left < Box.Right && Box.Bottom < Other.Top &&
             Other.Bottom < Box.Top;
    });
  };
  // The fastest and the slowest point of the curves under a label's width at X.
  const auto Under = [&](double X, double HalfWidth) {
    double High = 0.0;
    double Low = Top;
    for (const TPlotCurve& Curve : Figure.Curves) {
      for (const TPlotPoint& Point : Curve.Points) {
        if (Point.X >= X - HalfWidth && Point.X <= X + HalfWidth) {
          High = std::max(High, std::min(Point.Y, Top));
          Low = std::min(Low, Point.Y);
        }
      }
    }
    return std::pair{Low, High};
  };
  for (TPlotStep& Step : Figure.Steps) {
    const double Low = std::min(Step.FromX, Step.ToX);
    const double High = std::max(Step.FromX, Step.ToX);
    const double LabelWidth = Width * CharShare * static_cast<double>(Step.Label.size() + 2);
    double Centre = (Low + High) / 2;
    Centre = std::clamp(Centre, MinX + LabelWidth / 2, MaxX - LabelWidth / 2);
    std::optional<TBox> Chosen;
    // Beside the step's middle first, then a label's width to either side; at each place
    // above the data under it, else below it.
    for (const double Shift : {0.0, 1.0, -1.0, 2.0, -2.0}) {
      const double X =
          std::clamp(Centre + Shift * LabelWidth, MinX + LabelWidth / 2, MaxX - LabelWidth / 2);
      const auto [Slowest, Fastest] = Under(X, LabelWidth / 2);
      std::vector<double> Tries;
      for (double Y = std::max(Fastest, Step.Y) + Line * 0.3; Y + Line <= Top; Y += Line) {
        Tries.push_back(Y);
      }
      for (double Y = std::min(Slowest, Step.Y) - Line * 1.3; Y >= 0.0; Y -= Line) {
        Tries.push_back(Y);
      }
      for (const double Y : Tries) {
        const TBox Box{X - LabelWidth / 2, X + LabelWidth / 2, Y, Y + Line};
        if (!Overlaps(Box)) {
          Chosen = Box;
          break;
        }
      }
      if (Chosen) {
        break;
      }
    }
    if (!Chosen) {
      Chosen = TBox{Centre - LabelWidth / 2, Centre + LabelWidth / 2, Step.Y, Step.Y + Line};
    }
    Taken.push_back(*Chosen);
    // The middle of the label's top edge: the same place whichever way the axis runs.
    Step.LabelAt = TPlotPoint{(Chosen->Left + Chosen->Right) / 2, Chosen->Top};
  }
}
