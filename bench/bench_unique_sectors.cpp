// What making every 4 KiB sector of a write unique costs, per 8 MiB write: the worker stamps the
// next write's copy of the block between two timed writes, outside their timing, so this is
// time the drive waits between writes, not time counted in them. Measured with the block warm
// in the processor's caches, and cold (pushed out by 64 MiB of other memory first, as a write
// through the system's cache does); reported in ns per write.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/Aligned.Buffer.h"
#include "engine/RandomBuffer.h"
#include "engine/Verify.Stamp.h"

namespace {

constexpr std::size_t BlockBytes = 8 << 20;
constexpr std::size_t EvictBytes = 64 << 20;

struct TWriteBlock {
  TRandomBuffer Random{20261213};
  TAlignedBuffer Data;

  TWriteBlock() {
    Random.CreateBuffer(BlockBytes / 1024);
    Random.FillBuffer(100);
    Data.Allocate(BlockBytes);
    std::memcpy(Data.Data(), Random.GetRawBuffer(), BlockBytes);
  }
};

void BM_UniqueSectorsPerWrite(benchmark::State& State) {
  const bool Cold = State.range(0) != 0;
  State.SetLabel(Cold ? "cold block" : "warm block");
  TWriteBlock Block;
  std::vector<char> Other(Cold ? EvictBytes : 0, 1);
  std::int64_t Offset = 0;
  for (auto _ : State) {
    if (Cold) {
      State.PauseTiming();
      for (std::size_t At = 0; At < Other.size(); At += 64) {
        Other[At] = static_cast<char>(Other[At] + 1);
      }
      benchmark::ClobberMemory();
      State.ResumeTiming();
    }
    StampBlock(Block.Data.Data(), BlockBytes, 0x1234567890abcdefULL, 1, 7, Offset);
    benchmark::ClobberMemory();
    Offset = (Offset + static_cast<std::int64_t>(BlockBytes)) % (std::int64_t{4} << 30);
  }
  State.counters["sectors_per_write"] = static_cast<double>(BlockBytes / SectorBytes);
}
BENCHMARK(BM_UniqueSectorsPerWrite)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

}  // namespace
