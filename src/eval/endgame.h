// Endgame recognition singleton.
#pragma once

class cEndGame {
 public:
  virtual ~cEndGame();
};

extern cEndGame theEndGame;

#include "board/position.h"
bool IsPawnEnding(const cPosition& position);
