// Compressed extents written by the test writer, read back block by block.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tablebases/support/compressed_writer.h"
#include "tablebases/support/extent_reader.h"

namespace {

using tbtest::CompressedWriterOptions;
using tbtest::OpenedExtent;

std::vector<u8> TableLikeData(std::size_t size, u32 seed) {
  // Runs of equal values with a few distinct ones, like distance-to-mate entries.
  std::mt19937 random(seed);
  std::vector<u8> data;
  while (data.size() < size) {
    const u8 value = static_cast<u8>(random() % 5 == 0 ? random() : random() % 4);
    const std::size_t run = 1 + random() % (random() % 3 == 0 ? 400 : 6);
    for (std::size_t i = 0; i < run && data.size() < size; ++i) data.push_back(value);
  }
  return data;
}

std::vector<u8> RandomData(std::size_t size, u32 seed) {
  std::mt19937 random(seed);
  std::vector<u8> data(size);
  for (u8& b : data) b = static_cast<u8>(random());
  return data;
}

void ExpectRoundTrip(const std::vector<u8>& data, const CompressedWriterOptions& options = {}) {
  TempDir dir;
  const tbtest::CompressedFile file = tbtest::WriteCompressed(data, options);
  OpenedExtent opened;
  tbtest::OpenExtentBytes(dir, file.bytes, opened);
  ASSERT_EQ(opened.error, 0u);
  EXPECT_EQ(opened.extent->blockCount, static_cast<i32>(file.blockCount));
  EXPECT_EQ(opened.extent->blockSize, 8192);
  for (u32 b = 0; b <= file.blockCount; ++b) EXPECT_EQ(opened.extent->BlockStart(b), file.blockStart[b]) << b;
  std::vector<u8> out;
  ASSERT_EQ(tbtest::ExpandAll(opened, out), 0u);
  EXPECT_EQ(out, data);
}

TEST(DecoderRoundTrip, SizesAroundTheBlockSize) {
  for (std::size_t size : {1u, 2u, 100u, 8191u, 8192u, 8193u, 3 * 8192u + 17})
    ExpectRoundTrip(TableLikeData(size, static_cast<u32>(size)));
}

TEST(DecoderRoundTrip, CodedAndStoredBlocksMixed) {
  // Coded, stored (random), coded ... over 40 blocks: more than two groups of 16.
  std::vector<u8> data;
  for (int b = 0; b < 40; ++b) {
    auto part = b % 3 == 1 ? RandomData(8192, b) : TableLikeData(8192, b);
    data.insert(data.end(), part.begin(), part.end());
  }
  data.erase(data.end() - 1000, data.end());
  const auto file = tbtest::WriteCompressed(data);
  int stored = 0;
  for (bool s : file.stored) stored += s;
  EXPECT_GT(stored, 5);
  EXPECT_LT(stored, 30);
  ExpectRoundTrip(data);
}

// Eight stored full blocks in the second half of a group: the block's offset
// counted back from the next group is 65536, one more than 16 bits hold.
TEST(DecoderRoundTrip, EightStoredBlocksInTheSecondHalfOfAGroup) {
  CompressedWriterOptions options;
  options.storeAll = true;
  const auto data = RandomData(16 * 8192 + 5, 1);
  ExpectRoundTrip(data, options);
  const auto file = tbtest::WriteCompressed(data, options);
  EXPECT_EQ(file.blockStart[16] - file.blockStart[8], 65536u);
}

TEST(DecoderRoundTrip, LiteralsOnlyAndAllZeroData) {
  CompressedWriterOptions literals;
  literals.useMatches = false;
  ExpectRoundTrip(TableLikeData(20000, 5), literals);
  ExpectRoundTrip(std::vector<u8>(3 * 8192, 0));   // one symbol, coded in no bits
}

// A match of distance 1 and length 8 after the byte x writes eight more x.
TEST(DecoderRoundTrip, ShortMatchRepeatsItsSource) {
  CompressedWriterOptions options;
  std::vector<std::vector<tbtest::Token>> tokens = {
      {{'a'}, {'x'}, tbtest::MatchToken(0, 8), {'b'}, tbtest::MatchToken(1, 3)}};
  const auto file = tbtest::AssembleCompressed(tokens, {{}}, 14, options);
  TempDir dir;
  OpenedExtent opened;
  tbtest::OpenExtentBytes(dir, file.bytes, opened);
  ASSERT_EQ(opened.error, 0u);
  std::vector<u8> out;
  ASSERT_EQ(tbtest::ExpandBlock(opened, 0, out), 0u);
  EXPECT_EQ(std::string(out.begin(), out.end()), "axxxxxxxxxbxbx");
}

// Length code 31 takes 17 extra bits: a match longer than any block, cut at
// the block's end.
TEST(DecoderRoundTrip, OverlongMatchIsCutAtTheBlockEnd) {
  CompressedWriterOptions options;
  tbtest::Token longest{256 + 31, 0, 17};
  std::vector<std::vector<tbtest::Token>> tokens = {{{'x'}, longest}, {{'y'}, longest}};
  const auto file = tbtest::AssembleCompressed(tokens, {{}, {}}, 700, options);
  TempDir dir;
  OpenedExtent opened;
  tbtest::OpenExtentBytes(dir, file.bytes, opened);
  ASSERT_EQ(opened.error, 0u);
  std::vector<u8> out;
  ASSERT_EQ(tbtest::ExpandBlock(opened, 0, out), 0u);
  EXPECT_EQ(out, std::vector<u8>(8192, 'x'));
  ASSERT_EQ(tbtest::ExpandBlock(opened, 1, out), 0u);
  EXPECT_EQ(out, std::vector<u8>(700, 'y'));
}

// A block of exactly its size in compressed bytes is stored: copied as it is.
TEST(DecoderRoundTrip, SingleStoredBlockIsCopied) {
  CompressedWriterOptions options;
  options.storeAll = true;
  ExpectRoundTrip(RandomData(8192, 9), options);
  ExpectRoundTrip(RandomData(333, 9), options);
}

}  // namespace
