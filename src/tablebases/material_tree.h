// The material tree: from the piece counts of a position to the signed number
// of the table that holds it (+id: White is the table's first-named side,
// -id: Black is; 0: no table registered).
#pragma once
#include "tablebases/descriptors.h"

// Counts, in order: White pawns, knights, bishops, rooks, queens, then Black's.
constexpr int MATERIAL_COUNTS = 10;
constexpr int MATERIAL_TREE_MEN = 4;   // men besides the kings

// Builds the tree once; later calls return at once.
void BuildMaterialTree();
// Enters the record's material for both colours; ends the program with
// "*** Imposible registrar <path>" if it does not fit the tree.
void RegisterMaterialKey(const TablebaseDescriptor& record, const char* path);
int LookupMaterialKey(const int counts[MATERIAL_COUNTS]);
// Counts of the letters of one side of a name up to the next "k" (or the
// end); returns where they end.
const char* ParsePieceLetters(int counts[5], const char* text);
