/*
 * Tablebase entries are read through 8192-byte blocks held in cache entries. Each loaded entry
 * sits on one global recency list, guarded by lruLock, and on one hash chain of its table side's
 * buckets, guarded by that bucket's spin lock. ReadTableEntry turns an index into a block and
 * offset, and CacheReadByte either finds the block in its chain or takes a free or least recently
 * used entry, fills it through LoadBlock and links it in. An entry being loaded is on no list, so
 * only one thread touches it. Wherever both locks are held, the bucket lock comes first and
 * lruLock second.
 */
#include "tablebases/block_cache.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>

#include "platform/fatal_error.h"
#include "platform/file.h"
#include "platform/spin_lock.h"
#include "tablebases/checked_alloc.h"
#include "tablebases/compressed_extent.h"
#include "tablebases/descriptors.h"

namespace {

constexpr int KPPKP_ID = 36;
constexpr u32 BLOCKS_PER_EXTENT = static_cast<u32>(EXTENT_BYTES / CACHE_BLOCK_BYTES);   // 2^18

// kppkp with the pawn side's opponent to move: seven entries that the table
// files hold wrongly; each is a loss in 1.
constexpr u64 kppkpSideOneLosses[] = {56802428, 56811076, 56849992, 56858640, 59592489, 67775659, 71071628};
constexpr i32 KPPKP_CORRECTED_VALUE = -32639;

// Zero means no cache memory, and readers then answer ENTRY_UNAVAILABLE without touching any
// entry.
std::atomic<u32> cacheEntryCount{0};
CacheEntry* cacheEntries = nullptr;
// The two ends of the recency list; freeEntries is a separate stack chained through lruNext. All
// three are changed only under lruLock.
CacheEntry* mruEntry = nullptr;
CacheEntry* lruEntry = nullptr;
CacheEntry* freeEntries = nullptr;
SpinLock lruLock;

// A buffer is lent by emptying its slot, so an empty slot means a buffer in use by some thread.
DecodeBuffer* decodePool[DECODE_POOL_SIZE] = {};
SpinLock decodePoolLock;

std::atomic<u64> blockLoads{0};

// The low five bits of the block pick the bucket: block 70 goes to bucket 70 & 31 = 6.
CacheBucket& BucketOf(int id, int fileSide, u32 block) {
  return tablebaseDescriptors[id].blockCache[fileSide][block & (CACHE_BUCKETS - 1)];
}

// Under lruLock.
void LinkAtMru(CacheEntry* entry) {
  entry->lruPrev = nullptr;
  entry->lruNext = mruEntry;
  if (mruEntry) mruEntry->lruPrev = entry;
  mruEntry = entry;
  if (!lruEntry) lruEntry = entry;
}

// Under lruLock.
void UnlinkLru(CacheEntry* entry) {
  if (entry->lruPrev) entry->lruPrev->lruNext = entry->lruNext;
  else mruEntry = entry->lruNext;
  if (entry->lruNext) entry->lruNext->lruPrev = entry->lruPrev;
  else lruEntry = entry->lruPrev;
  entry->lruNext = entry->lruPrev = nullptr;
}

// Under the bucket's lock.
void LinkAtHead(CacheBucket& bucket, CacheEntry* entry) {
  entry->bucketPrev = nullptr;
  entry->bucketNext = bucket.head;
  if (bucket.head) bucket.head->bucketPrev = entry;
  bucket.head = entry;
}

// Under the bucket's lock.
void UnlinkBucket(CacheBucket& bucket, CacheEntry* entry) {
  if (entry->bucketPrev) entry->bucketPrev->bucketNext = entry->bucketNext;
  else bucket.head = entry->bucketNext;
  if (entry->bucketNext) entry->bucketNext->bucketPrev = entry->bucketPrev;
  entry->bucketNext = entry->bucketPrev = nullptr;
}

// The byte is read as signed, so 0xFF gives -1; an offset at or past the stored length (a short
// last block) gives ENTRY_UNAVAILABLE.
i32 ByteAt(const CacheEntry* entry, u32 offset) {
  return offset < entry->length ? static_cast<i32>(static_cast<i8>(entry->data[offset])) : ENTRY_UNAVAILABLE;
}

// An entry that belongs to the calling thread alone: a free one, or the least
// recently used one taken out of its list and chain.
CacheEntry* TakeEntry() {
  lruLock.Lock();
  for (;;) {
    if (freeEntries) {
      CacheEntry* entry = freeEntries;
      freeEntries = entry->lruNext;
      entry->lruNext = nullptr;
      lruLock.Unlock();
      return entry;
    }
    CacheEntry* victim = lruEntry;
    if (!victim) {
      // Every entry is being loaded by another thread; one comes back soon.
      lruLock.Unlock();
      std::this_thread::yield();
      lruLock.Lock();
      continue;
    }
    // The victim's key is copied so that, after the relock, the check below can tell whether
    // another thread moved or reused it meanwhile.
    const i32 id = victim->id.load(std::memory_order_relaxed);
    const i32 side = victim->side.load(std::memory_order_relaxed);
    const u32 bucketNumber = victim->block.load(std::memory_order_relaxed) & (CACHE_BUCKETS - 1);
    lruLock.Unlock();
    // A bucket lock comes before lruLock, so the victim's bucket is locked
    // first and the victim checked again.
    CacheBucket& bucket = BucketOf(id, side, bucketNumber);
    SpinAcquire(bucket.lock);
    lruLock.Lock();
    // Between the unlock and the relock the victim may have been touched or taken; if it is no
    // longer the tail with the same key, the locked bucket may be the wrong one, so the search
    // starts over.
    if (lruEntry != victim || victim->id.load(std::memory_order_relaxed) != id ||
        victim->side.load(std::memory_order_relaxed) != side ||
        (victim->block.load(std::memory_order_relaxed) & (CACHE_BUCKETS - 1)) != bucketNumber) {
      SpinRelease(bucket.lock);
      continue;
    }
    // The entry leaves the recency list first, then its chain while the bucket lock still keeps
    // lookups out; after that no list holds it and the caller may rewrite its key.
    UnlinkLru(victim);
    lruLock.Unlock();
    UnlinkBucket(bucket, victim);
    SpinRelease(bucket.lock);
    return victim;
  }
}

DecodeBuffer* TakeDecodeBuffer() {
  for (;;) {
    decodePoolLock.Lock();
    for (DecodeBuffer*& slot : decodePool) {
      if (slot) {
        DecodeBuffer* buffer = slot;
        slot = nullptr;
        decodePoolLock.Unlock();
        return buffer;
      }
    }
    decodePoolLock.Unlock();
    std::this_thread::yield();   // only with more threads than buffers
  }
}

void ReturnDecodeBuffer(DecodeBuffer* buffer) {
  decodePoolLock.Lock();
  for (DecodeBuffer*& slot : decodePool) {
    if (!slot) {
      slot = buffer;
      break;
    }
  }
  decodePoolLock.Unlock();
}

// Up to one block of a plain file; length is what the file holds of it.
bool ReadPlainBlock(PlatformFile* file, u64 offset, u8* data, u32& length) {
  // A short read at the end of the file is kept along with its length; only a negative result
  // counts as a failure.
  const std::int64_t got = ReadFileAt(file, offset, data, CACHE_BLOCK_BYTES);
  length = got > 0 ? static_cast<u32>(got) : 0;
  return got >= 0;
}

// Fills the entry with the block from its file; false when it cannot be had.
bool LoadBlock(CacheEntry* entry, int id, int fileSide, u32 block) {
  TablebaseDescriptor& record = tablebaseDescriptors[id];
  int extent = 0;
  u32 blockInExtent = block;
  // Split tables number blocks across extents: block 300000 is block 37856 of extent 1.
  if (record.Is(TB_SPLIT_INTO_EXTENTS)) {
    extent = static_cast<int>(block / BLOCKS_PER_EXTENT);
    blockInExtent = block % BLOCKS_PER_EXTENT;
  }
  if (extent >= MAX_EXTENTS) return false;

  std::atomic<int>& fileLock = record.fileLock[fileSide];
  // The side's file lock covers opening the file and reading from it, since every thread uses the
  // same handle for this side and extent.
  SpinAcquire(fileLock);
  PlatformFile* file = record.file[fileSide][extent].load(std::memory_order_relaxed);
  if (!file) {
    // A null name means the extent has no file or was taken out of use by an earlier failed load.
    const char* name = record.fileName[fileSide][extent].load(std::memory_order_acquire);
    if (!name) {
      SpinRelease(fileLock);
      return false;
    }
    file = OpenFileForReading(name);
    if (!file) {
      // Perhaps out of descriptors: close every table file and try once more.
      SpinRelease(fileLock);
      // The file lock is dropped first because CloseAllTableFiles takes each side's file lock,
      // this one included.
      CloseAllTableFiles();
      SpinAcquire(fileLock);
      // Another thread may have opened the file while the lock was free.
      file = record.file[fileSide][extent].load(std::memory_order_relaxed);
      if (!file) file = OpenFileForReading(name);
      if (!file) {
        SpinRelease(fileLock);
        return false;
      }
    }
    record.file[fileSide][extent].store(file, std::memory_order_relaxed);
  }

  const CompressedExtent* compressed = record.blockIndex[fileSide][extent];
  // Without a block index the file is plain, and the block is read at blockInExtent * 8192.
  if (!compressed) {
    const bool read = ReadPlainBlock(file, u64{blockInExtent} * CACHE_BLOCK_BYTES, entry->data, entry->length);
    SpinRelease(fileLock);
    return read;
  }
  // Only the file read needs fileLock; decoding runs after its release, in a buffer borrowed from
  // the pool.
  DecodeBuffer* buffer = TakeDecodeBuffer();
  PrepareDecodeBuffer(*buffer, entry->data);
  u32 error = ReadCompressedBlock(*buffer, *compressed, file, blockInExtent);
  SpinRelease(fileLock);
  if (error == 0) error = DecodeBlock(*buffer, *compressed, buffer->expectedSize);
  entry->length = buffer->expectedSize;
  ReturnDecodeBuffer(buffer);
  return error == 0;
}

// Moves a signed byte onto the entry scale: 0 stays 0, 127 means unavailable, other values move
// away from zero by 32640, so 3 gives 32643 and -5 gives -32645; -128 and -127 have values of
// their own.
i32 MapByteEntry(i32 b) {
  if (b == 0) return 0;
  if (b == 127) return ENTRY_UNAVAILABLE;
  if (b == -128) return 32640;
  if (b == -127) return -32640;
  return b > 0 ? b + 32640 : b - 32640;
}

}  // namespace

