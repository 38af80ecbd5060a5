// The block cache shared by all search threads: table entries are read in
// blocks of 8192 bytes, kept in one recently-used list for eviction and in 32
// hash chains per table side for lookup, each guarded by a spin lock.
#pragma once
#include <atomic>

#include "board/types.h"

constexpr int CACHE_BUCKETS = 32;
constexpr u32 CACHE_BLOCK_BYTES = 8192;
constexpr int DECODE_POOL_SIZE = 8;   // one per possible search thread

// Entry scale of ReadTableEntry: 0 draw, > 0 the side to move wins, < 0 it
// loses; this value means not available.
constexpr i32 ENTRY_UNAVAILABLE = 32767;

struct CacheEntry {
  // Written by the one thread that owns the entry while no list holds it;
  // the eviction reads them under the recently-used lock.
  std::atomic<i32> id;
  std::atomic<i32> side;      // the side whose file holds the block
  std::atomic<u32> block;
  u32 length;                 // bytes of the block that the file holds
  CacheEntry* lruNext;        // towards the least recently used end; next free entry
  CacheEntry* lruPrev;        // towards the most recently used end
  CacheEntry* bucketNext;
  CacheEntry* bucketPrev;
  u8* data;
};

struct CacheBucket {
  std::atomic<int> lock;
  CacheEntry* head;
};

// Bytes of cache memory one entry takes, header and data area together.
constexpr u64 CACHE_ENTRY_BYTES = sizeof(CacheEntry) + CACHE_BLOCK_BYTES;

// Lays the cache out in memory (which stays the caller's). Command thread only.
bool InitBlockCache(void* memory, u64 bytes);
// Empties the cache: every entry free, every bucket of every registered side empty.
void ResetBlockCache();
// Forgets the cache memory and every cached block, and closes all table files.
void DetachBlockCache();
// The memory the cache is laid out in; null when detached.
const void* BlockCacheMemory();
// Closes every open table file.
void CloseAllTableFiles();

// One entry of side `side` of table id on the entry scale above.
i32 ReadTableEntry(int id, int side, u64 index);
// One byte of a block of the file side (-128..127), or ENTRY_UNAVAILABLE.
i32 CacheReadByte(int id, int fileSide, u32 block, u32 offset);

// A side's 32 buckets, all empty (ends the program when memory runs out).
CacheBucket* NewBucketArray();
void DeleteBucketArray(CacheBucket* buckets);

// The decode buffers for compressed files.
void FillDecodePool();
void ReleaseDecodePool();
// Sets the cache's own locks to free (between searches).
void ResetCacheLocks();

u32 CacheEntryCount();
// Blocks loaded from files since start-up (hits do not count).
u64 CacheBlockLoads();
