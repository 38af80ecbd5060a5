// Damaged compressed extents: every header field, truncations, damaged
// blocks, and randomized damage. The reader must report an error or read
// wrong bytes, never touch memory outside its buffers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <vector>

#include "common/effort.h"
#include "tablebases/support/compressed_writer.h"
#include "tablebases/support/extent_reader.h"

namespace {

using tbtest::CompressedFile;
using tbtest::OpenedExtent;

constexpr int FUZZ_ROUNDS = UnlessSanitized(3000, 300);

std::vector<u8> SampleData() {
  std::vector<u8> data;
  std::mt19937 random(5);
  while (data.size() < 3 * 8192 + 100) {
    const u8 value = static_cast<u8>(random() % 7 == 0 ? random() : random() % 5);
    for (u32 run = 1 + random() % 40; run > 0; --run) data.push_back(value);
  }
  data.resize(3 * 8192 + 100);
  return data;
}

const CompressedFile& SampleFile() {
  static const CompressedFile file = tbtest::WriteCompressed(SampleData());
  return file;
}

u32 OpenError(const std::vector<u8>& bytes) {
  TempDir dir;
  OpenedExtent opened;
  tbtest::OpenExtentBytes(dir, bytes, opened);
  EXPECT_EQ(opened.error == 0, opened.extent != nullptr);
  return opened.error;
}

constexpr u32 Code(u32 location, u32 kind) { return location * 256 + kind; }

TEST(DecoderMalformed, EveryHeaderField) {
  const CompressedFile& base = SampleFile();
  ASSERT_EQ(OpenError(base.bytes), 0u);
  struct Case {
    const char* what;
    std::function<void(std::vector<u8>&)> change;
    bool fixChecksum;
    u32 expected;
  };
  const u32 size = static_cast<u32>(base.bytes.size());
  const std::vector<Case> cases = {
      {"signature", [](auto& b) { b[20] ^= 1; }, false, Code(697, 2)},
      {"signature's zero bytes", [](auto& b) { b[63] = 1; }, false, Code(697, 2)},
      {"header size below 84", [](auto& b) { tbtest::PutBigEndian32(b, 64, 83); }, false, Code(704, 6)},
      {"header size past the file", [size](auto& b) { tbtest::PutBigEndian32(b, 64, size + 1); }, false, Code(719, 2)},
      {"header size 4 GiB", [](auto& b) { tbtest::PutBigEndian32(b, 64, 0xFFFFFFF0u); }, false, Code(719, 2)},
      {"block shift 17", [](auto& b) { b[70] = 17; }, true, Code(704, 6)},
      {"23 distances", [](auto& b) { b[71] = 23; }, true, Code(707, 6)},
      {"format constant", [](auto& b) { b[79] ^= 4; }, true, Code(712, 6)},
      {"no blocks", [](auto& b) { tbtest::PutBigEndian32(b, 72, 0); }, true, Code(705, 6)},
      {"block count beyond the header", [](auto& b) { tbtest::PutBigEndian32(b, 72, 0x1000000); }, true, Code(705, 6)},
      {"checksum", [&](auto& b) { b[base.headerSize - 1] ^= 0x80; }, false, Code(726, 6)},
      {"packed size field", [&](auto& b) { b[base.packedStart] ^= 0x40; }, false, Code(726, 6)},
      {"first 80 bytes cut", [](auto& b) { b.resize(79); }, false, Code(695, 2)},
      {"header cut", [&](auto& b) { b.resize(base.headerSize - 1); }, false, Code(719, 2)},
      {"blocks cut", [](auto& b) { b.pop_back(); }, false, Code(760, 6)},
  };
  for (const Case& c : cases) {
    std::vector<u8> bytes = base.bytes;
    c.change(bytes);
    if (c.fixChecksum) tbtest::FixHeaderChecksum(bytes, base.headerSize);
    EXPECT_EQ(OpenError(bytes), c.expected) << c.what;
  }
}

// A block size field made larger: the blocks then add up past the file.
TEST(DecoderMalformed, BlockSizesThatPassTheEndOfTheFile) {
  const CompressedFile& base = SampleFile();
  std::vector<u8> bytes = base.bytes;
  bytes[base.packedStart] ^= 0x80;   // first size field's top bit (4096)
  tbtest::FixHeaderChecksum(bytes, base.headerSize);
  const u32 error = OpenError(bytes);
  EXPECT_TRUE(error == Code(760, 6) || error == 0u) << error;   // 0 only if the size shrank
}

// The header with another code-length section in place of its own.
std::vector<u8> WithLengthSection(const CompressedFile& base, const std::vector<u8>& section) {
  std::vector<u8> bytes(base.bytes.begin(), base.bytes.begin() + base.lengthsStart);
  bytes.insert(bytes.end(), section.begin(), section.end());
  bytes.resize(bytes.size() + 4);
  const u32 headerSize = static_cast<u32>(bytes.size());
  tbtest::PutBigEndian32(bytes, 64, headerSize);
  tbtest::FixHeaderChecksum(bytes, headerSize);
  bytes.insert(bytes.end(), base.bytes.begin() + base.headerSize, base.bytes.end());
  return bytes;
}

TEST(DecoderMalformed, CodeLengthSections) {
  const CompressedFile& base = SampleFile();
  // Lengths that are no complete code: three symbols of length 1.
  std::vector<u8> lengths(1024, 0);
  lengths[1] = lengths[2] = lengths[3] = 1;
  tbtest::BitWriter overSubscribed;
  tbtest::WriteCodeLengths(overSubscribed, lengths);
  EXPECT_EQ(OpenError(WithLengthSection(base, overSubscribed.bytes())), Code(805, 6));

  // A repeat longer than the lengths left: B's lone symbol 63 asks for 31
  // extra bits.
  tbtest::BitWriter longRun;
  longRun.Put(0, 1);
  longRun.Put(0, 1);
  std::vector<u8> codeLengths(128, 0);
  codeLengths[0] = codeLengths[63] = 1;   // A: symbols 0 and 63
  codeLengths[64 + 63] = 1;               // B: symbol 63 alone
  tbtest::WritePlainLengths(longRun, codeLengths);
  longRun.Put(1, 1);            // A: 63, a repeat of length 31
  longRun.Put(0x7FFFFFFF, 31);  // B takes no bits; its 31 extra bits
  EXPECT_EQ(OpenError(WithLengthSection(base, longRun.bytes())), Code(798, 6));

  // The section ends before its lengths do.
  tbtest::BitWriter cut;
  cut.Put(0, 1);
  cut.Put(0, 1);
  cut.Put(5, 5);
  EXPECT_EQ(OpenError(WithLengthSection(base, cut.bytes())), Code(798, 6));

  // All lengths 0 (the flag bit): a valid code that yields byte 0 and takes no bits.
  tbtest::BitWriter allZero;
  tbtest::WriteCodeLengths(allZero, {}, true);
  EXPECT_EQ(OpenError(WithLengthSection(base, allZero.bytes())), 0u);
}

u32 ExpandAllOf(const CompressedFile& file) {
  TempDir dir;
  OpenedExtent opened;
  tbtest::OpenExtentBytes(dir, file.bytes, opened);
  EXPECT_EQ(opened.error, 0u);
  if (opened.error) return opened.error;
  std::vector<u8> out;
  return tbtest::ExpandAll(opened, out);
}

TEST(DecoderMalformed, DamagedBlocks) {
  tbtest::CompressedWriterOptions options;
  // A match of distance 0.
  options.distances[0] = 0;
  EXPECT_EQ(ExpandAllOf(tbtest::AssembleCompressed({{{'a'}, tbtest::MatchToken(0, 3)}}, {{}}, 4, options)),
            Code(930, 6));
  // A match reaching before the block's start (distance 5 after one byte).
  tbtest::CompressedWriterOptions plain;
  EXPECT_EQ(ExpandAllOf(tbtest::AssembleCompressed({{{'a'}, tbtest::MatchToken(4, 3)}}, {{}}, 4, plain)),
            Code(930, 6));
  // The second block starts with a match into the first.
  EXPECT_EQ(ExpandAllOf(tbtest::AssembleCompressed({{{'a'}, tbtest::MatchToken(0, 8191)}, {tbtest::MatchToken(0, 2)}},
                                                   {{}, {}}, 2, plain)),
            Code(930, 6));
  // Three symbols' bits for a block of 100 bytes: the code runs out of input.
  EXPECT_EQ(ExpandAllOf(tbtest::AssembleCompressed({{{'a'}, {'b'}, {'c'}}}, {{}}, 100, plain)), Code(931, 6));
}

TEST(DecoderMalformed, RefusedBuffersAndBlocks) {
  TempDir dir;
  OpenedExtent opened;
  tbtest::OpenExtentBytes(dir, SampleFile().bytes, opened);
  ASSERT_EQ(opened.error, 0u);
  auto buffer = std::make_unique<DecodeBuffer>();
  std::vector<u8> area(8192);
  EXPECT_EQ(ReadCompressedBlock(*buffer, *opened.extent, opened.file, 0), Code(878, 7));
  EXPECT_EQ(DecodeBlock(*buffer, *opened.extent, 10), Code(919, 7));
  PrepareDecodeBuffer(*buffer, area.data());
  EXPECT_EQ(ReadCompressedBlock(*buffer, *opened.extent, opened.file, 4), Code(881, 7));
  // The file shortened after it was opened: the last block cannot be read in full.
  ASSERT_EQ(::truncate(dir.File("extent.emd").c_str(), SampleFile().blockStart[4] - 1), 0);
  EXPECT_EQ(ReadCompressedBlock(*buffer, *opened.extent, opened.file, 3), Code(894, 2));
  EXPECT_EQ(ReadCompressedBlock(*buffer, *opened.extent, opened.file, 0), 0u);
}

TEST(DecoderMalformed, RandomDamageNeverReadsOutsideBuffers) {
  const CompressedFile& base = SampleFile();
  std::mt19937 random(1234);
  TempDir dir;
  int opened = 0;
  for (int round = 0; round < FUZZ_ROUNDS; ++round) {
    std::vector<u8> bytes = base.bytes;
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < flips; ++i) {
      // Mostly inside the header, where each byte steers the reader.
      const std::size_t at = random() % 2 ? 64 + random() % (base.headerSize - 64) : random() % bytes.size();
      bytes[at] = static_cast<u8>(random() % 3 == 0 ? random() : bytes[at] ^ (1u << (random() % 8)));
    }
    if (random() % 8 == 0) bytes.resize(random() % bytes.size());
    if (bytes.size() >= base.headerSize && random() % 4 != 0) tbtest::FixHeaderChecksum(bytes, base.headerSize);
    OpenedExtent extent;
    tbtest::OpenExtentBytes(dir, bytes, extent);
    if (extent.error) continue;
    ++opened;
    ASSERT_GE(extent.extent->blockCount, 1);
    for (i32 b = 0; b < extent.extent->blockCount; ++b) {
      ASSERT_LE(extent.extent->BlockStart(b), extent.extent->BlockStart(b + 1));
      ASSERT_LE(extent.extent->BlockStart(b + 1), bytes.size());
      std::vector<u8> out;
      tbtest::ExpandBlock(extent, static_cast<u32>(b), out);
    }
  }
  EXPECT_GT(opened, FUZZ_ROUNDS / 10);
}

// Random input for a valid block code, of every size up to the input area.
TEST(DecoderMalformed, RandomBlockInputDecodesOrFailsCleanly) {
  TempDir dir;
  OpenedExtent opened;
  tbtest::OpenExtentBytes(dir, SampleFile().bytes, opened);
  ASSERT_EQ(opened.error, 0u);
  std::mt19937 random(99);
  auto buffer = std::make_unique<DecodeBuffer>();
  std::vector<u8> area(8192);
  for (int round = 0; round < FUZZ_ROUNDS; ++round) {
    PrepareDecodeBuffer(*buffer, area.data());
    buffer->compressedSize = 1 + random() % 8192;
    buffer->expectedSize = 1 + random() % 8192;
    for (u32 i = 0; i < buffer->compressedSize; ++i) buffer->input[i] = static_cast<u8>(random());
    DecodeBlock(*buffer, *opened.extent, buffer->expectedSize);
  }
}

}  // namespace
