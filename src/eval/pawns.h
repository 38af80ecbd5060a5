// Pawn structure and the per-thread pawn hash tables.
#pragma once
#include "board/position.h"

// Allocates tables 0..count-1 (freeing all first); false when out of memory.
bool AllocPawnTables(int count);
void FreePawnTables();
bool IsPassedPawn(const cPosition& position, Square p, Colour c);
bool IsCandidatePasser(const cPosition& position, Square p, Colour c);
