#include "analysis/Analysis.Mode.h"

#include "analysis/Analysis.Timeline.h"

bool LooksBuffered(std::span<const TWriteRecord> Writes) {
  double WriteSeconds = 0.0;
  double CloseSeconds = 0.0;
  for (const TWriteRecord& Write : Writes) {
    WriteSeconds += TWriteTimeline::ClampedSeconds(Write.Seconds);
    CloseSeconds += TWriteTimeline::ClampedCloseSeconds(Write.CloseSeconds);
  }
  return CloseSeconds >= BufferedLeastCloseSeconds &&
         CloseSeconds >= BufferedCloseShare * (WriteSeconds + CloseSeconds);
}
