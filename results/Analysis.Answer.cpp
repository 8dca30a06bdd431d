#include "results/Analysis.Answer.h"

#include "results/Figure.Text.h"
#include "text/Text.Catalogue.h"

std::optional<std::string> ReviewerAnswer(const TPassAnalysis& Analysis,
                                          const std::string& DecimalSeparator) {
  if (Analysis.TooShort()) {
    return std::nullopt;
  }
  const TPassFigures& Figures = *Analysis.Figures;
  const std::string Stalls = std::to_string(Figures.LongStalls.Count);
  if (Analysis.Buffered) {
    return Localized("시스템 메모리를 거침, 드라이브 {0}; 1초 넘는 멈춤 {1}번",
                     SpeedText(Analysis.DriveSpeed.value_or(Analysis.Throughput), DecimalSeparator),
                     Stalls);
  }
  if (!Figures.Cache) {
    return Localized("캐시 없음, {0}; 1초 넘는 멈춤 {1}번",
                     SpeedText(Analysis.Throughput, DecimalSeparator), Stalls);
  }
  const TCacheFigures& Cache = *Figures.Cache;
  return Localized("캐시 {0} ({1}), 이후 {2}; 1초 넘는 멈춤 {3}번",
                   SizeText(static_cast<double>(Cache.SizeInMiB), DecimalSeparator),
                   SpeedText(Cache.InCacheSpeed, DecimalSeparator),
                   SpeedText(Cache.PostCacheSpeed, DecimalSeparator), Stalls);
}
