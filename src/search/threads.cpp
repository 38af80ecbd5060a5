// One-thread build of the split hook: no worker ever helps, so every node is
// searched by the thread that reached it.
#include "search/threads.h"

#include "eval/pawns.h"

ThreadSlot threadSlots[MAX_THREADS];

void InitThreads() { AllocPawnTables(MAX_THREADS); }
void StopThreads() {}
void WakeWorkerThreads() {}
bool IdleWorkerExists(int) { return false; }
bool Split(cPosition&, SearchStackEntry*, int, i32*, i32*, bool, i32*, i32, i32*, MoveEntry*, MoveEntry*, int) {
  return false;
}
