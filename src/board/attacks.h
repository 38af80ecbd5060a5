// Attack, pin, check and legality tests.
#pragma once
#include "board/position.h"

bool IsSquareAttacked(const cPosition& position, Square square, Colour colour);
// Sees `colour` an attack on `square` with a few squares changed: pieces on
// `gone1`/`gone2` are lifted, `added` is occupied. Used to test king steps
// and en-passant captures without touching the position.
bool IsSquareAttackedAfter(const cPosition& position, Square square, Colour colour, Square gone1, Square gone2,
                           Square added);
// Leaves this en-passant capture the mover's king unattacked?
bool EnPassantKeepsKingSafe(const cPosition& position, MoveCode move);
int FindPin(const cPosition& position, Square square);
int FindDiscoveredCheck(const cPosition& position, Square square);
bool GivesCheck(const cPosition& position, MoveCode move);
bool IsLegal(const cPosition& position, MoveCode move);
bool IsLegalByMake(cPosition& position, MoveCode move);
bool IsInCheck(const cPosition& position);
