// Header checksum, prefix-code tables and the compact code-length form.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "tablebases/support/compressed_writer.h"
#include "tablebases/bit_reader.h"
#include "tablebases/checksum.h"
#include "tablebases/compressed_extent.h"
#include "tablebases/prefix_code.h"

namespace {

// Standard CRC-32 (ISO-HDLC), bit by bit, without a table.
u32 StandardCrc32(const std::vector<u8>& data) {
  u32 crc = 0xFFFFFFFFu;
  for (u8 byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

// The header checksum itself, bit by bit: the register starts at 0, every
// byte enters complemented, nothing is complemented at the end.
u32 HeaderChecksumBitByBit(const u8* data, std::size_t length) {
  u32 crc = 0;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= static_cast<u8>(~data[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc;
}

// Every length up to a few words, from every alignment, and a header-sized run.
TEST(DecoderChecksum, EqualsTheBitByBitChecksum) {
  std::mt19937 random(11);
  std::vector<u8> data(70000);
  for (u8& b : data) b = static_cast<u8>(random());
  for (std::size_t start = 0; start < 8; ++start)
    for (std::size_t length = 0; length <= 40; ++length)
      ASSERT_EQ(BlockChecksum(data.data() + start, length), HeaderChecksumBitByBit(data.data() + start, length))
          << start << " " << length;
  EXPECT_EQ(BlockChecksum(data.data() + 3, 65533), HeaderChecksumBitByBit(data.data() + 3, 65533));
}

// Lengths around the 16-, 64- and 256-byte steps of the folding paths, from
// every alignment, and a checksum continued from any split point.
TEST(DecoderChecksum, WideStepsAndContinuedChecksums) {
  std::mt19937 random(12);
  std::vector<u8> data(70000);
  for (u8& b : data) b = static_cast<u8>(random());
  for (std::size_t length : {0u, 1u, 7u, 8u, 15u, 16u, 17u, 63u, 64u, 65u, 79u, 80u, 127u, 128u, 129u, 191u, 192u, 255u,
                             256u, 257u, 271u, 319u, 320u, 511u, 512u, 513u, 767u, 1000u, 4109u, 65543u})
    for (std::size_t start = 0; start < 16; ++start)
      ASSERT_EQ(BlockChecksum(data.data() + start, length), HeaderChecksumBitByBit(data.data() + start, length))
          << start << " " << length;
  for (u8 fill : {u8{0}, u8{0xFF}}) {
    const std::vector<u8> same(300, fill);
    EXPECT_EQ(BlockChecksum(same.data(), same.size()), HeaderChecksumBitByBit(same.data(), same.size()));
  }
  const std::size_t whole = 5000;
  const u32 expected = HeaderChecksumBitByBit(data.data() + 1, whole);
  for (std::size_t split : {0u, 1u, 15u, 64u, 100u, 2048u, 4744u, 4936u, 4999u, 5000u}) {
    const u32 first = BlockChecksum(data.data() + 1, split);
    EXPECT_EQ(ContinueBlockChecksum(first, data.data() + 1 + split, whole - split), expected) << split;
  }
}

TEST(DecoderChecksum, KnownValues) {
  const u8 abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(BlockChecksum(abc, 3), 0xCADBBEC2u);
  EXPECT_EQ(BlockChecksum(abc, 0), 0u);
}

// Both are CRC-32 over the same bytes apart from complement and start value,
// which are affine: their XOR depends on the length alone.
TEST(DecoderChecksum, DiffersFromStandardCrcByAConstantPerLength) {
  std::mt19937 random(7);
  for (std::size_t length : {1u, 2u, 5u, 64u, 1000u, 4099u}) {
    const std::vector<u8> zeros(length, 0);
    const u32 expected = BlockChecksum(zeros.data(), length) ^ StandardCrc32(zeros);
    for (int trial = 0; trial < 5; ++trial) {
      std::vector<u8> data(length);
      for (u8& b : data) b = static_cast<u8>(random());
      EXPECT_EQ(BlockChecksum(data.data(), length) ^ StandardCrc32(data), expected) << length;
    }
  }
}

struct Table {
  std::vector<i16> entries;
  PrefixTable table;
  Table(int firstBits, int nodes) : entries((1 << firstBits) + nodes) {
    table = PrefixTable{entries.data(), static_cast<int>(entries.size()), firstBits};
  }
};

TEST(DecoderPrefixCode, RejectsLengthSetsThatAreNoCompleteCode) {
  const std::vector<std::vector<u8>> bad = {
      {1, 1, 1},        // over-subscribed
      {1, 2},           // incomplete
      {2},              // a lone symbol must have length 1
      {32, 1, 1},       // above 31
      {2, 2, 2, 3},     // incomplete
  };
  for (const auto& lengths : bad) {
    Table t(8, 128);
    EXPECT_FALSE(BuildPrefixTable(lengths.data(), static_cast<int>(lengths.size()), t.table));
  }
}

TEST(DecoderPrefixCode, LoneAndEmptyCodesTakeNoBits) {
  const u8 lone[4] = {0, 0, 1, 0};
  Table t(8, 128);
  ASSERT_TRUE(BuildPrefixTable(lone, 4, t.table));
  const u8 bytes[2] = {0xFF, 0xFF};
  BitReader reader(bytes, 2);
  EXPECT_EQ(DecodePrefixSymbol(reader, t.table), 2);
  EXPECT_EQ(DecodePrefixSymbol(reader, t.table), 2);
  EXPECT_EQ(reader.BitPosition(), 0u);
  const u8 none[4] = {};
  ASSERT_TRUE(BuildPrefixTable(none, 4, t.table));
  EXPECT_EQ(DecodePrefixSymbol(reader, t.table), 0);
  EXPECT_EQ(reader.BitPosition(), 0u);
}

// RFC 1951's example: lengths (3,3,3,3,3,2,4,4) give F=00, A=010 ... H=1111.
TEST(DecoderPrefixCode, CanonicalCodesOfTheRfcExample) {
  const u8 lengths[8] = {3, 3, 3, 3, 3, 2, 4, 4};
  Table t(13, 2048);
  ASSERT_TRUE(BuildPrefixTable(lengths, 8, t.table));
  // F (00), A (010), H (1111), E (110), G (1110)
  tbtest::BitWriter out;
  for (auto [code, bits] : std::vector<std::pair<u32, int>>{{0, 2}, {2, 3}, {15, 4}, {6, 3}, {14, 4}}) out.Put(code, bits);
  BitReader reader(out.bytes().data(), out.bytes().size());
  for (int expected : {5, 0, 7, 4, 6}) EXPECT_EQ(DecodePrefixSymbol(reader, t.table), expected);
  EXPECT_FALSE(reader.Overrun());
}

// Codes longer than the first level go through node pairs: Fibonacci-like
// frequencies give lengths up to 28 over a 13-bit first level.
TEST(DecoderPrefixCode, RoundTripWithCodesLongerThanTheFirstLevel) {
  std::vector<u64> frequencies(1024, 0);
  u64 a = 1, b = 1;
  for (int s = 0; s < 28; ++s) {
    frequencies[s * 37] = a;
    u64 c = a + b;
    a = b;
    b = c;
  }
  for (int s = 500; s < 1024; s += 3) frequencies[s] = 5000;
  tbtest::PrefixCode code(frequencies);
  int longest = 0;
  for (u8 l : code.lengths) longest = std::max<int>(longest, l);
  ASSERT_GT(longest, 13);
  Table t(13, 2048);
  ASSERT_TRUE(BuildPrefixTable(code.lengths.data(), 1024, t.table));
  std::mt19937 random(3);
  std::vector<int> symbols;
  for (int s = 0; s < 1024; ++s)
    if (code.lengths[s]) symbols.push_back(s);
  std::vector<int> message;
  tbtest::BitWriter out;
  for (int i = 0; i < 5000; ++i) {
    int s = symbols[random() % symbols.size()];
    message.push_back(s);
    code.Write(out, s);
  }
  BitReader reader(out.bytes().data(), out.bytes().size());
  for (int s : message) ASSERT_EQ(DecodePrefixSymbol(reader, t.table), s);
  EXPECT_FALSE(reader.Overrun());
}

TEST(DecoderCodeLengths, RoundTripOfPlainAndTwoLevelForms) {
  std::mt19937 random(11);
  for (int count : {20, 128, 1024}) {
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<u8> lengths(count);
      for (int i = 0; i < count;) {
        const int run = 1 + static_cast<int>(random() % (trial % 2 ? 300 : 4));
        const u8 value = static_cast<u8>(random() % 3 == 0 ? 0 : random() % 32);
        for (int k = 0; k < run && i < count; ++k) lengths[i++] = value;
      }
      tbtest::BitWriter out;
      tbtest::WriteCodeLengths(out, lengths);
      std::vector<u8> read(count, 99);
      BitReader reader(out.bytes().data(), out.bytes().size());
      ASSERT_TRUE(ReadCodeLengths(reader, read.data(), count));
      EXPECT_EQ(read, lengths);
    }
  }
}

TEST(DecoderCodeLengths, AllZeroFlagAndRunsPastTheEnd) {
  tbtest::BitWriter zeroFlag;
  tbtest::WriteCodeLengths(zeroFlag, {}, true);
  std::vector<u8> read(1024, 9);
  BitReader reader(zeroFlag.bytes().data(), zeroFlag.bytes().size());
  ASSERT_TRUE(ReadCodeLengths(reader, read.data(), 1024));
  EXPECT_EQ(read, std::vector<u8>(1024, 0));

  // Plain form of 4 lengths: width 2, then a zero followed by a run of 5 more.
  tbtest::BitWriter overlong;
  overlong.Put(0, 1);
  overlong.Put(2, 5);
  overlong.Put(0, 2);
  overlong.Put(5, 4);
  BitReader runReader(overlong.bytes().data(), overlong.bytes().size());
  EXPECT_FALSE(ReadCodeLengths(runReader, read.data(), 4));

  // A stream that ends before all lengths are read.
  tbtest::BitWriter cut;
  cut.Put(0, 1);
  cut.Put(5, 5);
  cut.Put(3, 5);
  BitReader cutReader(cut.bytes().data(), cut.bytes().size());
  EXPECT_FALSE(ReadCodeLengths(cutReader, read.data(), 100));
}

}  // namespace

namespace {

TEST(DecoderSignature, IsTheFormatsTitle) {
  const char title[] = "Compressed by DATACOMP v 1.0 (c) 1991--1998 Andrew Kadatch\r\n";
  ASSERT_EQ(sizeof title - 1, 60u);
  EXPECT_EQ(std::memcmp(compressedSignature, title, 60), 0);
  for (int i = 60; i < 64; ++i) EXPECT_EQ(compressedSignature[i], 0) << i;
}

}  // namespace
