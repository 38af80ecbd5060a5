// Starting a thread on a routine that gets its index by value, so the
// starter may reuse its loop variable at once.
#pragma once
#include <thread>

using ThreadRoutine = void (*)(int index);

inline std::thread StartThread(ThreadRoutine routine, int index) { return std::thread(routine, index); }
