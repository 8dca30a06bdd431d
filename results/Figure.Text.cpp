#include "results/Figure.Text.h"

#include "text/Number.Text.h"

namespace {

std::string Whole(double Value) {
  return std::to_string(static_cast<long long>(RoundHalfEven(Value)));
}

}  // namespace

std::string SpeedText(double MiBPerSecond, const std::string& Separator) {
  if (MiBPerSecond < 9.95) {
    return FormatFixed(MiBPerSecond, 1, Separator) + "MiB/s";
  }
  return Whole(MiBPerSecond) + "MiB/s";
}

std::string SizeText(double MiB, const std::string& Separator) {
  if (MiB < 1024.0) {
    return Whole(MiB) + "MiB";
  }
  return FormatFixed(MiB / 1024.0, 1, Separator) + "GiB";
}
