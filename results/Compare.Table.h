#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "results/Chart.Model.h"
#include "results/Plot.Figure.h"
#include "results/Run.Result.h"

// A run read from a result file, named for the table (usually the file's name).
struct TNamedRun {
  std::string Name;
  TRunResult Run;
};

// The change of Now against Before in percent; none when Before is not above zero.
std::optional<double> DriftPercent(double Before, double Now);

// A pass's cache size and the speed after its cache; none when it had no cache or was too short
// to judge.
std::optional<double> CacheSizeMiB(const TPassResult& Pass);
std::optional<double> PostCacheSpeed(const TPassResult& Pass);

// The drift of Pass since First for figures Figure gives: none for First itself or where either
// lacks the figure.
template <typename TFigure>
std::optional<double> DriftSince(const TPassResult& First, const TPassResult& Pass,
                                 TFigure Figure) {
  const std::optional<double> Before = Figure(First);
  const std::optional<double> Now = Figure(Pass);
  if (&Pass == &First || !Before || !Now) {
    return std::nullopt;
  }
  return DriftPercent(*Before, *Now);
}

// The key figures of one pass of a run, as the comparison shows them; none where missing.
struct TCompareRow {
  std::size_t RunIndex = 0;  // the run's place among those compared
  std::string Run;
  std::string Drive;  // the model, else the folder
  std::int32_t Pass = 0;
  double Throughput = 0.0;         // MiB/s: written over the time it took, closes included
  std::int64_t MeanSpeed = 0;      // MiB/s, as the summary's line
  bool Judged = false;             // long enough to judge: the analysis' figures are known
  std::optional<double> CacheMiB;  // none without a cache
  std::optional<double> InCacheSpeed;
  std::optional<double> PostCacheSpeed;
  std::optional<double> LastSpeed;
  double SlowSharePct = 0.0;
  std::optional<double> Slowest1sSpeed;
  std::string End;  // "completed", "cancelled", "failed"
  // What reading the pass back found: "intact", "damaged", "partial" (cut short, nothing
  // damaged so far) or "-" when it was not read back.
  std::string Verify;
  std::optional<double> DriftPct;       // throughput since the run's first pass
  std::optional<double> VsFirstRunPct;  // against the same pass of the first run
};

// A row for every pass of every run, in order.
std::vector<TCompareRow> CompareRows(const std::vector<TNamedRun>& Runs);

// The key figures of every pass of every run side by side, one row a pass under a row of
// titles: the run, its drive, the pass, its throughput and mean speed, cache size, speeds in and
// after the cache and at the end, the slow share, the slowest second, how the pass ended, and
// two drifts of the throughput: since the run's first pass (endurance) and against the same pass
// of the first run (before and after). "-" where a figure is missing. Titles and words in the
// text language. When the table is wider than Width terminal columns, one block a run instead:
// its name and drive, then each pass's figures as title and value, as many to a line as fit.
// Width 0: always the table.
std::string CompareTable(const std::vector<TNamedRun>& Runs, std::size_t Width = 0);

// The line that says the runs come from different drives (by serial where both know it, else by
// model), naming each drive once with its first run (the first four, then how many more); empty
// when they do not, or cannot be told apart. OneLine false: each drive on a line of its own,
// indented, under the warning.
std::string DifferentDrivesWarning(const std::vector<TNamedRun>& Runs, bool OneLine = true);

// One drive of a run over several drives, for the table at its end: its label, its run as the
// last ended pass left it (none when no pass ended), and how its run ended ("completed",
// "cancelled", "failed", "refused", ...).
struct TDriveOutcome {
  std::string Label;
  const TRunResult* Run = nullptr;
  std::string End;
};

// A drive's state in a run over several drives, as its status line and the table at the end
// show it, in the text language: at work ("waiting", "writing", "verifying", "deleting",
// "cancelling") or how its run ended ("done", "cancelled", "failed", "refused", "damaged",
// "files left"); any other text as it is.
std::string DriveStateText(const std::string& State);

// The drives side by side, one row each with the figures of its last pass, in the comparison's
// terms: the passes, throughput and mean speed, cache size, speeds in and after the cache, the
// slow share, what the read-back found, and how the drive's run ended. Titles and words in the
// text language. Wider than Width terminal columns (0: any width), a block a drive instead.
std::string DrivesTable(const std::vector<TDriveOutcome>& Drives, std::size_t Width = 0);

// The same rows as CSV for a spreadsheet (RFC 4180: CR LF line ends, a header line, cells with
// a comma, quote or line end quoted, quotes doubled): numbers with a "." and without units (MiB,
// MiB/s and percent as the column names say), speeds and percentages to one decimal, empty
// where a figure is missing; cache_mib is 0 for a judged pass without a cache. A text cell that
// begins like a formula gets a leading apostrophe.
std::string CompareCsv(const std::vector<TNamedRun>& Runs);

// One cell of such a CSV.
std::string CsvCell(const std::string& Text);

// The curves of the passes of every run (pass 1 and the latest, as a run's own chart shows
// them) against data written or space left, one colour each, with each run's cache knee, for
// "varnell-cli compare --plot": a pass without its write times has no curve. Its phases'
// means are not drawn: curves of several runs are compared by their shapes. At most
// CompareMostCurves curves, of whole runs in their order: the note says how many runs are not
// drawn.
inline constexpr std::size_t CompareMostCurves = 24;
TPlotFigure CompareFigure(const std::vector<TNamedRun>& Runs,
                          TChartXAxis Axis = TChartXAxis::Written);
