// Move generators, in their fixed orders.
#pragma once
#include "board/attacks.h"
#include "board/position.h"

// Writes moves from list onward and returns the end; GenerateLegalMoves still tests each one for
// legality.
MoveEntry* GenerateMoves(const cPosition& position, MoveEntry* list);
MoveEntry* GenerateCaptures(const cPosition& position, MoveEntry* list);
// When in check, GenerateLegalMoves returns its output unfiltered.
MoveEntry* GenerateEvasions(const cPosition& position, MoveEntry* list);
MoveEntry* GenerateQuietChecks(const cPosition& position, MoveEntry* list);
