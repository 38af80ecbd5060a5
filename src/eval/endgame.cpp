#include "eval/endgame.h"

cEndGame::~cEndGame() = default;
