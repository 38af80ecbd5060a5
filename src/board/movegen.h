// Move generators (in their fixed orders) and attack and legality tests.
#pragma once
#include "board/position.h"

MoveEntry* GenerateMoves(const cPosition& position, MoveEntry* list);
MoveEntry* GenerateCaptures(const cPosition& position, MoveEntry* list);
MoveEntry* GenerateEvasions(const cPosition& position, MoveEntry* list);
MoveEntry* GenerateQuietChecks(const cPosition& position, MoveEntry* list);

bool IsSquareAttacked(const cPosition& position, Square square, Colour colour);
int FindPin(const cPosition& position, Square square);
int FindDiscoveredCheck(const cPosition& position, Square square);
bool GivesCheck(const cPosition& position, MoveCode move);
bool IsLegal(const cPosition& position, MoveCode move);
bool IsLegalByMake(cPosition& position, MoveCode move);
bool IsInCheck(const cPosition& position);
