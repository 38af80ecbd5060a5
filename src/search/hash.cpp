/*
 * Implements the lockless transposition table, in which a key's low bits pick one four-entry
 * bucket. Probe uses the first key match; Store overwrites a match or else replaces by age, then
 * depth, and counts new slots per thread for HashFull. NewSearch bumps the age. Without a table,
 * probes miss and stores are dropped.
 */
#include "search/hash.h"

#include <cmath>

#include "platform/zeroed_memory.h"

namespace {

constexpr int AGE_SHIFT = 22;
constexpr int BOUND_SHIFT = 19;
constexpr u32 MATE_THREAT_BIT = 1u << 21;

// Clamps to the i16 range, so an oversized score or depth is stored at its limit rather than
// wrapping to the opposite sign.
i16 Saturate16(i32 value) {
  if (value > 32767) return 32767;
  if (value < -32768) return -32768;
  return static_cast<i16>(value);
}

// Example: score -5 and depth 3 pack to 0x0003FFFB; the unpackers cast each half back through i16,
// recovering -5 and 3.
u32 PackScoreDepth(i32 score, i32 depth) {
  return static_cast<u16>(Saturate16(score)) | (static_cast<u32>(static_cast<u16>(Saturate16(depth))) << 16);
}
i32 UnpackScore(u32 word) { return static_cast<i16>(static_cast<u16>(word & 0xFFFF)); }
i32 UnpackDepth(u32 word) { return static_cast<i16>(static_cast<u16>(word >> 16)); }
u32 UnpackAge(u32 packed) { return (packed >> AGE_SHIFT) & 0xFF; }

}  // namespace

const TableMemory SYSTEM_TABLE_MEMORY{AllocateZeroedLargePages, FreeZeroed};

cHash::~cHash() { Release(); }

// The count is a power of two because BucketOf masks the key with bucketCount - 1: it is the
// largest from 1024 up that fits, so 1 MB gives 16384 buckets of 64 bytes, while under 64 KB (0 MB
// included) gives 512.
u32 cHash::BucketCountFor(u32 megabytes) {
  u64 bytes = static_cast<u64>(megabytes) << 20;
  if (bytes < 65536) return 512;
  u64 buckets = 1024;
  while (buckets * 2 * sizeof(HashBucket) <= bytes) buckets *= 2;
  return static_cast<u32>(buckets);
}

bool cHash::Probe(const cPosition& position, i32& alpha, i32& beta, i32 depth, MoveCode& move, bool& mateThreat,
                  bool& nullAllowed) const {
  move = 0;
  mateThreat = false;
  if (!table) return false;
  HashBucket& bucket = BucketOf(position.key);
  for (HashEntry& entry : bucket.entries) {
    if (entry.key.load(std::memory_order_relaxed) != position.key) continue;
    u32 packed = entry.packed.load(std::memory_order_relaxed);
    u32 data = entry.scoreDepth.load(std::memory_order_relaxed);
    i32 score = UnpackScore(data);
    u32 bound = (packed >> BOUND_SHIFT) & 3;
    // Any upper bound below beta forbids the null move whatever its depth, but the window narrows
    // only from an entry at least as deep as asked; the move and flag are returned even from a
    // shallow entry.
    if ((bound & BOUND_UPPER) && score < beta) nullAllowed = false;
    if (UnpackDepth(data) >= depth) {
      if ((bound & BOUND_LOWER) && score > alpha) alpha = score;
      if ((bound & BOUND_UPPER) && score < beta) beta = score;
    }
    move = packed & HASH_MOVE_MASK;
    mateThreat = (packed & MATE_THREAT_BIT) != 0;
    return true;
  }
  return false;
}

