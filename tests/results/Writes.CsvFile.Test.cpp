// The per-write CSV as the presenter writes it: a real file in a temporary folder.
#include "results/Writes.CsvFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/Curve.Maker.h"
#include "report/Report.TempFolder.h"
#include "results/Writes.Csv.h"

namespace {

TEST(WritesCsvFile, HeaderAtOnceLinesByPassAndEverythingOnFlush) {
  TTempFolder Folder;
  const std::string Path = Folder.File("writes.csv");
  const std::vector<TWriteRecord> First = TCurve(1).Steady(3, 500, 0.35);
  const std::vector<TWriteRecord> Second = TCurve(2).Steady(2, 90, 0.35);
  {
    TWritesCsvFile File(Path);
    for (const TWriteRecord& Write : First) {
      EXPECT_TRUE(File.Append(1, Write));
    }
    for (const TWriteRecord& Write : Second) {
      EXPECT_TRUE(File.Append(2, Write));
    }
    // Held back until a flush: a pass's lines do not cost a system call each.
    EXPECT_EQ(ReadBytes(Path), "");
    EXPECT_TRUE(File.Flush());
    EXPECT_EQ(ParseWritesCsv(ReadBytes(Path)),
              (std::vector<TPassWrites>{{1, First, {}}, {2, Second, {}}}));
    EXPECT_TRUE(File.Append(2, Second.back()));
  }
  // The destructor writes out the rest: the third line of pass 2.
  const std::string Text = ReadBytes(Path);
  EXPECT_EQ(Text.substr(Text.rfind('\n', Text.size() - 2) + 1, 4), "2,3,");
}

// Two passes with their read-backs: the reads' header comes once, just before the file's first
// read line, and the file reads back to the same passes.
TEST(WritesCsvFile, ReadLinesHaveTheirOwnHeaderOnce) {
  TTempFolder Folder;
  const std::string Path = Folder.File("verified.csv");
  const std::vector<TWriteRecord> Writes = TCurve(4).Steady(2, 400, 0.35);
  const std::vector<TWriteRecord> Reads = TCurve(5).Steady(2, 300, 0.35);
  {
    TWritesCsvFile File(Path);
    for (const std::int32_t Pass : {1, 2}) {
      for (const TWriteRecord& Write : Writes) {
        ASSERT_TRUE(File.Append(Pass, Write));
      }
      for (const TWriteRecord& Read : Reads) {
        ASSERT_TRUE(File.AppendRead(Pass, Read));
      }
    }
  }
  const std::string Text = ReadBytes(Path);
  const std::string ReadHeader = std::string(WritesCsvReadHeader) + "\n";
  const std::size_t At = Text.find(ReadHeader);
  ASSERT_NE(At, std::string::npos) << Text;
  EXPECT_EQ(Text.compare(At + ReadHeader.size(), 7, "read,1,"), 0) << Text;
  EXPECT_EQ(Text.find(ReadHeader, At + 1), std::string::npos) << "once only: " << Text;
  EXPECT_EQ(Text.find("read,", 0), At + ReadHeader.size()) << "before the first read line";
  EXPECT_EQ(ParseWritesCsv(Text),
            (std::vector<TPassWrites>{{1, Writes, Reads}, {2, Writes, Reads}}));
}

// Each pass ends with its answer and its throughput over time, after its reads: a header once,
// the seconds then the percents; a reader of the writes skips them and finds the same passes.
TEST(WritesCsvFile, EachPassEndsWithItsTimelineWhichReadersSkip) {
  TTempFolder Folder;
  const std::string Path = Folder.File("timeline.csv");
  const std::vector<TWriteRecord> Writes = TCurve(6).Steady(2, 400, 0.35);
  const std::vector<TWriteRecord> Reads = TCurve(7).Steady(2, 300, 0.35);
  {
    TWritesCsvFile File(Path);
    for (const std::int32_t Pass : {1, 2}) {
      for (const TWriteRecord& Write : Writes) {
        ASSERT_TRUE(File.Append(Pass, Write));
      }
      for (const TWriteRecord& Read : Reads) {
        ASSERT_TRUE(File.AppendRead(Pass, Read));
      }
      ASSERT_TRUE(File.AppendAnswer(Pass, "cache 4.0GiB at 1446MiB/s, then 183MiB/s; 1 stalls"));
      ASSERT_TRUE(File.AppendTimeline(Pass, {410.5, 390.25}, {400.0, 0.125}));
    }
    // Written out at once: the pass's end must not wait for the next pass's lines.
    EXPECT_NE(ReadBytes(Path).find("timeline,2,percent,2,0.125\n"), std::string::npos);
  }
  const std::string Text = ReadBytes(Path);
  const std::string Header = std::string(WritesCsvTimelineHeader) + "\n";
  const std::size_t At = Text.find(Header);
  ASSERT_NE(At, std::string::npos) << Text;
  EXPECT_EQ(Text.find(Header, At + 1), std::string::npos) << "once only: " << Text;
  EXPECT_EQ(Text.compare(At + Header.size(), 105,
                         "timeline,1,second,0,410.5\ntimeline,1,second,1,390.25\n"
                         "timeline,1,percent,1,400\ntimeline,1,percent,2,0.125\n"),
            0)
      << Text;
  EXPECT_LT(Text.rfind("read,1,"), At) << "after the pass's reads";
  // Each pass's answer, a comment line before its timeline.
  const std::size_t Answer =
      Text.find("\n# answer: 2,cache 4.0GiB at 1446MiB/s, then 183MiB/s; 1 stalls\n");
  ASSERT_NE(Answer, std::string::npos) << Text;
  EXPECT_LT(Answer, Text.find("timeline,2,")) << Text;
  EXPECT_EQ(ParseWritesCsv(Text),
            (std::vector<TPassWrites>{{1, Writes, Reads}, {2, Writes, Reads}}));
  // A timeline belongs to a pass before it.
  EXPECT_THROW(ParseWritesCsv(std::string(WritesCsvHeader) + "\ntimeline,1,second,0,5\n"),
               TWritesCsvError);
}

TEST(WritesCsvFile, LongPassGoesOutInPiecesAndReadsBackWhole) {
  TTempFolder Folder;
  const std::string Path = Folder.File("long.csv");
  // About 2 MiB of lines: many write-outs of the 64 KiB buffer.
  const std::vector<TWriteRecord> Writes = TCurve(3).Steady(50000, 900, 0.35);
  {
    TWritesCsvFile File(Path);
    for (const TWriteRecord& Write : Writes) {
      ASSERT_TRUE(File.Append(7, Write));
    }
    EXPECT_GT(ReadBytes(Path).size(), 1024U * 1024U) << "written out before the end";
  }
  EXPECT_EQ(ParseWritesCsv(ReadBytes(Path)), (std::vector<TPassWrites>{{7, Writes, {}}}));
}

TEST(WritesCsvFile, FileThatCannotBeCreatedThrowsWithItsPath) {
  TTempFolder Folder;
  const std::string Path = Folder.File("missing/writes.csv");
  try {
    TWritesCsvFile File(Path);
    ADD_FAILURE() << "created " << Path;
  } catch (const TWritesCsvFileError& Error) {
    EXPECT_NE(std::string(Error.what()).find("를 만들 수 없습니다. "), std::string::npos);
    EXPECT_NE(std::string(Error.what()).find("writes.csv"), std::string::npos);
  }
}

TEST(WritesCsvFile, FullDiskIsReportedAndTheNextLinesAreTriedAgain) {
#ifdef __linux__
  // Every write to /dev/full fails with ENOSPC, as on a full disk.
  TWritesCsvFile File("/dev/full");
  const TWriteRecord Write = TCurve().Steady(1, 100).Writes().front();
  EXPECT_TRUE(File.Append(1, Write));
  EXPECT_FALSE(File.Flush());
  EXPECT_TRUE(File.Append(1, Write)) << "held back again, not failed for good";
  EXPECT_FALSE(File.Flush());
#else
  GTEST_SKIP() << "no /dev/full here";
#endif
}

}  // namespace
