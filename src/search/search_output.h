// The search's "info" lines.
#pragma once
#include <cstddef>

#include "board/types.h"

// Formats one principal-variation line (with its line end) into buffer;
// empty when depth is above 60. Returns the length.
std::size_t FormatPvLine(char* buffer, std::size_t size, const MoveCode* pv, u32 depth, i32 score, u32 multiPv,
                         i64 elapsed, u64 nodes);
void PrintPv(const MoveCode* pv, u32 depth, i32 score, u32 multiPv);
// The first MultiPV lines of the root list.
void PrintMultiPv();
// The "info nodes" line, once a second from the first second on.
void PrintNodesInfo(i64 elapsed);
