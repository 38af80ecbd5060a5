// Headers read in pieces: block records longer than one read, damage in
// every piece, and one scratch shared by files of different sizes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/file.h"
#include "tablebases/support/compressed_writer.h"
#include "tablebases/support/temp_dir.h"

namespace {

// blocks blocks of varied coded sizes, each a literal and a match.
tbtest::CompressedFile ManyBlocks(u32 blocks) {
  std::vector<std::vector<tbtest::Token>> tokens(blocks);
  for (u32 b = 0; b < blocks; ++b) {
    tokens[b].push_back({static_cast<int>(b % 7), 0, 0});
    tokens[b].push_back(tbtest::MatchToken(0, 8191 - b % 5000));   // longer matches take more extra bits
    if (b % 3 == 0) tokens[b].push_back(tbtest::MatchToken(static_cast<int>(b % 24), b % 5000 + 1));
  }
  const std::vector<std::vector<u8>> raw(blocks);
  return tbtest::AssembleCompressed(tokens, raw, 8192, tbtest::CompressedWriterOptions{});
}

struct Opened {
  u32 error = 0;
  std::vector<u32> starts;   // BlockStart of every block and the end
};

Opened OpenWith(const TempDir& dir, const std::vector<u8>& bytes, HeaderScratch& scratch) {
  const std::string path = dir.File("extent.emd");
  EXPECT_TRUE(WriteFileBytes(path, bytes));
  PlatformFile* file = OpenFileForReading(path.c_str());
  std::unique_ptr<CompressedExtent> extent;
  Opened opened;
  opened.error = OpenCompressedExtent(file, extent, scratch);
  CloseFile(file);
  EXPECT_EQ(opened.error == 0, extent != nullptr);
  if (extent)
    for (i32 b = 0; b <= extent->blockCount; ++b) opened.starts.push_back(extent->BlockStart(static_cast<u32>(b)));
  return opened;
}

constexpr u32 DAMAGED_CHECKSUM = 726 * 256 + 6;

TEST(DecoderHeader, RecordsLongerThanOneReadAreCheckedThroughout) {
  TempDir dir;
  const tbtest::CompressedFile file = ManyBlocks(20000);   // 160000 bytes of block records
  HeaderScratch scratch;
  const Opened whole = OpenWith(dir, file.bytes, scratch);
  ASSERT_EQ(whole.error, 0u);
  EXPECT_EQ(whole.starts, file.blockStart);
  for (u32 at : {80u, 32767u, 32768u, 32848u, 65616u, 100000u, file.packedStart - 1, file.packedStart,
                 file.lengthsStart, file.headerSize - 5, file.headerSize - 1}) {
    std::vector<u8> bytes = file.bytes;
    bytes[at] ^= 0x10;
    EXPECT_EQ(OpenWith(dir, bytes, scratch).error, DAMAGED_CHECKSUM) << at;
  }
}

// Larger and smaller headers, damaged ones among them, through one scratch:
// each as with a scratch of its own.
TEST(DecoderHeader, OneScratchServesFilesOfEverySize) {
  TempDir dir;
  std::vector<std::vector<u8>> files;
  for (u32 blocks : {1u, 5000u, 3u, 30000u, 17u, 4096u, 4097u}) files.push_back(ManyBlocks(blocks).bytes);
  std::vector<u8> damaged = files[3];
  damaged[damaged.size() / 2] ^= 1;   // a block's bytes: still opens
  files.push_back(damaged);
  damaged = files[3];
  damaged[90000] ^= 1;
  files.push_back(damaged);
  files.push_back(files[1]);
  HeaderScratch shared;
  for (std::size_t i = 0; i < files.size(); ++i) {
    HeaderScratch own;
    const Opened alone = OpenWith(dir, files[i], own);
    const Opened together = OpenWith(dir, files[i], shared);
    EXPECT_EQ(together.error, alone.error) << i;
    EXPECT_EQ(together.starts, alone.starts) << i;
  }
  EXPECT_EQ(OpenWith(dir, files[8], shared).error, DAMAGED_CHECKSUM);
}

// Stored blocks of random sizes, most of them whole, for every block size
// the format allows (the engine reads only 8 KB blocks, but the index serves
// them all), with block counts that end groups anywhere.
TEST(DecoderHeader, OffsetsOfStoredBlocksOfEverySize) {
  TempDir dir;
  HeaderScratch scratch;
  std::mt19937 random(3);
  for (int shift : {1, 2, 9, 12, 13, 14, 15, 16})
    for (u32 blocks : {1u, 2u, 15u, 16u, 17u, 33u, 40u}) {
      const u32 whole = 1u << shift;
      std::vector<std::vector<u8>> raw(blocks);
      for (auto& block : raw) {
        block.resize(random() % 2 ? whole : 1 + random() % whole);
        for (u8& b : block) b = static_cast<u8>(random());
      }
      tbtest::CompressedWriterOptions options;
      options.blockShift = shift;
      const tbtest::CompressedFile file =
          tbtest::AssembleCompressed(std::vector<std::vector<tbtest::Token>>(blocks), raw,
                                     static_cast<u32>(raw.back().size()), options);
      const Opened opened = OpenWith(dir, file.bytes, scratch);
      ASSERT_EQ(opened.error, 0u) << shift << " " << blocks;
      EXPECT_EQ(opened.starts, file.blockStart) << shift << " " << blocks;
    }
}

}  // namespace
