// The one routine behind every tablebase index function, and the template
// that binds it to a record and side as a plain IndexFunction.
#pragma once
#include "tablebases/descriptors.h"

// Entry number of the position in side `side`'s file of record `id`, or
// ENTRY_NOT_AVAILABLE (see descriptors.h). BuildIndexTables() must have run.
u64 ComputeEntryNumber(int id, int side, const SquareList& first, const SquareList& second, u32 epSquare,
                       u32 invert);

template <int Id, int Side>
u64 TableIndexFunction(const SquareList& first, const SquareList& second, u32 epSquare, u32 invert) {
  return ComputeEntryNumber(Id, Side, first, second, epSquare, invert);
}