bool InitBlockCache(void* memory, u64 bytes) {
  CloseAllTableFiles();
  cacheEntryCount.store(0, std::memory_order_relaxed);
  mruEntry = lruEntry = freeEntries = nullptr;
  cacheEntries = static_cast<CacheEntry*>(memory);
  // Null memory gives no entries, and the count is capped at the largest u32.
  u64 count = memory ? bytes / CACHE_ENTRY_BYTES : 0;
  if (count > 0xFFFFFFFFu) count = 0xFFFFFFFFu;
  cacheEntryCount.store(static_cast<u32>(count), std::memory_order_relaxed);
  ResetBlockCache();
  return true;
}

void DetachBlockCache() {
  CloseAllTableFiles();
  cacheEntryCount.store(0, std::memory_order_relaxed);
  cacheEntries = mruEntry = lruEntry = freeEntries = nullptr;
}

const void* BlockCacheMemory() { return cacheEntries; }

void ResetBlockCache() {
  const u32 count = cacheEntryCount.load(std::memory_order_relaxed);
  if (count == 0) return;
  CloseAllTableFiles();
  // Headers first, then the data areas in the same order.
  u8* dataAreas = reinterpret_cast<u8*>(cacheEntries) + u64{count} * sizeof(CacheEntry);
  CacheEntry* next = nullptr;
  // Walking downward and pushing each entry leaves the free list in address order, entry 0 at its
  // head.
  for (u32 i = count; i-- > 0;) {
    // Placement new starts the lifetimes of the atomics in raw memory.
    CacheEntry* entry = new (&cacheEntries[i]) CacheEntry{};
    entry->id.store(0, std::memory_order_relaxed);
    entry->side.store(0, std::memory_order_relaxed);
    entry->block.store(0, std::memory_order_relaxed);
    entry->data = dataAreas + u64{i} * CACHE_BLOCK_BYTES;
    entry->lruNext = next;
    next = entry;
  }
  freeEntries = next;
  mruEntry = lruEntry = nullptr;
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    for (int side = 0; side < 2; ++side) {
      CacheBucket* buckets = tablebaseDescriptors[id].blockCache[side];
      // Sides without a bucket array are skipped.
      if (!buckets) continue;
      for (int b = 0; b < CACHE_BUCKETS; ++b) {
        buckets[b].lock.store(0, std::memory_order_relaxed);
        buckets[b].head = nullptr;
      }
    }
  }
}

