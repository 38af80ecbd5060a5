// The catalogue of Nalimov tables: one record per material combination, with
// its constant part (name, flags, entry counts, index functions) and the
// run-time slots that registration and the block cache fill in.
#pragma once
#include <atomic>

#include "board/types.h"
#include "platform/file.h"

// Square64 of each man handed to an index function: slots 0-2 pawns, 3-5
// knights, 6-8 bishops, 9-11 rooks, 12-14 queens, 15 the king. Men of one
// kind fill consecutive slots from their kind's first slot.
struct SquareList {
  u32 squares[16];

  u32& operator[](int slot) { return squares[slot]; }
  const u32& operator[](int slot) const { return squares[slot]; }
};

constexpr int SQUARE_LIST_KING = 15;
constexpr int SquareListSlot(PieceType type) { return (type - 1) * 3; }   // first slot of pawns..queens

// No en-passant square (the probe never passes another).
constexpr u32 NO_EN_PASSANT = 127;

// What an index function returns when its input is no position it can
// number: a square above 63, two men on one square, kings next to each other,
// a pawn on rank 1 or 8, or a man of the side to move on a square its tables
// exclude (a knight or pawn checking the other king, a piece next to it).
// A check from a distance is not detected: it gives a number, possibly past
// the entry count. The value is above every entry count, so an entry reader
// that checks bounds refuses it as well.
constexpr u64 ENTRY_NOT_AVAILABLE = ~u64{0};

// (first-named side's list, second-named side's list, en-passant square or
// NO_EN_PASSANT, invert flag: 1 when the first-named side is Black) -> entry
// number in the side's file. Pure; any thread may call it once
// BuildIndexTables() has run (before that it reports ENTRY_NOT_AVAILABLE).
using IndexFunction = u64 (*)(const SquareList& first, const SquareList& second, u32 epSquare, u32 invert);

constexpr u32 TB_SYMMETRIC = 1u << 0;          // both sides alike: only the ".nbw" file exists
constexpr u32 TB_WIDE_ENTRIES = 1u << 1;       // two-byte little-endian signed entries
constexpr u32 TB_SPLIT_INTO_EXTENTS = 1u << 2; // stored in files of 2^31 bytes each

constexpr int TABLEBASE_COUNT = 441;           // record 0 ("kk") is the empty set
constexpr int MAX_EXTENTS = 18;                // extent characters 0-9, a-h
constexpr u64 EXTENT_BYTES = u64{1} << 31;

struct CompressedExtent;   // block index of a compressed file (compressed-file reader)
struct CacheBucket;        // one of a side's 32 block-cache buckets (block cache)

struct TablebaseDescriptor {
  // Constant part.
  i32 id;
  u32 flags;
  IndexFunction indexFunctions[2];   // [side]; null in record 0
  char name[8];
  u64 entryCount[2];

  // Run-time part, null/0 until a scan registers files. For a symmetric
  // record only side 0's slots are used. Search threads read file names
  // while the block cache may clear one, hence atomics.
  std::atomic<char*> fileName[2][MAX_EXTENTS]{};
  std::atomic<i32> fileLock[2]{};                  // 0 free, 1 held; guards `file`
  std::atomic<PlatformFile*> file[2][MAX_EXTENTS]{};
  CompressedExtent* blockIndex[2][MAX_EXTENTS]{};  // null for a plain file
  CacheBucket* blockCache[2]{};                    // 32 buckets per side
  const u8* image[2]{};                            // whole side in memory; unused

  bool Is(u32 flag) const { return (flags & flag) != 0; }
  // The side whose files hold the entries of `side`.
  int FileSide(int side) const { return Is(TB_SYMMETRIC) ? 0 : side; }
};

extern TablebaseDescriptor tablebaseDescriptors[TABLEBASE_COUNT];

// Number of files a side is stored in (1 unless split).
int ExtentCount(int id, int side);
// The character that names extent e in file names: '0'..'9', then 'a'..'h'.
constexpr char ExtentCharacter(int extent) { return static_cast<char>(extent < 10 ? '0' + extent : 'a' + extent - 10); }
// True when any extent of the side's file side has a registered file name.
bool IsSideRegistered(int id, int side);
bool IsExtentRegistered(int id, int side, int extent);

// Counts of pawns, knights, bishops, rooks, queens for one side of a name
// ("kbnkp": first side {0,1,1,0,0}, second {1,0,0,0,0}).
void NameCounts(const char* name, int side, int counts[5]);
// The signed table number for ten piece counts (White's P N B R Q, then
// Black's), the same numbers as the material tree holds once every table is
// registered: +id when White is the first-named side, -id when Black is,
// 0 when no record has this material. Reads only the constant part.
int FindTableForMaterial(const int counts[10]);
// Record id of a name such as "kqkr", or 0 when there is none.
int FindTableByName(const char* name);
