#pragma once

#include <string>

// Figures as the summary's lines write them, decimals with Separator.

// Whole MiB/s, with one decimal below 10 MiB/s, where a whole number would jump between 3 and 4.
std::string SpeedText(double MiBPerSecond, const std::string& Separator);

// Whole MiB below a GiB, GiB with one decimal from there, as the progress label counts.
std::string SizeText(double MiB, const std::string& Separator);
