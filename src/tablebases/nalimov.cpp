#include "tablebases/nalimov.h"

#include <cstdlib>

#include "tablebases/block_cache.h"
#include "tablebases/material_tree.h"
#include "tablebases/registration.h"

namespace {

// A table entry's place before its index is computed.
struct ProbeSetup {
  int id;
  int side;
  u32 invert;
  SquareList lists[2];   // White's, Black's
};

bool SetUpProbe(const cPosition& position, bool fromTree, ProbeSetup& setup) {
  int counts[MATERIAL_COUNTS];
  for (Colour colour = WHITE; colour <= BLACK; ++colour)
    for (PieceType type = PAWN; type <= QUEEN; ++type)
      counts[colour * 5 + type - 1] = BuildSquareList(position, type, colour, setup.lists[colour], type - 1);
  int id = fromTree ? LookupMaterialKey(counts) : FindTableForMaterial(counts);
  if (id == 0) return false;
  for (Colour colour = WHITE; colour <= BLACK; ++colour)
    setup.lists[colour][SQUARE_LIST_KING] = static_cast<u32>(ToSquare64(position.KingSquare(colour)));
  if (id > 0) {
    setup.side = static_cast<int>(position.sideToMove);
    setup.invert = 0;
  } else {
    // Black is the table's first-named side: its men go first and the pawn
    // directions are mirrored.
    id = -id;
    setup.side = static_cast<int>(position.opponent);
    setup.invert = 1;
  }
  if (id >= TABLEBASE_COUNT || setup.side < 0 || setup.side > 1) return false;
  setup.id = id;
  return true;
}

u64 EntryNumber(const ProbeSetup& setup) {
  const IndexFunction function = tablebaseDescriptors[setup.id].indexFunctions[setup.side];
  if (!function) return ENTRY_NOT_AVAILABLE;
  const SquareList& first = setup.lists[setup.invert];
  const SquareList& second = setup.lists[setup.invert ^ 1];
  return function(first, second, NO_EN_PASSANT, setup.invert);
}

bool Locate(const cPosition& position, bool fromTree, ProbeLocation& location) {
  ProbeSetup setup;
  if (!SetUpProbe(position, fromTree, setup)) return false;
  location = ProbeLocation{setup.id, setup.side, setup.invert, EntryNumber(setup)};
  return true;
}

}  // namespace

cNalimov::cNalimov() = default;

cNalimov::~cNalimov() { ReleaseCacheMemory(); }

void cNalimov::ReleaseCacheMemory() {
  if (!cacheMemory) return;
  if (BlockCacheMemory() == cacheMemory) DetachBlockCache();
  std::free(cacheMemory);
  cacheMemory = nullptr;
  cacheBytes = 0;
}

i32 cNalimov::SetPathAndCache(const char* newPath, u32 cacheMegabytes) {
  if (newPath) path = newPath;
  const i32 men = ScanTablebases(path.c_str());
  maxMen.store(men, std::memory_order_relaxed);
  if (men == 0) {
    // No tables: no cache memory is held, and none that a caller lent stays in use.
    DetachBlockCache();
    ReleaseCacheMemory();
    return 0;
  }
  const u64 bytes = u64{cacheMegabytes} << 20;
  // Same files (the scan kept the cache) and same size: blocks stay cached.
  if (cacheMemory && bytes == cacheBytes && BlockCacheMemory() == cacheMemory) return men;
  DetachBlockCache();
  if (bytes != cacheBytes) ReleaseCacheMemory();
  if (!cacheMemory) {
    // Laid out by InitBlockCache: no need for zeroed memory.
    cacheMemory = std::malloc(bytes == 0 ? 1 : bytes);
    if (!cacheMemory) {
      // No cache: the engine goes on without tablebases.
      maxMen.store(0, std::memory_order_relaxed);
      return 0;
    }
    cacheBytes = bytes;
  }
  InitBlockCache(cacheMemory, bytes);
  return men;
}

void cNalimov::ResetCounters() {
  probeCount.store(0, std::memory_order_relaxed);
  hitCount.store(0, std::memory_order_relaxed);
}

bool cNalimov::Probe(const cPosition& position, i32& score, int ply) {
  const int limit = maxMen.load(std::memory_order_relaxed);
  if (limit <= 0) return false;
  int men = 2;
  for (Colour colour = WHITE; colour <= BLACK; ++colour)
    for (PieceType type = PAWN; type <= QUEEN; ++type) men += static_cast<int>(position.pieceCount[colour][type]);
  if (men > limit) return false;
  probeCount.fetch_add(1, std::memory_order_relaxed);

  ProbeSetup setup;
  if (!SetUpProbe(position, true, setup)) return false;
  if (!IsSideRegistered(setup.id, setup.side)) return false;
  // The position's own en-passant square is not passed: every position is
  // looked up as if no en-passant capture were possible.
  const i32 value = ReadTableEntry(setup.id, setup.side, EntryNumber(setup));
  i32 converted;
  if (!ConvertTableValue(value, ply, converted)) return false;
  hitCount.fetch_add(1, std::memory_order_relaxed);
  score = converted;
  return true;
}

bool LocateProbeEntry(const cPosition& position, ProbeLocation& location) { return Locate(position, true, location); }

bool LocateEntryByMaterial(const cPosition& position, ProbeLocation& location) {
  return Locate(position, false, location);
}

int BuildSquareList(const cPosition& position, PieceType type, Colour colour, SquareList& list, int slotGroup) {
  int count = 0;
  int node = position.next(ListHead(MakePieceCode(colour, type)));
  // A list ends at the first node above the squares; a broken list is cut
  // after 16 men, and only three of a kind have slots.
  for (; node <= 119 && count < 16; node = position.next(node)) {
    if (count < 3) list[slotGroup * 3 + count] = static_cast<u32>((node & 15) + (node / 16) * 8);
    ++count;
  }
  return count;
}

bool ConvertTableValue(i32 value, int ply, i32& score) {
  if (value == 0) {
    score = 0;
    return true;
  }
  // Wins come as 32767 - n (mate in n), losses as -32766 + n (mated in n).
  // A value whose conversion would change sides is no result.
  if (value > 0) {
    if (value >= ENTRY_UNAVAILABLE) return false;
    score = 2 * value - 35534 - ply;
    return score > 0;
  }
  if (value < -32766) return false;
  score = 2 * value + 35532 + ply;
  return score < 0;
}
