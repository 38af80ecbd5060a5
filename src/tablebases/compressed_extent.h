// Compressed table extents: header check and block index at registration,
// reading and expanding single blocks for the block cache.
#pragma once
#include <cstddef>
#include <memory>
#include <new>

#include "board/types.h"
#include "platform/file.h"
#include "tablebases/index_memory.h"

constexpr int COMPRESSED_HEADER_PREFIX = 80;
constexpr int MATCH_DISTANCE_COUNT = 24;
constexpr int BLOCK_SYMBOL_COUNT = 1024;   // 256 literals, 24 distances x 32 length codes
constexpr int BLOCK_CODE_FIRST_BITS = 13;
constexpr int BLOCK_CODE_TABLE_SIZE = 8192 + 2048;
constexpr u32 COMPRESSED_FORMAT_CONSTANT = 0x004001F5u;
constexpr int MAX_COMPRESSED_BLOCK = 8192;   // the input area; 13-bit size fields never exceed it

// The format's fixed 64-byte title.
extern const u8 compressedSignature[64];

// Error codes: location * 256 + kind; 0 = success.
enum CompressedErrorKind : u32 {
  ERROR_READ = 2,
  ERROR_MEMORY = 5,
  ERROR_DAMAGED = 6,
  ERROR_ARGUMENT = 7,
};
constexpr u32 CompressedError(u32 location, u32 kind) { return location * 256 + kind; }
constexpr u32 CompressedErrorKindOf(u32 code) { return code & 255; }

struct CompressedExtent {
  i16 decodeTable[BLOCK_CODE_TABLE_SIZE];
  i32 distances[MATCH_DISTANCE_COUNT];
  i32 blockShift;
  i32 blockSize;
  i32 lastBlockSize;
  i32 blockCount;
  // Block offsets: start(i) = groupStart[i / 16] plus the stored sizes of
  // the blocks before i in its group, kept as the header packs them (fields
  // of blockShift bits, most significant bit first, 0 for a whole block):
  // less memory to fill at registration than offsets of their own.
  std::unique_ptr<u32[], IndexMemoryDeleter> groupStart;   // blockCount / 16 + 1
  std::unique_ptr<u8[], IndexMemoryDeleter> packedSizes;    // blockCount fields, then 8 zero bytes

  u32 StoredSize(u32 block) const;      // block < blockCount
  u32 BlockStart(u32 block) const;      // block <= blockCount
  static void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return AllocateIndexMemory(bytes); }
  static void operator delete(void* memory) noexcept { FreeIndexMemory(memory); }

  u32 ExpandedSize(u32 block) const {
    return block + 1 == static_cast<u32>(blockCount) ? static_cast<u32>(lastBlockSize) : static_cast<u32>(blockSize);
  }
};

// One thread's state for reading and expanding a block.
struct DecodeBuffer {
  static constexpr u32 TAG = 0x4E424C4Bu;
  u8* output = nullptr;       // the cache entry's data area
  u32 expectedSize = 0;
  u32 compressedSize = 0;
  u32 block = 0xFFFFFFFFu;
  u32 tag = 0;
  bool complete = false;      // a stored block, already copied to output
  u8 input[MAX_COMPRESSED_BLOCK + 8];
};

// Prepares the buffer to fill output (room for at least one whole block).
void PrepareDecodeBuffer(DecodeBuffer& buffer, u8* output);

// Room for reading headers, kept from file to file of a scan: a fresh buffer
// for every header costs a page fault per 4 KB at its first touch.
class HeaderScratch {
 public:
  // At least bytes of room (its contents undefined); null when it cannot be had.
  u8* Room(u64 bytes);
  void Release();

 private:
  std::unique_ptr<u8[]> bytes_;
  u64 size_ = 0;
};

// Reads and checks the header of the open file and builds
// the block index. On error nothing stays allocated (but in scratch).
u32 OpenCompressedExtent(PlatformFile* file, std::unique_ptr<CompressedExtent>& extent, HeaderScratch& scratch);

// Reads the compressed bytes of one block (a stored block goes straight to
// the output).
u32 ReadCompressedBlock(DecodeBuffer& buffer, const CompressedExtent& extent, PlatformFile* file, u32 block);

// Expands the block read last into the buffer's output (size bytes).
u32 DecodeBlock(DecodeBuffer& buffer, const CompressedExtent& extent, u32 size);
