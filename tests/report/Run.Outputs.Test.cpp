#include "report/Run.Outputs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "Report.SmallMount.h"
#include "Report.TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Takes every byte the volume still has, as the test's files do on a drive filled to the end.
void FillUp(const std::string& Path) {
  const int File = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(File, 0);
  const std::string Block(4096, 'r');
  while (write(File, Block.data(), Block.size()) > 0) {
  }
  close(File);
}

enum class TOutput { Log, DetailedLog, WritesCsv, Result };

std::string LogLine(int Round) {
  // Longer than a page, so that a line always needs room the full volume no longer has.
  return "log " + std::to_string(Round) + " " + std::string(5000, 'x');
}
std::string DetailedLine(int Round) {
  return "detailed " + std::to_string(Round) + " " + std::string(5000, 'y');
}
std::string ResultText(int Round) {
  return "{\"round\":" + std::to_string(Round) + "}\n";
}

// One round of a run as the presenter drives it: a line to each log, a pass's worth of CSV
// lines written out (more than a page), the result saved. The failures the outputs said.
std::vector<TOutputFailure> Round(TRunOutputs& Outputs, int Number) {
  std::vector<TOutputFailure> Said;
  const auto Keep = [&Said](const TOutputFailed& Failure) {
    if (Failure) {
      Said.push_back(*Failure);
    }
  };
  Keep(Outputs.AddLogLine(LogLine(Number)));
  Keep(Outputs.AddDetailedLine(DetailedLine(Number)));
  for (int Write = 1; Write <= 200; ++Write) {
    TWriteRecord Record;
    Record.WrittenInMiB = 8 * Write;
    Record.SpeedInMiB = 100;
    Record.Seconds = 0.08;
    Record.RemainPercent = 50.0;
    Keep(Outputs.AppendWrite(Number, Record));
  }
  Keep(Outputs.FlushWritesCsv());
  Keep(Outputs.SaveResult(ResultText(Number)));
  return Said;
}

// Whether Round's output Number reached the file.
bool HasRound(TOutput Output, const std::string& Bytes, int Number) {
  switch (Output) {
    case TOutput::Log:
      return Bytes.find(LogLine(Number) + "\r\n") != std::string::npos;
    case TOutput::DetailedLog:
      return Bytes.find(DetailedLine(Number) + "\r\n") != std::string::npos;
    case TOutput::WritesCsv:
      return Bytes.find("\n" + std::to_string(Number) + ",200,1600,") != std::string::npos;
    case TOutput::Result:
      return Bytes == ResultText(Number);
  }
  return false;
}