void CloseAllTableFiles() {
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    TablebaseDescriptor& record = tablebaseDescriptors[id];
    for (int side = 0; side < 2; ++side) {
      for (int extent = 0; extent < MAX_EXTENTS; ++extent) {
        // The unlocked load only skips empty slots; the handle is swapped out under the file lock
        // so that a LoadBlock holding that lock does not have it closed while reading.
        if (!record.file[side][extent].load(std::memory_order_relaxed)) continue;
        SpinAcquire(record.fileLock[side]);
        PlatformFile* file = record.file[side][extent].exchange(nullptr, std::memory_order_relaxed);
        CloseFile(file);
        SpinRelease(record.fileLock[side]);
      }
    }
  }
}

i32 CacheReadByte(int id, int fileSide, u32 block, u32 offset) {
  CacheBucket& bucket = BucketOf(id, fileSide, block);
  SpinAcquire(bucket.lock);
  // A hit moves the entry to the front of the recency list and to the head of its chain, with
  // lruLock taken inside the bucket lock.
  for (CacheEntry* entry = bucket.head; entry; entry = entry->bucketNext) {
    // A chain holds blocks of one table side only, so only the block number needs comparing.
    if (entry->block.load(std::memory_order_relaxed) != block) continue;
    lruLock.Lock();
    if (entry != mruEntry) {
      UnlinkLru(entry);
      LinkAtMru(entry);
    }
    lruLock.Unlock();
    if (entry != bucket.head) {
      UnlinkBucket(bucket, entry);
      LinkAtHead(bucket, entry);
    }
    // The byte is read before the bucket lock is released, since after that the entry may be
    // evicted and rewritten.
    const i32 value = ByteAt(entry, offset);
    SpinRelease(bucket.lock);
    return value;
  }
  SpinRelease(bucket.lock);

  // Without entries TakeEntry would wait forever, so a miss answers unavailable here.
  if (cacheEntryCount.load(std::memory_order_relaxed) == 0) return ENTRY_UNAVAILABLE;
  CacheEntry* entry = TakeEntry();
  entry->id.store(id, std::memory_order_relaxed);
  entry->side.store(fileSide, std::memory_order_relaxed);
  entry->block.store(block, std::memory_order_relaxed);
  if (!LoadBlock(entry, id, fileSide, block)) {
    // The extent is out of use until the next scan; its name text stays
    // allocated for a thread that loaded it a moment ago.
    TablebaseDescriptor& record = tablebaseDescriptors[id];
    const int extent = record.Is(TB_SPLIT_INTO_EXTENTS) ? static_cast<int>(block / BLOCKS_PER_EXTENT) : 0;
    lruLock.Lock();
    if (extent < MAX_EXTENTS) record.fileName[fileSide][extent].store(nullptr, std::memory_order_release);
    entry->lruNext = freeEntries;
    freeEntries = entry;
    lruLock.Unlock();
    return ENTRY_UNAVAILABLE;
  }
  blockLoads.fetch_add(1, std::memory_order_relaxed);
  // The bucket lock is taken before lruLock, the order TakeEntry relies on, and the byte is read
  // before the bucket lock is released.
  SpinAcquire(bucket.lock);
  lruLock.Lock();
  LinkAtMru(entry);
  LinkAtHead(bucket, entry);
  const i32 value = ByteAt(entry, offset);
  SpinRelease(bucket.lock);
  lruLock.Unlock();
  return value;
}

