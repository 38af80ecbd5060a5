#include "tablebases/compressed_extent.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "platform/file.h"
#include "tablebases/bit_reader.h"
#include "tablebases/checksum.h"
#include "tablebases/prefix_code.h"

const u8 compressedSignature[64] = {
    'C', 'o', 'm', 'p', 'r', 'e', 's', 's', 'e', 'd', ' ', 'b', 'y', ' ', 'D', 'A', 'T', 'A', 'C', 'O', 'M', 'P',
    ' ', 'v', ' ', '1', '.', '0', ' ', '(', 'c', ')', ' ', '1', '9', '9', '1', '-', '-', '1', '9', '9', '8', ' ',
    'A', 'n', 'd', 'r', 'e', 'w', ' ', 'K', 'a', 'd', 'a', 't', 'c', 'h', '\r', '\n', 0, 0, 0, 0};

namespace {

// Locations beyond the format's own list, for checks of values it trusts.
constexpr u32 LOCATION_HEADER_TOO_SMALL = 705;   // header cannot hold its block records and packed fields
constexpr u32 LOCATION_BLOCKS_PAST_END = 760;    // block sizes add up past the file or 4 GiB
constexpr u32 LOCATION_BAD_BLOCK_SIZE = 890;     // a block of no bytes or more than the input area
constexpr u32 LOCATION_BAD_MATCH = 930;          // match before the block's start or distance 0
constexpr u32 LOCATION_INPUT_OVERRUN = 931;      // the block's code runs past its compressed bytes
constexpr u32 LOCATION_BAD_SYMBOL = 932;

constexpr u64 HEADER_CHUNK = 32768;   // small enough to stay in the caches from read to checksum

u32 BigEndian32(const u8* p) {
  return (u32{p[0]} << 24) | (u32{p[1]} << 16) | (u32{p[2]} << 8) | u32{p[3]};
}

// The count-bit field (count <= 16) that starts at bit of data, stored most
// significant bit first; bytes past size read as 0. One load per field,
// where a bit reader takes several steps.
u32 FieldAt(const u8* data, u64 size, u64 bit, int count) {
  if (count == 0) return 0;
  const u64 byte = bit >> 3;
  u64 word = 0;
  if (byte + 8 <= size) {
    std::memcpy(&word, data + byte, 8);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  } else {
    for (u64 i = 0; i < 8; ++i) word = (word << 8) | (byte + i < size ? data[byte + i] : 0);
  }
  return static_cast<u32>((word << (bit & 7)) >> (64 - count));
}

// The count-bit field at bit of data, with 8 readable bytes from its first.
u32 PaddedFieldAt(const u8* data, u64 bit, int count) {
  if (count == 0) return 0;
  u64 word;
  std::memcpy(&word, data + (bit >> 3), 8);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return static_cast<u32>((word << (bit & 7)) >> (64 - count));
}

// The sizes of sixteen blocks of 8 KB (13-bit fields from data, 26 bytes
// and 8 readable after them), with every shift a constant.
u64 SixteenSizesOf8K(const u8* data) {
  constexpr int BITS = 13;
  u64 sum = 0;
  for (int k = 0; k < 16; ++k) {
    const u32 field = PaddedFieldAt(data, static_cast<u64>(k * BITS), BITS);
    sum += field == 0 ? u64{1} << BITS : field;
  }
  return sum;
}

// True when all length bytes were read at offset.
bool ReadAt(PlatformFile* file, u8* destination, u64 length, u64 offset) {
  if (length > std::numeric_limits<std::size_t>::max()) return false;
  return ReadFileAt(file, offset, destination, static_cast<std::size_t>(length)) == static_cast<std::int64_t>(length);
}

}  // namespace

void PrepareDecodeBuffer(DecodeBuffer& buffer, u8* output) {
  buffer.output = output;
  buffer.expectedSize = 0;
  buffer.compressedSize = 0;
  buffer.block = 0xFFFFFFFFu;
  buffer.complete = false;
  buffer.tag = DecodeBuffer::TAG;
}

u32 CompressedExtent::StoredSize(u32 block) const {
  const u32 field = PaddedFieldAt(packedSizes.get(), u64{block} * static_cast<u64>(blockShift), blockShift);
  return field == 0 ? static_cast<u32>(blockSize) : field;
}

u32 CompressedExtent::BlockStart(u32 block) const {
  u32 start = groupStart[block / 16];
  for (u32 before = block & ~15u; before < block; ++before) start += StoredSize(before);
  return start;
}

u8* HeaderScratch::Room(u64 bytes) {
  if (bytes <= size_) return bytes_.get();
  bytes_.reset();
  size_ = 0;
  bytes_.reset(new (std::nothrow) u8[bytes]);
  if (bytes_) size_ = bytes;
  return bytes_.get();
}

void HeaderScratch::Release() {
  bytes_.reset();
  size_ = 0;
}

