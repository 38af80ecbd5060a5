// The one routine behind every tablebase index function, and the template
// that binds it to a record and side as a plain IndexFunction.
#pragma once
#include "tablebases/descriptors.h"
#include "tablebases/index_plan.h"

// Entry number of the position in the file side that `plan` describes, or
// ENTRY_NOT_AVAILABLE (see descriptors.h). BuildIndexTables() must have run.
u64 ComputeEntryNumber(const IndexPlan& plan, const SquareList& first, const SquareList& second, u32 invert);

// The same for record `id` and `side`, checking both.
u64 ComputeEntryNumber(int id, int side, const SquareList& first, const SquareList& second, u32 epSquare,
                       u32 invert);

// The en-passant square is not used: no caller passes one and the file's
// en-passant area is never read.
template <int Id, int Side>
u64 TableIndexFunction(const SquareList& first, const SquareList& second, u32 /*epSquare*/, u32 invert) {
  return ComputeEntryNumber(indexPlans[Id][Side], first, second, invert);
}
