#include "forms/Chart.Overlay.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <chrono>
#include <exception>
#include <vector>

#include "forms/Speed.Chart.h"
#include "platform/Input.Stream.h"
#include "results/Run.Json.h"

namespace {

QString Translated(const char* Korean) {
  return QCoreApplication::translate("TChartOverlay", Korean);
}

struct TUnreadable {};

// The file's text, read no further than a result file can be, and waited for no longer than
// OverlayWaitMs (a FIFO chosen in the dialog may never send anything). Throws TUnreadable, or
// TResultFileError for a file too large.
std::string ReadResultText(const std::string& File) {
  constexpr auto OverlayWaitMs = std::chrono::milliseconds(10000);
  const auto Deadline = std::chrono::steady_clock::now() + OverlayWaitMs;
  Platform::TInputStream Stream(File);
  if (!Stream.IsOpen()) {
    throw TUnreadable{};
  }
  std::string Text;
  std::vector<char> Buffer(std::size_t{1} << 16);
  for (;;) {
    const long Count = Stream.Read(Buffer.data(), Buffer.size(), [Deadline] {
      return std::chrono::steady_clock::now() > Deadline;
    });
    if (Count == 0) {
      return Text;
    }
    if (Count < 0) {
      throw TUnreadable{};
    }
    if (Text.size() + static_cast<std::size_t>(Count) > ResultFileMostBytes) {
      throw TResultFileError("larger than " + std::to_string(ResultFileMostBytes >> 20) + " MiB");
    }
    Text.append(Buffer.data(), static_cast<std::size_t>(Count));
  }
}

}  // namespace

void OverlayRun(TSpeedChart& Chart, const TNamedRun& Run) {
  Chart.OverlayRun(QFileInfo(QString::fromStdString(Run.Name)).fileName().toStdString(), Run.Run);
}

void ClearOverlays(TSpeedChart& Chart) {
  Chart.ClearOverlays();
}

bool HasOverlays(const TSpeedChart& Chart) {
  return !Chart.Model().Overlays().empty();
}

std::string LoadOverlay(QWidget* Owner, TSpeedChart& Chart) {
  const QString Path = QFileDialog::getOpenFileName(Owner, Translated("결과 불러오기"), {},
                                                    Translated("결과 파일 (*.json)"), nullptr,
                                                    QFileDialog::DontUseNativeDialog);
  if (Path.isEmpty()) {
    return {};
  }
  const std::string File = Path.toStdString();
  std::string Error;
  try {
    OverlayRun(Chart, {File, ParseRunResult(ReadResultText(File))});
    return File;
  } catch (const TUnreadable&) {
    Error = Translated("파일을 읽지 못했습니다.").toStdString();
  } catch (const TResultFileError& Failure) {
    Error = Translated("결과 파일이 아닙니다.\n").toStdString() + Failure.what();
  } catch (const std::exception& Failure) {
    // Out of memory, or a chart that could not take it: the window and its run go on.
    Error = Translated("결과 파일이 아닙니다.\n").toStdString() + Failure.what();
  }
  QMessageBox::warning(Owner, Translated("결과 불러오기"),
                       Path + QStringLiteral("\n") + QString::fromStdString(Error));
  return {};
}