u32 OpenCompressedExtent(PlatformFile* file, std::unique_ptr<CompressedExtent>& result, HeaderScratch& scratch) {
  result.reset();
  u8 prefix[COMPRESSED_HEADER_PREFIX];
  if (!ReadAt(file, prefix, sizeof prefix, 0)) return CompressedError(695, ERROR_READ);
  if (std::memcmp(prefix, compressedSignature, 64) != 0) return CompressedError(697, ERROR_READ);
  const u32 headerSize = BigEndian32(prefix + 64);
  const int blockShift = prefix[70];
  const int distanceCount = prefix[71];
  const u32 blockCount = BigEndian32(prefix + 72);
  if (blockShift > 16 || headerSize < 84) return CompressedError(704, ERROR_DAMAGED);
  if (distanceCount != MATCH_DISTANCE_COUNT) return CompressedError(707, ERROR_DAMAGED);
  if (BigEndian32(prefix + 76) != COMPRESSED_FORMAT_CONSTANT) return CompressedError(712, ERROR_DAMAGED);

  // The header must hold the block records, the packed fields and the checksum.
  const u64 packedStart = COMPRESSED_HEADER_PREFIX + 8 * u64{blockCount};
  const u64 packedBytes = ((u64{blockCount} + 1 + MATCH_DISTANCE_COUNT) * static_cast<u64>(blockShift) + 7) / 8;
  if (blockCount == 0 || packedStart + packedBytes + 4 > headerSize)
    return CompressedError(LOCATION_HEADER_TOO_SMALL, ERROR_DAMAGED);

  FileIdentity info;
  if (!IdentifyFile(file, info) || info.size < headerSize) return CompressedError(719, ERROR_READ);
  const u64 fileSize = info.size;

  // The block records only enter the checksum: they pass through the scratch
  // a chunk at a time. The packed fields and code lengths after them are
  // read whole, to be parsed.
  const u64 tailSize = headerSize - packedStart;
  u8* const room = scratch.Room(tailSize > HEADER_CHUNK ? tailSize : HEADER_CHUNK);
  if (!room) return CompressedError(714, ERROR_MEMORY);
  u32 checksum = ContinueBlockChecksum(0, prefix, sizeof prefix);
  for (u64 at = COMPRESSED_HEADER_PREFIX; at < packedStart;) {
    const u64 length = packedStart - at < HEADER_CHUNK ? packedStart - at : HEADER_CHUNK;
    if (!ReadAt(file, room, length, at)) return CompressedError(719, ERROR_READ);
    checksum = ContinueBlockChecksum(checksum, room, length);
    at += length;
  }
  if (!ReadAt(file, room, tailSize, packedStart)) return CompressedError(719, ERROR_READ);
  const u8* const tail = room;   // header bytes from packedStart on
  if (ContinueBlockChecksum(checksum, tail, tailSize - 4) != BigEndian32(tail + tailSize - 4))
    return CompressedError(726, ERROR_DAMAGED);

  std::unique_ptr<CompressedExtent> extent(new (std::nothrow) CompressedExtent);
  if (!extent) return CompressedError(748, ERROR_MEMORY);
  const u64 sizeBytes = (u64{blockCount} * static_cast<u64>(blockShift) + 7) / 8;
  extent->groupStart.reset(static_cast<u32*>(AllocateIndexMemory((blockCount / 16 + 1) * sizeof(u32))));
  extent->packedSizes.reset(static_cast<u8*>(AllocateIndexMemory(sizeBytes + 8)));
  if (!extent->groupStart || !extent->packedSizes) return CompressedError(748, ERROR_MEMORY);

  // Block sizes (the last value is the expanded size of the last block) to
  // group offsets. Offsets only grow, and every block must lie within the
  // file; that is reported after the code checks, as the format orders them.
  const u32 blockSize = 1u << blockShift;
  const u8* packed = tail;
  const u64 packedRoom = tailSize;   // the fields and what follows them
  u8* const sizes = extent->packedSizes.get();
  std::memcpy(sizes, packed, sizeBytes);
  std::memset(sizes + sizeBytes, 0, 8);
  u32* const groupStart = extent->groupStart.get();
  u64 offset = headerSize;   // start of the next block
  u64 bit = 0;
  u32 i = 0;
  if (blockShift == 13) {   // the only block size in use: each group's sum unrolled
    for (; i + 16 <= blockCount; i += 16, bit += 16 * 13) {
      groupStart[i / 16] = static_cast<u32>(offset);
      offset += SixteenSizesOf8K(sizes + bit / 8);
    }
  }
  for (; i < blockCount; ++i, bit += static_cast<u64>(blockShift)) {
    if (i % 16 == 0) groupStart[i / 16] = static_cast<u32>(offset);
    const u32 size = PaddedFieldAt(sizes, bit, blockShift);
    offset += size == 0 ? blockSize : size;
  }
  if (blockCount % 16 == 0) groupStart[blockCount / 16] = static_cast<u32>(offset);
  const bool pastEnd = offset > fileSize || offset > 0xFFFFFFFFu;
  const u32 lastField = FieldAt(packed, packedRoom, bit, blockShift);
  const u32 lastSize = lastField == 0 ? blockSize : lastField;
  for (int j = 0; j < MATCH_DISTANCE_COUNT; ++j) {
    const u64 field = u64{blockCount} + 1 + static_cast<u64>(j);
    extent->distances[j] = static_cast<i32>(FieldAt(packed, packedRoom, field * static_cast<u64>(blockShift), blockShift));
  }

  BitReader lengthReader(tail + packedBytes, tailSize - 4 - packedBytes);
  u8 lengths[BLOCK_SYMBOL_COUNT];
  if (!ReadCodeLengths(lengthReader, lengths, BLOCK_SYMBOL_COUNT)) return CompressedError(798, ERROR_DAMAGED);
  if (!BuildPrefixTable(lengths, BLOCK_SYMBOL_COUNT,
                        PrefixTable{extent->decodeTable, BLOCK_CODE_TABLE_SIZE, BLOCK_CODE_FIRST_BITS}))
    return CompressedError(805, ERROR_DAMAGED);

  extent->blockShift = blockShift;
  extent->blockSize = static_cast<i32>(blockSize);
  extent->lastBlockSize = static_cast<i32>(lastSize);
  extent->blockCount = static_cast<i32>(blockCount);   // below 2^29: 8 header bytes per block within 4 GiB
  if (pastEnd) return CompressedError(LOCATION_BLOCKS_PAST_END, ERROR_DAMAGED);
  result = std::move(extent);
  return 0;
}

