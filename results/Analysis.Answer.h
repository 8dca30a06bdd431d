#pragma once

#include <optional>
#include <string>

#include "analysis/Analysis.Pass.h"

// The answer a reviewer writes first about a pass, in the chosen language: the cache's size and
// speed, the speed after it, and the stalls over a second ("캐시 3.0GiB (1500MiB/s), 이후
// 150MiB/s; 1초 넘는 멈춤 4번"). Without a cache, the pass's throughput stands after it; through
// the system's cache, the drive's speed measured through the flushes. None for a pass too short
// to judge. The summary, the result file and every other output print this one sentence.
std::optional<std::string> ReviewerAnswer(const TPassAnalysis& Analysis,
                                          const std::string& DecimalSeparator);
