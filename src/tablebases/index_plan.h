// The parameters that make one index function out of the common scheme:
// family, side to move, king-relative group, tail sets and their order.
// They are derived from each record's name by the rules of the table
// format, so all 880 functions share one routine.
#pragma once
#include "board/types.h"

// All men of one kind of one side.
struct IndexManSet {
  u8 list;    // 0 = the first-named side's SquareList, 1 = the second's
  u8 slot;    // its first slot in that list
  u8 count;   // 1 to 3
  u8 kind;    // group: ManKind; tail: PieceType
  bool IsPawns() const { return slot == 0; }
};

struct IndexPlan {
  bool valid = false;
  u8 family = 0;           // IndexFamily
  u8 mover = 0;            // list of the side to move (= the side)
  bool flipped = false;    // group frame is the rank mirror of the S frame
  // Side 1 of a symmetric pawn record: side 0's function on the exchanged
  // lists with the invert flag toggled.
  bool exchangedTwin = false;
  const IndexPlan* twin = nullptr;   // side 0's plan when exchangedTwin

  u8 groupSetCount = 0;    // in digit order
  IndexManSet group[3]{};
  int compositionKey = -1; // -1: no group, the king pair is the group value
  const u32* groupOffsets = nullptr;
  u64 groupTotal = 0;      // or the number of king pairs without a group

  u8 tailSetCount = 0;     // in digit order
  IndexManSet tail[3]{};
  u64 tailRadix[3]{};
  // Pawn sets: bit i set when tail set i's pawns are counted before this set.
  // Piece sets: bit i set when tail set i (pieces) is placed before this set.
  u8 tailEarlier[3]{};
};

// Fills the parameters of all records from the descriptor table; called by
// BuildIndexTables() after the offset arrays exist.
void BuildIndexPlans();
extern IndexPlan indexPlans[][2];   // [id][side], TABLEBASE_COUNT records
inline const IndexPlan& GetIndexPlan(int id, int side) { return indexPlans[id][side]; }

// Size of a side's index space: group total times the tail radices (for an
// exchanged twin, that of side 0). Needs BuildIndexTables().
u64 IndexSpace(int id, int side);