u32 ReadCompressedBlock(DecodeBuffer& buffer, const CompressedExtent& extent, PlatformFile* file, u32 block) {
  if (buffer.tag != DecodeBuffer::TAG) return CompressedError(878, ERROR_ARGUMENT);
  if (block >= static_cast<u32>(extent.blockCount)) return CompressedError(881, ERROR_ARGUMENT);
  buffer.block = block;
  buffer.expectedSize = extent.ExpandedSize(block);
  const u32 first = extent.BlockStart(block);
  const u32 end = extent.BlockStart(block + 1);
  if (end <= first || end - first > MAX_COMPRESSED_BLOCK) return CompressedError(LOCATION_BAD_BLOCK_SIZE, ERROR_DAMAGED);
  buffer.compressedSize = end - first;
  if (!ReadAt(file, buffer.input, buffer.compressedSize, first)) return CompressedError(894, ERROR_READ);
  buffer.complete = buffer.compressedSize == buffer.expectedSize;
  if (buffer.complete) std::memcpy(buffer.output, buffer.input, buffer.expectedSize);
  return 0;
}

u32 DecodeBlock(DecodeBuffer& buffer, const CompressedExtent& extent, u32 size) {
  if (buffer.tag != DecodeBuffer::TAG) return CompressedError(919, ERROR_ARGUMENT);
  if (buffer.complete) return 0;
  if (size > static_cast<u32>(extent.blockSize)) return CompressedError(LOCATION_BAD_BLOCK_SIZE, ERROR_DAMAGED);
  const PrefixTable code{const_cast<i16*>(extent.decodeTable), BLOCK_CODE_TABLE_SIZE, BLOCK_CODE_FIRST_BITS};
  BitReader reader(buffer.input, buffer.compressedSize);
  u8* const out = buffer.output;
  u32 position = 0;
  while (position < size) {
    int symbol = DecodePrefixSymbol(reader, code);
    if (symbol < 0) return CompressedError(LOCATION_BAD_SYMBOL, ERROR_DAMAGED);
    if (reader.Overrun()) return CompressedError(LOCATION_INPUT_OVERRUN, ERROR_DAMAGED);
    if (symbol < 256) {
      out[position++] = static_cast<u8>(symbol);
      continue;
    }
    const int distanceIndex = (symbol - 256) >> 5;
    const int lengthCode = (symbol - 256) & 31;
    u32 length;
    if (lengthCode <= 14) {
      length = static_cast<u32>(lengthCode) + 1;
    } else {
      const int extra = lengthCode - 14;
      length = (1u << extra) + reader.Take(extra) + 14;
      if (reader.Overrun()) return CompressedError(LOCATION_INPUT_OVERRUN, ERROR_DAMAGED);
    }
    const i32 distance = extent.distances[distanceIndex];
    if (distance < 1 || static_cast<u32>(distance) > position) return CompressedError(LOCATION_BAD_MATCH, ERROR_DAMAGED);
    // Byte after byte: a distance below the length repeats bytes. A match
    // longer than the rest of the block is cut at its end.
    const u32 count = length < size - position ? length : size - position;
    const u8* source = out + position - distance;
    if (static_cast<u32>(distance) >= count) std::memcpy(out + position, source, count);
    else for (u32 i = 0; i < count; ++i) out[position + i] = source[i];
    position += count;
  }
  return 0;
}
