// King shelter and king attack.
#pragma once
#include "board/position.h"

struct AttackMaps;

// Start-up step of the king-safety terms; their tables are now built at
// compile time, so nothing is left to do.
void InitKingSafety();

// Own pawns and minor pieces in front of a king of colour c standing on k.
i32 KingShelter(const cPosition& position, Colour c, Square k);

// Danger to c's king (0 or negative), scaled by the attacker's piece material.
// openFiles: the attacker's files without its own pawns.
// maps: the attack information of the same position.
i32 KingAttack(const cPosition& position, Colour c, i32 shelter, u8 openFiles, const AttackMaps& maps);

// Whether a pawn, knight, bishop, rook or queen of colour c hits the 0x88
// index x (which may lie just off the board; then only an exact step counts).
bool IsSquareDefended(const cPosition& position, Square x, Colour c);
