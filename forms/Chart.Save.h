#pragma once

#include <string>

#include "engine/Setting.h"
#include "results/Plot.Figure.h"

class QWidget;
class TSpeedChart;

// The chart as a picture for a file, drawn from the chart's model on its chosen axis: every
// point of the pass (not the thinned copy on screen), the earlier passes and overlays, the
// half-average line, the knees, and a caption with the drive, the date, the settings and the
// answer, as a review or a bug report needs them.
TPlotFigure ChartFigure(const TSpeedChart& Chart, const TSetting& Setting,
                        const std::string& DateText);

// Asks where to save Figure (PNG or SVG, by the chosen filter or the name's extension) and
// saves it; a failure is said in a message box. Returns the path saved to, empty otherwise.
std::string SaveChartAs(QWidget* Owner, const TPlotFigure& Figure);