// Each output in turn fills its volume in the middle of the run: the failure is said once, with
// the file's full path and the system's code, however often the file fails or recovers
// afterwards, while the other three go on being written, every round of them.
TEST(RunOutputs, EachOutputThatFailsMidRunIsSaidOnceAndTheOthersAreStillWritten) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "mounting a small tmpfs needs root";
  }
  const struct {
    const char* Name;
    TOutput Failing;
  } Cases[] = {{"log.txt", TOutput::Log},
               {"detailed.txt", TOutput::DetailedLog},
               {"writes.csv", TOutput::WritesCsv},
               {"result.json", TOutput::Result}};
  const TOutput All[] = {TOutput::Log, TOutput::DetailedLog, TOutput::WritesCsv, TOutput::Result};
  const char* const Names[] = {"log.txt", "detailed.txt", "writes.csv", "result.json"};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TTempFolder Folder;
    TSmallMount Small("64k");
    ASSERT_TRUE(Small.Mounted());
    std::string Paths[4];
    for (std::size_t I = 0; I < 4; ++I) {
      Paths[I] = All[I] == Case.Failing ? Small.File(Names[I]) : Folder.File(Names[I]);
    }
    const std::string Filler = Small.File("Randomfile0");
    {
      TRunOutputs Outputs({Paths[0], Paths[1], Paths[2], Paths[3]}, Folder.Path());
      EXPECT_TRUE(Outputs.Start().empty());
      EXPECT_FALSE(Outputs.StartLog());
      EXPECT_TRUE(Round(Outputs, 1).empty());

      FillUp(Filler);
      const std::vector<TOutputFailure> Said = Round(Outputs, 2);
      ASSERT_EQ(Said.size(), 1u);
      EXPECT_EQ(Said[0].Path, Small.File(Case.Name));
      EXPECT_EQ(Said[0].Code, ENOSPC);
      EXPECT_TRUE(Round(Outputs, 3).empty()) << "said again while still full";

      fs::remove(Filler);
      EXPECT_TRUE(Round(Outputs, 4).empty());
      FillUp(Filler);
      EXPECT_TRUE(Round(Outputs, 5).empty()) << "said again at a second failure";
    }
    for (std::size_t I = 0; I < 4; ++I) {
      SCOPED_TRACE(Names[I]);
      const std::string Bytes = ReadBytes(Paths[I]);
      if (All[I] == Case.Failing) {
        // What was written before and after the volume was full is there; what failed is not.
        EXPECT_EQ(HasRound(All[I], Bytes, 1), All[I] != TOutput::Result);
        EXPECT_FALSE(HasRound(All[I], Bytes, 2));
        EXPECT_TRUE(HasRound(All[I], Bytes, 4));
        EXPECT_FALSE(HasRound(All[I], Bytes, 5));
      } else {
        for (int Number : {1, 2, 3, 4, 5}) {
          EXPECT_EQ(HasRound(All[I], Bytes, Number), All[I] != TOutput::Result || Number == 5)
              << "round " << Number;
        }
      }
    }
  }
}

// Until Start the files stay as they were (and one made here goes again); Start empties the
// detailed log and the CSV, StartLog the log, and the result file keeps an earlier run's
// result until this run's first save.
TEST(RunOutputs, NothingIsEmptiedBeforeTheRunWritesNorAResultBeforeItsFirstSave) {
  TTempFolder Folder;
  const std::string Log = Folder.File("log.txt");
  const std::string Detailed = Folder.File("detailed.txt");
  const std::string Csv = Folder.File("writes.csv");
  const std::string Result = Folder.File("result.json");
  WriteBytes(Log, "an earlier log\r\n");
  WriteBytes(Detailed, "87.5,512\r\n");
  WriteBytes(Result, "{\"earlier\":true}\n");
  {
    TRunOutputs Outputs({Log, Detailed, Csv, Result}, Folder.Path());
    EXPECT_EQ(Outputs.Files().size(), 4u);
    EXPECT_FALSE(Outputs.AddLogLine("- 채울 공간 없음 -"));
    EXPECT_FALSE(Outputs.Started());
    EXPECT_TRUE(fs::exists(Csv));
  }
  EXPECT_EQ(ReadBytes(Log), "an earlier log\r\n");
  EXPECT_EQ(ReadBytes(Detailed), "87.5,512\r\n");
  EXPECT_FALSE(fs::exists(Csv));
  EXPECT_EQ(ReadBytes(Result), "{\"earlier\":true}\n");

  {
    TRunOutputs Outputs({Log, Detailed, Csv, Result}, Folder.Path());
    EXPECT_FALSE(Outputs.AddLogLine("header"));
    EXPECT_TRUE(Outputs.Start().empty());
    EXPECT_TRUE(Outputs.Started());
    EXPECT_EQ(ReadBytes(Detailed), "");
    EXPECT_EQ(ReadBytes(Log), "an earlier log\r\n");  // emptied where its lines are shown
    EXPECT_FALSE(Outputs.StartLog());
    EXPECT_EQ(ReadBytes(Log), "header\r\n");
  }
  EXPECT_TRUE(fs::exists(Csv));
  EXPECT_EQ(ReadBytes(Result), "{\"earlier\":true}\n");  // never saved: not this run's
}

}  // namespace
