#include "report/Tester.View.h"

#include "text/Text.Catalogue.h"

std::string OutputKindName(TOutputKind Kind) {
  switch (Kind) {
    case TOutputKind::Log:
      return Localized("로그 파일");
    case TOutputKind::DetailedLog:
      return Localized("자세한 로그 파일");
    case TOutputKind::WritesCsv:
      return Localized("CSV 파일");
    case TOutputKind::Result:
      return Localized("결과 파일");
  }
  return Localized("로그 파일");
}

void TTesterView::ShowOutputFileError(TOutputKind Kind, const std::string& Path, int Code,
                                      const std::string& SystemText) {
  const std::string What =
      Kind == TOutputKind::Result
          ? Localized("결과 파일을 저장하지 못했습니다. 앞서 저장한 내용이 그대로 남아 있습니다.")
          : Localized("{0}에 쓰지 못했습니다. 파일에 빠진 줄이 있습니다.", OutputKindName(Kind));
  ShowError(What + "\n" + Localized("파일 : {0}", Path) + "\n" +
            Localized("{0} (코드 {1})", SystemText, std::to_string(Code)));
}

void TTesterView::AddChartTemperature(double, double) {}

void TTesterView::ShowChartPhases(const std::vector<TChartPhase>&) {}
