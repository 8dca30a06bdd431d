#include "forms/Chart.Overlay.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <fstream>
#include <sstream>

#include "forms/Speed.Chart.h"
#include "results/Run.Json.h"

namespace {

QString Translated(const char* Korean) {
  return QCoreApplication::translate("TChartOverlay", Korean);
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
  std::ifstream Stream(File, std::ios::binary);
  if (!Stream) {
    Error = Translated("파일을 읽지 못했습니다.").toStdString();
  } else {
    std::ostringstream Text;
    Text << Stream.rdbuf();
    try {
      OverlayRun(Chart, {File, ParseRunResult(Text.str())});
      return File;
    } catch (const TResultFileError& Failure) {
      Error = Translated("결과 파일이 아닙니다.\n").toStdString() + Failure.what();
    }
  }
  QMessageBox::warning(Owner, Translated("결과 불러오기"),
                       Path + QStringLiteral("\n") + QString::fromStdString(Error));
  return {};
}
