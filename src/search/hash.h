// The transposition table: four-entry buckets of one cache line, shared by
// all search threads without locks (every word is one relaxed atomic).
#pragma once
#include <atomic>
#include <cstddef>

#include "board/position.h"
#include "platform/prefetch.h"
#include "platform/relaxed_atomic.h"
#include "search/score.h"
#include "search/search_globals.h"

// Move bits kept by the table: to, from and promotion.
constexpr MoveCode HASH_MOVE_MASK = 0x1FFFF;

// All zero is the empty slot: a fresh table is zeroed memory.
struct HashEntry {
  RelaxedAtomic<u64> key;
  RelaxedAtomic<u32> packed;      // move 0-16, bound 19-20, mate threat 21, age 22-29
  RelaxedAtomic<u32> scoreDepth;  // score in the low 16 bits, depth in the high 16 (both signed)
};

struct alignas(64) HashBucket {
  HashEntry entries[4];
};
static_assert(sizeof(HashBucket) == 64);

// What one entry holds, unpacked (for tests and tools).
struct HashRecord {
  u64 key;
  MoveCode move;
  u32 bound;
  bool mateThreat;
  u32 age;
  i32 score;
  i32 depth;
};

// Where the table's memory comes from: zeroed pages of the system (large
// ones where granted); tests give a smaller budget.
struct TableMemory {
  void* (*allocate)(std::size_t bytes);
  void (*free)(void* memory, std::size_t bytes);
};
extern const TableMemory SYSTEM_TABLE_MEMORY;

class cHash {
 public:
  virtual ~cHash();

  // On a key match: the stored move (17 bits) and mate-threat flag; a deep
  // enough bound narrows alpha/beta; an upper bound below beta forbids the
  // null move. On a miss move and mateThreat are 0.
  bool Probe(const cPosition& position, i32& alpha, i32& beta, i32 depth, MoveCode& move, bool& mateThreat,
             bool& nullAllowed) const;
  void Store(const cPosition& position, i32 score, i32 depth, MoveCode move, u32 bound, bool mateThreat);
  // Starts loading the key's bucket, so that the probe a little later finds
  // it in the cache.
  void Prefetch(u64 key) const {
    if (table) PrefetchLine(&BucketOf(key));
  }
  // Sizes the table; keeps it when the bucket count stays (and from then on
  // asks for huge pages). Allocates the new table before dropping the old
  // one. When the size cannot be had even once the old table is gone, the
  // largest table that fits by halves (none at worst) serves until another
  // size is asked for: false then.
  bool Resize(u32 megabytes);
  // Drops the table and takes later ones from source.
  void UseMemory(const TableMemory& source);
  void NewSearch();
  void Clear();
  void Release();
  // Estimated fill of the current search in per mille.
  u32 HashFull() const;

  u32 BucketCount() const { return bucketCount; }
  u8 Age() const { return age; }
  u32 StoreCount() const;
  // The entries of a key's bucket, unpacked.
  void ReadBucket(u64 key, HashRecord out[4]) const;

  static u32 BucketCountFor(u32 megabytes);

 private:
  HashBucket& BucketOf(u64 key) const { return table[static_cast<u32>(key) & (bucketCount - 1)]; }

  HashBucket* table = nullptr;   // zeroed pages, touched as buckets are used
  u32 bucketCount = 0;
  u32 askedCount = 0;   // the bucket count of the last size asked for
  bool hugePagesAsked = false;
  u8 age = 0;
  TableMemory memory = SYSTEM_TABLE_MEMORY;
  // New entries stored in this search, counted per search thread in lines
  // of their own: one shared counter beside the table pointer stalled every
  // probe and store of all threads.
  struct alignas(64) StoreCounter {
    std::atomic<u32> count{0};
  };
  StoreCounter storeCounts[MAX_THREADS];
  void ResetStoreCount();
};

extern cHash theHash;
