#include "results/Writes.CsvFile.h"

#include "platform/Platform.Locale.h"
#include "results/Writes.Csv.h"
#include "text/Text.Catalogue.h"

TWritesCsvFile::TWritesCsvFile(const std::string& Path)
    : FFile(std::make_unique<Platform::TLogFile>()) {
  const int Code = FFile->Create(Path);
  if (Code != 0) {
    throw TWritesCsvFileError(Localized("파일 \"{0}\"를 만들 수 없습니다. {1}",
                                        Platform::FullPath(Path), Platform::SystemErrorText(Code)));
  }
  FBuffer.reserve(BufferBytes);
  FBuffer += WritesCsvHeader;
  FBuffer += '\n';
}

TWritesCsvFile::TWritesCsvFile(std::unique_ptr<Platform::TLogFile> File,
                               std::string_view SettingsLines)
    : FFile(std::move(File)) {
  FBuffer.reserve(BufferBytes);
  FBuffer += WritesCsvHeader;
  FBuffer += '\n';
  // A few hundred bytes: the buffer keeps room for the longest line after them.
  FBuffer += SettingsLines.substr(0, BufferBytes / 2);
}

TWritesCsvFile::~TWritesCsvFile() {
  Flush();
}

bool TWritesCsvFile::Append(std::int32_t Pass, const TWriteRecord& Write) {
  if (Pass != FPass) {
    FPass = Pass;
    FIndex = 0;
  }
  AppendWritesCsvLine(FBuffer, Pass, ++FIndex, Write);
  // Written out while the longest line still fits, so the buffer never grows.
  if (FBuffer.size() + WritesCsvMaxLine > BufferBytes) {
    return Flush();
  }
  return true;
}

bool TWritesCsvFile::AppendClose(std::int32_t Pass, const TWriteRecord& Write, double Seconds) {
  AppendClosesCsvLine(FBuffer, Pass, Pass == FPass ? FIndex : 0, Write, Seconds);
  if (FBuffer.size() + WritesCsvMaxLine > BufferBytes) {
    return Flush();
  }
  return true;
}

bool TWritesCsvFile::AppendAnswer(std::int32_t Pass, const std::string& Answer) {
  AppendAnswerCsvLine(FBuffer, Pass, Answer);
  if (FBuffer.size() + WritesCsvMaxLine > BufferBytes) {
    return Flush();
  }
  return true;
}

bool TWritesCsvFile::AppendRest(std::int32_t Pass, const TRestPoint& Rest) {
  AppendRestCsvLine(FBuffer, Pass, Rest);
  if (FBuffer.size() + WritesCsvMaxLine > BufferBytes) {
    return Flush();
  }
  return true;
}

bool TWritesCsvFile::AppendRead(std::int32_t Pass, const TWriteRecord& Read) {
  bool Written = true;
  if (!FReadHeaderWritten) {
    FReadHeaderWritten = true;
    // Room for the header and the line after it, so the buffer never grows.
    if (FBuffer.size() + WritesCsvReadHeader.size() + 1 + WritesCsvMaxLine > BufferBytes) {
      Written = Flush();
    }
    FBuffer += WritesCsvReadHeader;
    FBuffer += '\n';
  }
  if (Pass != FReadPass) {
    FReadPass = Pass;
    FReadIndex = 0;
  }
  AppendReadsCsvLine(FBuffer, Pass, ++FReadIndex, Read);
  if (FBuffer.size() + WritesCsvMaxLine > BufferBytes) {
    return Flush() && Written;
  }
  return Written;
}

bool TWritesCsvFile::Flush() {
  if (FBuffer.empty()) {
    return true;
  }
  const bool Written = FFile->Write(FBuffer.data(), FBuffer.size());
  FBuffer.clear();  // keeps the capacity
  return Written;
}

bool TWritesCsvFile::AppendTimeline(std::int32_t Pass, const std::vector<double>& PerSecond,
                                    const std::vector<double>& PerPercent) {
  bool Written = true;
  // Written out whenever the longest line might no longer fit, so the buffer never grows.
  const auto MakeRoom = [&](std::size_t Bytes) {
    if (FBuffer.size() + Bytes > BufferBytes) {
      Written = Flush() && Written;
    }
  };
  if (!FTimelineHeaderWritten && (!PerSecond.empty() || !PerPercent.empty())) {
    FTimelineHeaderWritten = true;
    MakeRoom(WritesCsvTimelineHeader.size() + 1);
    FBuffer += WritesCsvTimelineHeader;
    FBuffer += '\n';
  }
  for (std::size_t Second = 0; Second < PerSecond.size(); ++Second) {
    MakeRoom(WritesCsvMaxLine);
    AppendTimelineCsvLine(FBuffer, Pass, "second", static_cast<std::int32_t>(Second),
                          PerSecond[Second]);
  }
  for (std::size_t Percent = 0; Percent < PerPercent.size(); ++Percent) {
    MakeRoom(WritesCsvMaxLine);
    AppendTimelineCsvLine(FBuffer, Pass, "percent", static_cast<std::int32_t>(Percent + 1),
                          PerPercent[Percent]);
  }
  // At the pass's end the lines go out at once, as the writes' do.
  return Flush() && Written;
}
