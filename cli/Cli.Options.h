#pragma once

#include <string>
#include <vector>

#include "engine/Setting.h"
#include "results/Chart.Model.h"

// What the program is asked to do. A subcommand adds its value here.
enum class TCliCommand {
  Fill,  // varnell-cli [options] FOLDER...
  ShowHelp,
  ShowVersion,
  Compare,  // varnell-cli compare FILE... [--plot IMAGE] [--csv]
  Analyze,  // varnell-cli analyze [--json] FILE...
};

// The options of the main form: a setting made exactly as the settings window would make it,
// and what only the terminal knows.
struct TCliOptions {
  // Setting.DrivePath is the first folder's; a run over several drives gives every folder the
  // same setting with its own paths (see Cli.Drives.h).
  TSetting Setting;
  // Every folder to fill, in the order given, each ending in a separator as DrivePath does.
  std::vector<std::string> Folders;
  // The drives' labels as given (--label, one per folder in order); empty when none were.
  std::vector<std::string> Labels;
  bool Quiet = false;
  bool AllowSystemDrive = false;
  std::string PlotPath;  // the chart drawn at the end, when asked for
  // --x-axis of --plot (here and for compare): data written, or space left as the window has it.
  TChartXAxis PlotXAxis = TChartXAxis::Written;
  bool PlotLogY = false;      // --log-scale: the speed axis logarithmic
  bool PlotTimeline = false;  // --timeline: the throughput over each 1 % drawn as well
  std::string MetricsPath;    // the Prometheus metrics of the run, when asked for
  // The language of the report and log lines: "ko" or a catalogue's language.
  std::string Language;
};

// The outcome of parsing: the command and its options, or the message that says what is wrong.
struct TCliParseResult {
  TCliCommand Command = TCliCommand::Fill;
  TCliOptions Options;
  std::string HelpText;            // for ShowHelp: the help of the command asked about
  std::vector<std::string> Files;  // for Compare: the result files, in the order given
  std::string PlotPath;            // for Compare: the image to draw, when asked for
  bool CompareCsv = false;         // for Compare: CSV instead of the aligned table
  std::string Error;               // empty when the arguments are good
  std::string Warning;             // e.g. an unknown VARNELL_LANG, which falls back to Korean
  // For Analyze: the per-write files, and whether to print JSON.
  std::vector<std::string> AnalyzeFiles;
  bool AnalyzeJson = false;

  bool Ok() const { return Error.empty(); }
};

// Turns the arguments (without the program name) into a command. Checks only the arguments
// themselves, not the file system. Its messages are in the text language as it is set.
TCliParseResult ParseCliArguments(const std::vector<std::string>& Arguments);

// The language of the run as the arguments, VARNELL_LANG and the locale choose it, found before
// the arguments are parsed, so that a refusal of the arguments themselves is in it: the last
// --lang before "--" that names a known language, else what VARNELL_LANG or the locale say, else
// "ko". ParseCliArguments' messages are in the text language set when it runs.
std::string CliLanguageBeforeParsing(const std::vector<std::string>& Arguments);

// Why Path cannot name a chart's image (it must end in .svg or .png); empty when it can.
std::string ImagePathError(const std::string& Option, const std::string& Path);

// The help of the main form, as --help prints it.
std::string CliUsage();
