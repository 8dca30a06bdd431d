#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Drive.Io.h"
#include "daemon/SimDrive.Store.h"

// The drive keeps each distinct 4 KiB content once: whatever it shares, every block must read
// back exactly what was last written to it.
namespace {

using namespace SimDrive;

std::vector<std::byte> Stamped(std::uint32_t Tag, std::uint64_t Index) {
  std::vector<std::byte> Block(BlockBytes);
  DriveIo::StampBlock(Block.data(), Tag, Index);
  return Block;
}

void ExpectHolds(const TStore& Store, std::uint64_t Block, const std::vector<std::byte>& Data) {
  const TBlockBytes Stored = Store.Read(Block);
  ASSERT_TRUE(Stored) << "block " << Block << " reads as zeros";
  std::vector<std::byte> Whole(BlockBytes);
  Stored.CopyTo(Whole.data());
  EXPECT_EQ(std::memcmp(Whole.data(), Data.data(), BlockBytes), 0) << "block " << Block;
}

TEST(SimDriveStore, ARepeatedStreamIsKeptOnceAndEveryBlockReadsBackItsOwnData) {
  TStore Store(64);
  // Eight blocks written four times over (Varnell's pattern): eight contents in memory.
  for (std::uint64_t Block = 0; Block < 32; ++Block) {
    Store.Write(Block, Stamped(1, Block % 8).data());
  }
  EXPECT_EQ(Store.DistinctBlocks(), 8u);
  // Overwriting blocks breaks the stream: what the stream predicted must not be taken blindly.
  Store.Write(9, Stamped(2, 0).data());
  Store.Write(10, Stamped(1, 2).data());
  Store.Write(11, Stamped(1, 7).data());
  for (std::uint64_t Block = 0; Block < 32; ++Block) {
    const auto Expected = Block == 9    ? Stamped(2, 0)
                          : Block == 11 ? Stamped(1, 7)
                                        : Stamped(1, Block % 8);
    ExpectHolds(Store, Block, Expected);
  }
  EXPECT_FALSE(Store.Read(40)) << "a block never written reads as zeros";
}

TEST(SimDriveStore, AFreedContentIsNeverRevivedByTheStream) {
  TStore Store(8);
  const auto A = Stamped(1, 0);
  const auto B = Stamped(1, 1);
  const auto C = Stamped(3, 3);
  Store.Write(0, A.data());
  Store.Write(1, B.data());
  Store.Clear(1);  // B's memory is free now, though the stream still says B follows A
  Store.Write(2, A.data());
  Store.Write(3, B.data());  // B again: reviving the freed memory...
  Store.Write(4, C.data());  // ...would let the next new content overwrite it
  ExpectHolds(Store, 0, A);
  ExpectHolds(Store, 3, B);
  ExpectHolds(Store, 4, C);
  EXPECT_EQ(Store.DistinctBlocks(), 3u);
}

TEST(SimDriveStore, PartsOfBlocksAndZerosKeepTheRestOfTheBlock) {
  TStore Store(4);
  const auto Full = Stamped(5, 0);
  Store.Write(0, Full.data());
  const std::byte Part[100] = {std::byte{0xAB}};
  // Into a block that holds data: the rest stays; into a fresh one: the rest is zeros.
  Store.Patch(0, 1000, Part, sizeof Part, false);
  Store.Patch(1, 1000, Part, sizeof Part, true);
  auto Expected = Full;
  std::memcpy(Expected.data() + 1000, Part, sizeof Part);
  ExpectHolds(Store, 0, Expected);
  std::vector<std::byte> Fresh(BlockBytes);
  std::memcpy(Fresh.data() + 1000, Part, sizeof Part);
  ExpectHolds(Store, 1, Fresh);
  // Zeros take no memory: the block simply reads as zeros again.
  const std::vector<std::byte> Zeros(BlockBytes);
  Store.Write(1, Zeros.data());
  EXPECT_FALSE(Store.Read(1));
  EXPECT_EQ(Store.DistinctBlocks(), 1u);
}

// Blocks that differ only in their first 32 bytes (Varnell's stamps of their places) share one
// content, and each still reads back its own head.
TEST(SimDriveStore, BlocksThatDifferInTheirHeadsOnlyShareTheRest) {
  TStore Store(16);
  const auto Body = Stamped(7, 0);
  std::vector<std::vector<std::byte>> Written;
  for (std::uint64_t Block = 0; Block < 16; ++Block) {
    auto Data = Body;
    std::memcpy(Data.data() + 16, &Block, sizeof Block);
    Store.Write(Block, Data.data());
    Written.push_back(Data);
  }
  EXPECT_EQ(Store.DistinctBlocks(), 1u);
  for (std::uint64_t Block = 0; Block < 16; ++Block) {
    ExpectHolds(Store, Block, Written[Block]);
  }
  // A part written over a head changes that block alone.
  const std::byte Part[8] = {std::byte{0x5A}};
  Store.Patch(3, 20, Part, sizeof Part, false);
  std::memcpy(Written[3].data() + 20, Part, sizeof Part);
  ExpectHolds(Store, 3, Written[3]);
  ExpectHolds(Store, 4, Written[4]);
}

}  // namespace
