// FEN reading into rootPosition and coordinate move text.
#pragma once
#include "board/types.h"

// Sets rootPosition from the FEN at the start of text. On a bad FEN prints
// "Error FEN", leaves rootPosition and the castling globals as they were and
// returns false.
bool SetFen(const char* text);
MoveCode ParseMove(const char* text);   // a generated move of rootPosition, or 0
char* FormatMove(MoveCode move, char* buffer);   // buffer of at least 7 bytes

inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
