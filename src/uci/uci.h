// The UCI command loop, its dispatcher and the command handlers.
#pragma once
#include <string>

#include "board/types.h"

// The start position as the protocol's commands set it.
inline constexpr const char* UCI_START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w AHah - 0 0";

constexpr int SEARCH_MOVES_SIZE = 512;   // at most 511 moves and the ending 0
constexpr int MOVE_TOKEN_ROOM = 11;      // longest move text "position" reads

// The root's game ply is brought back to HISTORY_KEEP_PLIES whenever it
// passes HISTORY_COMPACT_PLY, keeping the most recent keys, so that a game
// of any length plus the deepest search line stays inside the key history.
constexpr u32 HISTORY_COMPACT_PLY = 512;
constexpr u32 HISTORY_KEEP_PLIES = 256;

// Reads and carries out commands until "quit" (or the end of input).
void UciLoop();
// One command line; false when it asks the engine to quit.
bool UciDispatch(const std::string& line);

void UciHello();
void ParsePosition(const char* text);
// Searches (or answers from the book) and prints "bestmove"; the answer
// also goes to *answered when given. False, with nothing printed, when
// "quit" arrived during the search.
bool ParseGo(const char* text, MoveCode* answered = nullptr);
// Fills list (SEARCH_MOVES_SIZE words) with the moves named in text, ended by 0.
void ParseSearchMoves(const char* text, MoveCode* list);
void SetOptionCommand(const char* text);
// Searches the bench positions; limit (1..35) searches only the first ones.
// False when "quit" arrived during a search.
bool Bench(int limit = 0);

// Keeps only the key history the repetition test can reach once the root's
// game ply has grown past HISTORY_COMPACT_PLY.
void CompactKeyHistory();
