// Transposition table singleton (filled in by the search).
#pragma once
#include "board/types.h"

class cHash {
 public:
  virtual ~cHash();
};

extern cHash theHash;
