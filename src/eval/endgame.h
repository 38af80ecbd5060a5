// Endgame recognition singleton.
#pragma once

class cEndGame {
 public:
  virtual ~cEndGame();
};

extern cEndGame theEndGame;
