// Nalimov endgame tablebases (neutral until the tablebases land).
#pragma once
#include <atomic>

#include "board/position.h"

class cNalimov {
 public:
  cNalimov();
  virtual ~cNalimov();
  // Re-initialises from the path list and the block-cache size; returns maxMen.
  i32 SetPathAndCache(const char* path, u32 cacheMegabytes);
  // True with the ply-adjusted score in score when the position is in the tables.
  bool Probe(const cPosition& position, i32& score, int ply);

  int maxMen = 0;
  std::atomic<u64> probeCount{0};
  std::atomic<u64> hitCount{0};
};

extern cNalimov theNalimov;
