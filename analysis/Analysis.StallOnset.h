#pragma once

#include <span>
#include <vector>

#include "analysis/Analysis.Phases.h"
#include "analysis/Analysis.Timeline.h"
#include "analysis/Analysis.Write.h"

// A drive-managed SMR disk writes its media cache at full speed, then cleans bands: bursts at
// the same full speed, each after a stall of seconds. The phases leave such stalls out of their
// detection (a stall is no phase), so the cleaning reads as the same level as the cache. The
// cache's end shows instead as the first of the stalls that recur from there on: the stretch
// before it, free of stalls, is longer than any stretch between two of them, and the stretch
// from it on, its stalls counted, is at least 25 % slower.
//
// Returns Phases with the phase that holds the first such stall cut at it; as they were when
// there is none. A stall here is a write held up for over a second and ten times the median
// write's time; at least three must follow.
std::vector<TPhase> CutAtStallOnset(std::span<const TWriteRecord> Writes,
                                    const TWriteTimeline& Timeline, std::vector<TPhase> Phases);