i32 ReadTableEntry(int id, int side, u64 index) {
  if (id <= 0 || id >= TABLEBASE_COUNT || side < 0 || side > 1) return ENTRY_UNAVAILABLE;
  const TablebaseDescriptor& record = tablebaseDescriptors[id];
  const int fileSide = record.FileSide(side);
  if (cacheEntryCount.load(std::memory_order_relaxed) == 0 || !record.blockCache[fileSide]) return ENTRY_UNAVAILABLE;
  // Past the side's last entry (also an index function's refusal): nothing to read.
  if (index >= record.entryCount[side]) return ENTRY_UNAVAILABLE;

  if (record.Is(TB_WIDE_ENTRIES)) {
    // Wide entries take two bytes, low byte first, 4096 to a block: index 5000 is at block 1,
    // offset 1808.
    const u32 block = static_cast<u32>(index / (CACHE_BLOCK_BYTES / 2));
    const u32 offset = static_cast<u32>(index % (CACHE_BLOCK_BYTES / 2)) * 2;
    const i32 low = CacheReadByte(id, fileSide, block, offset);
    if (low == ENTRY_UNAVAILABLE) return ENTRY_UNAVAILABLE;
    const i32 high = CacheReadByte(id, fileSide, block, offset + 1);
    if (high == ENTRY_UNAVAILABLE) return ENTRY_UNAVAILABLE;
    // The mask undoes the sign of the low byte, while the high byte keeps its sign: bytes 0x10 and
    // 0xFF give 16 - 256 = -240.
    return (low & 255) + high * 256;
  }
  if (id == KPPKP_ID && fileSide == 1) {
    for (u64 wrong : kppkpSideOneLosses)
      if (index == wrong) return KPPKP_CORRECTED_VALUE;
  }
  // One byte per entry: index 20000 is at block 2, offset 3616.
  const i32 b = CacheReadByte(id, fileSide, static_cast<u32>(index / CACHE_BLOCK_BYTES),
                              static_cast<u32>(index % CACHE_BLOCK_BYTES));
  return b == ENTRY_UNAVAILABLE ? ENTRY_UNAVAILABLE : MapByteEntry(b);
}

