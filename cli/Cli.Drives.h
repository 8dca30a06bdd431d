#pragma once

#include <string>
#include <vector>

#include "engine/Setting.h"

struct TCliOptions;

// What "{label}" in an output path becomes: the drive's label, so that a run over several
// drives gives each its own files ("results/{label}.json").
inline constexpr const char* LabelTemplate = "{label}";
bool HasLabelTemplate(const std::string& Path);
// Path with every "{label}" replaced by Label.
std::string WithLabel(const std::string& Path, const std::string& Label);

// Labels made unique in order: a label already taken gets "-2", "-3", ... ("usb", "usb-2").
std::vector<std::string> UniqueLabels(const std::vector<std::string>& Labels);

// The label of the drive that holds Folder when none is given: the mount point's last name
// ("/" becomes "root"), with what cannot stand in a file name replaced by "_".
std::string FolderLabel(const std::string& Folder);

// One drive of the run: its label, and the setting and chart path of its own (the options'
// with the folder and "{label}" filled in).
struct TDrivePlan {
  std::string Label;
  TSetting Setting;
  std::string PlotPath;
};

// Every folder's drive: labels as given, else each folder's, made unique.
std::vector<TDrivePlan> PlanDrives(const TCliOptions& Options);

// Why the folders cannot be filled together: two on one filesystem would share its free space
// (each worker would fill what the other leaves). Both are named. Empty when none is.
std::string SameFilesystemRefusal(const std::vector<std::string>& Folders);

// Why the drives' outputs cannot be written: two of them (of one drive or of two) name the
// same file, however spelt. Empty when each has its own.
std::string SharedOutputRefusal(const std::vector<TDrivePlan>& Drives);

// Where Path leads: its folder with every link resolved (as spelt when it does not exist), and
// its name; two paths of one place name one file.
std::string OutputPlace(const std::string& Path);

// Every output file a drive writes: the logs, the per-write file, the result and the chart.
std::vector<std::string> OutputPathsOf(const TDrivePlan& Drive);

// The worse of two exit codes: data damaged, then a failure, then a refusal, then done.
int WorseExitCode(int First, int Second);
