#include "cli/Cli.StatusLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "text/Text.Catalogue.h"
#include "text/Text.Table.h"

namespace {

constexpr int FullBarWidth = 20;
constexpr int NarrowBarWidth = 10;

// What a line shows besides the percentage and the time left, which it always shows.
struct TLayout {
  int BarWidth;  // 0: no bar
  bool Sizes;
  bool Speed;
  bool Elapsed;
};

// What a drive's line adds: the label before everything, the state before the time left.
struct TDriveParts {
  std::string Label;
  std::string State;
};

std::string Compose(const TPassStatus& Status, double Fraction, const std::string& Left,
                    const TLayout& Layout, const TDriveParts* Drive = nullptr) {
  char Text[160];
  std::string Line = Drive ? Drive->Label + "  " : Status.Reading ? Localized("검증") + " " : "";
  if (Layout.BarWidth > 0) {
    const int Filled = static_cast<int>(Fraction * Layout.BarWidth);
    Line += "[" + std::string(Filled, '#') + std::string(Layout.BarWidth - Filled, '-') + "]";
    // Right-aligned beside the bar, so that the figures after it do not jump.
    std::snprintf(Text, sizeof Text, " %3d%%", static_cast<int>(Fraction * 100));
  } else {
    std::snprintf(Text, sizeof Text, "%d%%", static_cast<int>(Fraction * 100));
  }
  Line += Text;
  if (Layout.Sizes) {
    std::snprintf(Text, sizeof Text, "  %.2f/%.2f GiB", Status.WrittenInMiB / 1024.0,
                  Status.TargetInMiB / 1024.0);
    Line += Text;
  }
  if (Layout.Speed) {
    Line += "  " + std::to_string(Status.SpeedInMiB) + " MiB/s";
  }
  if (Layout.Elapsed) {
    Line += "  " + Localized("{0} 경과", FormatClock(Status.ElapsedSeconds));
  }
  if (Drive) {
    Line += "  " + Drive->State;
  }
  if (!Left.empty()) {
    Line += "  " + Localized("{0} 남음", Left);
  }
  return Line;
}

}  // namespace

std::string FormatClock(double Seconds) {
  const auto Whole = static_cast<long long>(std::max(0.0, std::floor(Seconds)));
  char Text[32];
  std::snprintf(Text, sizeof Text, "%02lld:%02lld:%02lld", Whole / 3600, Whole / 60 % 60,
                Whole % 60);
  return Text;
}

namespace {

std::string FitStatusLine(const TPassStatus& Status, bool Active, int Width,
                          const TDriveParts* Drive) {
  const double Fraction =
      Status.TargetInMiB > 0
          ? std::clamp(static_cast<double>(Status.WrittenInMiB) / Status.TargetInMiB, 0.0, 1.0)
          : 0.0;
  std::string Left;
  if (Active && Status.WrittenInMiB > 0 && Status.ElapsedSeconds > 0) {
    const double Rate = Status.WrittenInMiB / Status.ElapsedSeconds;
    Left = FormatClock((Status.TargetInMiB - Status.WrittenInMiB) / Rate);
  }
  // From the whole line down to what matters most while waiting: how far, and how long still.
  // The bar narrows before anything goes; the elapsed time goes first, then the bar, the
  // sizes and the speed.
  // A drive's line has no elapsed time: the lines of the area stay short.
  const TLayout Layouts[] = {
      {FullBarWidth, true, true, Drive == nullptr},
      {FullBarWidth, true, true, false},
      {0, true, true, false},
      {0, false, true, false},
      {0, false, false, false},
  };
  std::string Line;
  for (const TLayout& Layout : Layouts) {
    Line = Compose(Status, Fraction, Left, Layout, Drive);
    const auto Shown = static_cast<int>(DisplayWidth(Line));
    if (Width <= 0 || Shown <= Width) {
      return Line;
    }
    // A bar narrower than asked for, as wide as the room allows.
    if (Layout.BarWidth == FullBarWidth) {
      const int Narrower = FullBarWidth - (Shown - Width);
      if (Narrower >= NarrowBarWidth) {
        return Compose(Status, Fraction, Left,
                       {Narrower, Layout.Sizes, Layout.Speed, Layout.Elapsed}, Drive);
      }
    }
  }
  return CutToWidth(Line, static_cast<std::size_t>(Width));
}

}  // namespace

std::string FormatStatusLine(const TPassStatus& Status, int Width) {
  return FitStatusLine(Status, true, Width, nullptr);
}

std::string FormatDriveStatusLine(const std::string& Label, const std::string& State,
                                  const TPassStatus& Status, bool Active, int Width) {
  const TDriveParts Drive{Label, State};
  return FitStatusLine(Status, Active, Width, &Drive);
}