CacheBucket* NewBucketArray() {
  // The memory comes raw from CheckedAlloc, so each bucket is built in place; DeleteBucketArray
  // frees it with std::free to match.
  auto* buckets = static_cast<CacheBucket*>(CheckedAlloc(sizeof(CacheBucket) * CACHE_BUCKETS));
  for (int b = 0; b < CACHE_BUCKETS; ++b) {
    new (&buckets[b]) CacheBucket{};
    buckets[b].lock.store(0, std::memory_order_relaxed);
    buckets[b].head = nullptr;
  }
  return buckets;
}

void DeleteBucketArray(CacheBucket* buckets) { std::free(buckets); }

void FillDecodePool() {
  for (DecodeBuffer*& slot : decodePool) {
    if (slot) continue;
    // Only empty slots are filled, so a later call replaces just the buffers that are missing.
    slot = new (std::nothrow) DecodeBuffer;
    if (!slot) FatalError("Reserva: error %d", static_cast<int>(CompressedError(861, ERROR_MEMORY)));
  }
}

void ReleaseDecodePool() {
  for (DecodeBuffer*& slot : decodePool) {
    delete slot;
    slot = nullptr;
  }
}

void ResetCacheLocks() {
  lruLock.Reset();
  decodePoolLock.Reset();
}

u32 CacheEntryCount() { return cacheEntryCount.load(std::memory_order_relaxed); }

u64 CacheBlockLoads() { return blockLoads.load(std::memory_order_relaxed); }
