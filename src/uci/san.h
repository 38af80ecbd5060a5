// Standard algebraic notation of a move, used to check the bench's answers.
#pragma once
#include <string>

#include "board/position.h"

// The move's text without check or mate mark ("Nbd7", "exf6", "O-O", "e8=Q").
std::string FormatSan(const cPosition& position, MoveCode move);
