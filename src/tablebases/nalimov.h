// Nalimov endgame tablebases: the process-wide tablebase object with its
// probe, re-initialisation, counters and block cache memory.
#pragma once
#include <atomic>
#include <string>

#include "board/position.h"
#include "tablebases/descriptors.h"

class cNalimov {
 public:
  cNalimov();
  virtual ~cNalimov();
  // Re-initialises from the path list (null keeps the last one) and the block
  // cache size; returns maxMen. Command thread only, while no search runs.
  // The same files and cache size keep the cache, its blocks and open files.
  i32 SetPathAndCache(const char* path, u32 cacheMegabytes);
  // True with the ply-adjusted score in score when the position is in the
  // tables; false leaves score untouched. Any search thread.
  bool Probe(const cPosition& position, i32& score, int ply);
  void ResetCounters();

  std::atomic<u64> probeCount{0};
  std::atomic<u64> hitCount{0};
  // Largest number of men (kings included) with tables; 0 = no probes.
  std::atomic<int> maxMen{0};

 private:
  void ReleaseCacheMemory();

  void* cacheMemory = nullptr;
  u64 cacheBytes = 0;
  std::string path;
};

extern cNalimov theNalimov;

// Where a position's entry lies: the table, the file side, the invert flag
// and the entry number (as Probe computes them).
struct ProbeLocation {
  int id;
  int side;
  u32 invert;
  u64 index;
};
// False when no registered table's material matches (needs the tables'
// material tree; see LocateEntryByMaterial for the unregistered case).
bool LocateProbeEntry(const cPosition& position, ProbeLocation& location);
// The same from the descriptor table alone, whether or not files exist.
bool LocateEntryByMaterial(const cPosition& position, ProbeLocation& location);

// Writes the Square64 of every man of colour's type into list from slot
// slotGroup * 3 on (at most three) and returns how many the position has.
int BuildSquareList(const cPosition& position, PieceType type, Colour colour, SquareList& list, int slotGroup);

// Search score of an entry-scale value at ply, or false when the value is no
// table result (not available, or outside the scale's win and loss ranges).
bool ConvertTableValue(i32 value, int ply, i32& score);
