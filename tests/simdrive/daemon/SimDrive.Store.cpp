#include "SimDrive.Store.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

#include "SimDrive.Config.h"

namespace SimDrive {

namespace {

constexpr std::size_t ChunksPerSlab = 512;  // 2 MiB slabs
constexpr std::size_t SlabBytes = ChunksPerSlab * BlockBytes;
constexpr std::uint32_t Zero = 0;

std::uint64_t Word(const std::byte* Data) {
  std::uint64_t Value;
  std::memcpy(&Value, Data, sizeof Value);
  return Value;
}

constexpr std::size_t HeadBytes = TBlockBytes::HeadBytes;

// Four independent lanes keep the multiplier busy; the end mixes them thoroughly. Two
// different blocks with one hash only cost the sharing of one of them. From: where the bytes
// hashed begin, a multiple of 32.
std::uint64_t HashOf(const std::byte* Block, std::size_t From) {
  constexpr std::uint64_t Multiplier = 0x9E3779B97F4A7C15ULL;
  std::uint64_t Lanes[4] = {0x243F6A8885A308D3ULL, 0x13198A2E03707344ULL, 0xA4093822299F31D0ULL,
                            0x082EFA98EC4E6C89ULL};
  for (std::size_t Offset = From; Offset < BlockBytes; Offset += 32) {
    for (int Lane = 0; Lane < 4; ++Lane) {
      const std::uint64_t Mixed = (Lanes[Lane] ^ Word(Block + Offset + 8 * Lane)) * Multiplier;
      Lanes[Lane] = Mixed ^ (Mixed >> 31);
    }
  }
  std::uint64_t Hash = Lanes[0];
  for (int Lane = 1; Lane < 4; ++Lane) {
    Hash = (Hash ^ ((Lanes[Lane] << (16 * Lane)) | (Lanes[Lane] >> (64 - 16 * Lane)))) * Multiplier;
  }
  Hash ^= Hash >> 33;
  Hash *= 0xFF51AFD7ED558CCDULL;
  Hash ^= Hash >> 33;
  return Hash;
}

const std::byte ZeroBlock[BlockBytes] = {};

// The part of a block that chunks share.
bool SameBody(const std::byte* Chunk, const std::byte* Data) {
  return std::memcmp(Chunk + HeadBytes, Data + HeadBytes, BlockBytes - HeadBytes) == 0;
}

void* MapUntouched(std::size_t Bytes) {
  void* Map = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (Map == MAP_FAILED) {
    throw std::bad_alloc();
  }
  return Map;
}

}  // namespace

void TBlockBytes::CopyTo(std::byte* Into) const {
  if (Body == nullptr) {
    std::memset(Into, 0, BlockBytes);
    return;
  }
  std::memcpy(Into, Head, HeadBytes);
  std::memcpy(Into + HeadBytes, Body + HeadBytes, BlockBytes - HeadBytes);
}

std::uint64_t HashOfBlock(const std::byte* Block) {
  return HashOf(Block, 0);
}

TStore::TStore(std::uint64_t PhysicalBlocks)
    : FBlocks(PhysicalBlocks),
      FChunkOf(static_cast<std::uint32_t*>(MapUntouched(PhysicalBlocks * sizeof(std::uint32_t)))),
      FHeads(nullptr) {
  try {
    FHeads = static_cast<std::byte*>(MapUntouched(PhysicalBlocks * HeadBytes));
  } catch (...) {
    munmap(FChunkOf, FBlocks * sizeof(std::uint32_t));
    throw;
  }
}

TStore::~TStore() {
  munmap(FChunkOf, FBlocks * sizeof(std::uint32_t));
  munmap(FHeads, FBlocks * HeadBytes);
  for (std::byte* Slab : FSlabs) {
    munmap(Slab, SlabBytes);
  }
}

std::byte* TStore::Chunk(std::uint32_t Id) const {
  return FSlabs[Id / ChunksPerSlab] + (Id % ChunksPerSlab) * BlockBytes;
}

TBlockBytes TStore::Read(std::uint64_t Block) const {
  const std::uint32_t Entry = FChunkOf[Block];
  if (Entry == Zero) {
    return {};
  }
  return {FHeads + Block * HeadBytes, Chunk(Entry - 1)};
}

std::uint32_t TStore::Intern(const std::byte* Data) {
  std::uint32_t Id = Predicted(Data);
  if (Id == NoChunk) {
    Id = Stored(Data);
  } else {
    ++FRefs[Id];
  }
  if (FLast != NoChunk) {
    FNext[FLast] = Id;
  }
  FLast = Id;
  return Id;
}

std::uint32_t TStore::Predicted(const std::byte* Data) const {
  if (FLast == NoChunk) {
    return NoChunk;
  }
  const std::uint32_t Next = FNext[FLast];
  // A chunk freed since holds stale bytes and sits on the free list: never bring it back.
  if (Next == NoChunk || FRefs[Next] == 0 || !SameBody(Chunk(Next), Data)) {
    return NoChunk;
  }
  return Next;
}

std::uint32_t TStore::Stored(const std::byte* Data) {
  const std::uint64_t Hash = HashOf(Data, HeadBytes);
  const auto Found = FByHash.find(Hash);
  if (Found != FByHash.end() && SameBody(Chunk(Found->second), Data)) {
    ++FRefs[Found->second];
    return Found->second;
  }
  std::uint32_t Id;
  if (!FFreeChunks.empty()) {
    Id = FFreeChunks.back();
    FFreeChunks.pop_back();
  } else {
    Id = static_cast<std::uint32_t>(FRefs.size());
    if (Id % ChunksPerSlab == 0) {
      FSlabs.push_back(static_cast<std::byte*>(MapUntouched(SlabBytes)));
    }
    FRefs.push_back(0);
    FHashes.push_back(0);
    FNext.push_back(NoChunk);
  }
  std::memcpy(Chunk(Id), Data, BlockBytes);
  FRefs[Id] = 1;
  FHashes[Id] = Hash;
  FNext[Id] = NoChunk;
  if (Found == FByHash.end()) {
    FByHash.emplace(Hash, Id);
  }
  return Id;
}

void TStore::Drop(std::uint32_t Id) {
  if (--FRefs[Id] > 0) {
    return;
  }
  if (const auto Found = FByHash.find(FHashes[Id]); Found != FByHash.end() && Found->second == Id) {
    FByHash.erase(Found);
  }
  FFreeChunks.push_back(Id);
}

void TStore::Write(std::uint64_t Block, const std::byte* Data) {
  const std::uint32_t Old = FChunkOf[Block];
  // Zeros are no content at all: a drive written with zeros holds no memory.
  const bool Zeros = std::memcmp(Data, ZeroBlock, BlockBytes) == 0;
  const std::uint32_t New = Zeros ? Zero : Intern(Data) + 1;
  if (!Zeros) {
    std::memcpy(FHeads + Block * HeadBytes, Data, HeadBytes);
  }
  FChunkOf[Block] = New;
  if (Old != Zero) {
    Drop(Old - 1);
  }
}

void TStore::Patch(std::uint64_t Block, std::size_t Offset, const std::byte* Data,
                   std::size_t Length, bool Fresh) {
  alignas(64) std::byte Whole[BlockBytes];
  (Fresh ? TBlockBytes{} : Read(Block)).CopyTo(Whole);
  std::memcpy(Whole + Offset, Data, Length);
  Write(Block, Whole);
}

void TStore::Clear(std::uint64_t Block) {
  const std::uint32_t Old = FChunkOf[Block];
  FChunkOf[Block] = Zero;
  if (Old != Zero) {
    Drop(Old - 1);
  }
}

}  // namespace SimDrive
