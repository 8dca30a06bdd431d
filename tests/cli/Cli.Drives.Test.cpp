// A run over several drives: labels, paths with {label}, and what is refused before a write.
#include "cli/Cli.Drives.h"

#include <gtest/gtest.h>

#include "cli/Cli.Options.h"
#include "cli/Cli.Run.h"
#include "engine/Scratch.Volume.h"

namespace {

TEST(CliDrives, LabelsAreMadeUniqueInOrder) {
  EXPECT_EQ(UniqueLabels({"usb", "usb", "sd", "usb", "usb-2"}),
            (std::vector<std::string>{"usb", "usb-2", "sd", "usb-3", "usb-2-2"}));
}

TEST(CliDrives, EveryTemplateInAPathTakesTheLabel) {
  EXPECT_EQ(WithLabel("r/{label}/{label}.json", "usb0"), "r/usb0/usb0.json");
  EXPECT_EQ(WithLabel("plain.json", "usb0"), "plain.json");
  EXPECT_EQ(WithLabel("{label", "usb0"), "{label");
}

TEST(CliDrives, EachDriveGetsItsFolderAndItsOwnPaths) {
  const TCliParseResult Parsed =
      ParseCliArguments({"--label", "a", "--label", "a", "--json", "r-{label}.json", "--plot",
                         "{label}.svg", "--log", "l-{label}.txt", "/m/x", "/m/y"});
  ASSERT_TRUE(Parsed.Ok()) << Parsed.Error;
  const std::vector<TDrivePlan> Drives = PlanDrives(Parsed.Options);
  ASSERT_EQ(Drives.size(), 2u);
  EXPECT_EQ(Drives[0].Label, "a");
  EXPECT_EQ(Drives[1].Label, "a-2");
  EXPECT_EQ(Drives[1].Setting.DrivePath, "/m/y/");
  EXPECT_EQ(Drives[1].Setting.ResultJsonPath, "r-a-2.json");
  EXPECT_EQ(Drives[1].Setting.RecordPath, "l-a-2.txt");
  EXPECT_EQ(Drives[1].PlotPath, "a-2.svg");
  EXPECT_EQ(SharedOutputRefusal(Drives), "");
}

TEST(CliDrives, TwoDrivesThatWouldWriteOneFileAreRefused) {
  TScratchFolder Results;
  const std::string Folder = Results.Path().string();
  // "a-x" and "a" with "-x" after it: two templates, one file (spelt two ways).
  const TCliParseResult Parsed =
      ParseCliArguments({"--label", "a-x", "--label", "a", "--log", Folder + "/{label}.txt",
                         "--csv", Folder + "/./{label}-x.txt", "/m/x", "/m/y"});
  ASSERT_TRUE(Parsed.Ok()) << Parsed.Error;
  const std::string Error = SharedOutputRefusal(PlanDrives(Parsed.Options));
  EXPECT_NE(Error.find("드라이브 a-x와 a가 같은 파일"), std::string::npos) << Error;
}

TEST(CliDrives, TwoFoldersOnOneFilesystemAreRefusedAndNamed) {
  TScratchFolder First;
  TScratchFolder Second;  // beside it, on the same filesystem
  const std::string Error = SameFilesystemRefusal({First.DrivePath(), Second.DrivePath()});
  EXPECT_NE(Error.find(First.DrivePath()), std::string::npos) << Error;
  EXPECT_NE(Error.find(Second.DrivePath()), std::string::npos) << Error;
  EXPECT_EQ(SameFilesystemRefusal({First.DrivePath()}), "");

  TMountedVolume Own("-t tmpfs -o size=1m tmpfs");
  if (Own.Mounted()) {
    EXPECT_EQ(SameFilesystemRefusal({First.DrivePath(), Own.DrivePath()}), "");
  }
}

TEST(CliDrives, TheWorstExitCodeWins) {
  EXPECT_EQ(WorseExitCode(CliExitDone, CliExitBadArguments), CliExitBadArguments);
  EXPECT_EQ(WorseExitCode(CliExitBadArguments, CliExitWriteFailed), CliExitWriteFailed);
  EXPECT_EQ(WorseExitCode(CliExitDataDamaged, CliExitWriteFailed), CliExitDataDamaged);
  EXPECT_EQ(WorseExitCode(CliExitWriteFailed, CliExitDone), CliExitWriteFailed);
}

}  // namespace
