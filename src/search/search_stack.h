// The per-ply record of the search and one thread's search stack.
#pragma once
#include "board/types.h"
#include "eval/evaluate.h"

constexpr int MAX_PLY = 60;             // the line of plies stops here
constexpr i32 ONE_PLY = 60;             // depths count in sixtieths of a ply
constexpr int STACK_SIZE = 64;          // entries per search stack (ply + 2 is touched)
constexpr int MOVE_BUFFER_SIZE = 4096;  // move-list entries shared by the plies of one stack

struct SearchStackEntry {
  MoveEntry* moves;       // this ply's list; it ends where the next ply's `moves` points
  MoveEntry* movesLimit;  // end of the buffer the list lives in
  MoveCode pv[STACK_SIZE];
  MoveCode currentMove;
  MoveCode killer1;
  MoveCode killer2;
  MoveCode mateKiller;
  i32 staticEval;
  bool evalDone;
  EvalInfo evalTerms;
  u32 inCheck;
  u32 evasionCount;
  i32 extension;
  bool reduced;
  bool recapture;
};

struct SearchStack {
  SearchStackEntry entries[STACK_SIZE];
  MoveEntry moveBuffer[MOVE_BUFFER_SIZE];
};

// Every entry clean: no moves, empty variations, no flags; the list of
// ply 0 starts at the front of the given buffer.
void ClearSearchStack(SearchStackEntry* stack, MoveEntry* buffer, MoveEntry* bufferEnd);
inline void ClearSearchStack(SearchStack& stack) {
  ClearSearchStack(stack.entries, stack.moveBuffer, stack.moveBuffer + MOVE_BUFFER_SIZE);
}

// The next ply's list starts at `end`, in the same buffer.
inline void SetChildMoves(SearchStackEntry* stack, int ply, MoveEntry* end) {
  stack[ply + 1].moves = end;
  stack[ply + 1].movesLimit = stack[ply].movesLimit;
}

// Whether a full move list still fits in the buffer at this ply.
inline bool MoveRoomLeft(const SearchStackEntry& entry) { return entry.movesLimit - entry.moves >= MAX_MOVES; }