void cHash::Store(const cPosition& position, i32 score, i32 depth, MoveCode move, u32 bound, bool mateThreat) {
  if (!table) return;
  // MOVE_NONE becomes 0, the table's no-move, before masking to the 17 kept bits.
  if (move == MOVE_NONE) move = 0;
  move &= HASH_MOVE_MASK;
  u32 flags = (static_cast<u32>(age) << AGE_SHIFT) | ((bound & 3) << BOUND_SHIFT) | (mateThreat ? MATE_THREAT_BIT : 0);
  u32 data = PackScoreDepth(score, depth);
  HashBucket& bucket = BucketOf(position.key);

  for (HashEntry& entry : bucket.entries) {
    if (entry.key.load(std::memory_order_relaxed) != position.key) continue;
    // A key match always overwrites, whatever the depths, but keeps the old move when the new
    // store has none.
    if (move == 0) move = entry.packed.load(std::memory_order_relaxed) & HASH_MOVE_MASK;
    entry.packed.store(flags | move, std::memory_order_relaxed);
    entry.scoreDepth.store(data, std::memory_order_relaxed);
    return;
  }

  // Entries of earlier searches go first, then the shallowest; ties keep the earlier slot.
  HashEntry* candidate = &bucket.entries[0];
  for (int i = 1; i < 4; ++i) {
    HashEntry& entry = bucket.entries[i];
    bool candidateCurrent = UnpackAge(candidate->packed.load(std::memory_order_relaxed)) == age;
    bool entryCurrent = UnpackAge(entry.packed.load(std::memory_order_relaxed)) == age;
    if (candidateCurrent && !entryCurrent) {
      candidate = &entry;
    } else if (candidateCurrent == entryCurrent) {
      if (UnpackDepth(entry.scoreDepth.load(std::memory_order_relaxed)) <
          UnpackDepth(candidate->scoreDepth.load(std::memory_order_relaxed)))
        candidate = &entry;
    }
  }
  candidate->key.store(position.key, std::memory_order_relaxed);
  candidate->packed.store(flags | move, std::memory_order_relaxed);
  candidate->scoreDepth.store(data, std::memory_order_relaxed);
  // Only stores into a replaced slot are counted; updates of a matching key are not, so HashFull
  // reflects slots newly taken in this search.
  std::atomic<u32>& count = storeCounts[ownThreadIndex].count;
  count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

u32 cHash::StoreCount() const {
  u32 sum = 0;
  for (const StoreCounter& counter : storeCounts) sum += counter.count.load(std::memory_order_relaxed);
  return sum;
}

void cHash::ResetStoreCount() {
  for (StoreCounter& counter : storeCounts) counter.count.store(0, std::memory_order_relaxed);
}

bool cHash::Resize(u32 megabytes) {
  ResetStoreCount();
  const u32 count = BucketCountFor(megabytes);
  // Example: a request that was halved to fit keeps the halved table when the same size is asked
  // for again, and returns false once more.
  if (table && (count == bucketCount || count == askedCount)) {
    // Kept from an earlier search: its pages are worth making huge now.
    if (!hugePagesAsked) PreferHugePages(table, std::size_t{bucketCount} * sizeof(HashBucket));
    hugePagesAsked = true;
    return count == bucketCount;
  }
  // Zeroed by the system: every entry starts as the empty slot, and a page
  // costs nothing until the search first stores into it.
  void* fresh = memory.allocate(std::size_t{count} * sizeof(HashBucket));
  u32 freshCount = count;
  // A 32-bit address space may hold a large table only without the old
  // one, or not at all: then the same size alone, then the largest that
  // fits, by halves.
  Release();
  if (!fresh) fresh = memory.allocate(std::size_t{count} * sizeof(HashBucket));
  while (!fresh && freshCount > BucketCountFor(0)) {
    freshCount /= 2;
    fresh = memory.allocate(std::size_t{freshCount} * sizeof(HashBucket));
  }
  if (!fresh) freshCount = 0;   // searches then run without a table
  table = static_cast<HashBucket*>(fresh);
  bucketCount = freshCount;
  // This records the request rather than what was granted, so asking again for a size that failed
  // does not retry the allocation.
  askedCount = count;
  hugePagesAsked = false;
  ResetStoreCount();
  return freshCount == count;
}

// Release drops the table now; the next Resize then always allocates from the new source, since
// its keep test needs a table.
void cHash::UseMemory(const TableMemory& source) {
  Release();
  memory = source;
}

void cHash::NewSearch() {
  // The age wraps from 255 back to 0, matching the eight bits of the age field.
  age = static_cast<u8>(age + 1);
  ResetStoreCount();
}

void cHash::Clear() {
  ResetStoreCount();
  ClearZeroed(table, std::size_t{bucketCount} * sizeof(HashBucket));
}

void cHash::Release() {
  memory.free(table, std::size_t{bucketCount} * sizeof(HashBucket));
  table = nullptr;
  bucketCount = 0;
}

u32 cHash::HashFull() const {
  if (bucketCount == 0) return 0;
  double slots = 4.0 * bucketCount;
  double stores = StoreCount();
  // This is the expected share of 4 * bucketCount slots hit at least once by that many random
  // stores, 1 - (1 - 1/slots)^stores; for example, 4096 stores into 4096 slots give about 632.
  double filled = 1.0 - std::exp(stores * std::log1p(-1.0 / slots));
  return static_cast<u32>(1000.0 * filled);
}

void cHash::ReadBucket(u64 key, HashRecord out[4]) const {
  for (int i = 0; i < 4; ++i) out[i] = HashRecord{};
  if (!table) return;
  const HashBucket& bucket = BucketOf(key);
  for (int i = 0; i < 4; ++i) {
    const HashEntry& entry = bucket.entries[i];
    u32 packed = entry.packed.load(std::memory_order_relaxed);
    u32 data = entry.scoreDepth.load(std::memory_order_relaxed);
    out[i] = HashRecord{entry.key.load(std::memory_order_relaxed), packed & HASH_MOVE_MASK, (packed >> BOUND_SHIFT) & 3,
                        (packed & MATE_THREAT_BIT) != 0, UnpackAge(packed), UnpackScore(data), UnpackDepth(data)};
  }
}
