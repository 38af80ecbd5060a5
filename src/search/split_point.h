// The record of one split point: a node whose remaining moves several
// threads search together, each on its own copy of the position and stack.
#pragma once
#include <atomic>

#include "board/position.h"
#include "platform/lock.h"
#include "search/search_globals.h"
#include "search/search_stack.h"

constexpr int MAX_SPLIT_LEVELS = 8;   // nested split points of one thread
constexpr int SPLIT_POINT_COUNT = MAX_THREADS * MAX_SPLIT_LEVELS;

// Every participant, the owner included, searches on a copy of the node of
// its own (see split.cpp); the owner's position and stack entries below the
// node stay untouched while the split point lives.
struct SplitPoint {
  // Set by the owner before the helpers are given the split point, fixed
  // while it lives; every participant reads them at every node.
  alignas(64) SearchStackEntry* masterStack = nullptr;   // the owner's stack: results go into its row
  const cPosition* ownerPosition = nullptr;              // the node as the owner left it
  SplitPoint* parent = nullptr;   // the split point the owner was working for, if any
  i32 ply = 0;
  i32 depth = 0;
  i32 beta = 0;
  bool pvNode = false;
  int master = 0;
  u64 splitNs = 0;   // when it was opened
  // The node's stack entry as it was at the split (the owner's own entry
  // takes the helpers' results meanwhile).
  SearchStackEntry nodeEntry;
  // A cut-off: every participant leaves.
  std::atomic<bool> stop{false};

  // Raised under the lock, read without it for the windows of new searches.
  alignas(64) std::atomic<i32> alpha{0};

  alignas(64) Lock lock;
  // Guarded by the lock.
  i32 bestScore = 0;
  // A participant left because of a stop from outside: the result is void.
  std::atomic<bool> aborted{false};
  // Threads still working on it, the owner included (decremented under the
  // lock; the owner waits for 0 without it). Away from the lock's line,
  // which changes hands at every result: the waiting owner's polling would
  // take it from the threads searching the moves.
  alignas(64) std::atomic<int> workers{0};
  // Per thread: works for this split point (read without a lock by threads
  // looking for someone to help).
  std::atomic<bool> slaves[MAX_THREADS] = {};

  // The moves in the order they are handed out, fixed by the owner before
  // the split point opens: the legal ones as PickNextMove takes them one by
  // one, each with its count among the node's searched moves. A thread takes
  // the next by one atomic step instead of holding the lock over the list.
  struct HandOut {
    MoveCode move;
    i32 number;
  };
  i32 movesBefore = 0;   // searched before the split
  i32 handOutCount = 0;
  alignas(64) std::atomic<i32> handedOut{0};
  // On lines of their own: every take writes handedOut, and the entries are
  // read by all takers.
  alignas(64) HandOut handOut[MAX_MOVES];
};
