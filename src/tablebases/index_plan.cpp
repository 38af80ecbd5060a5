/*
 * Turns each table record's name into the parameters of its index function for each side to move.
 * DerivePlan splits the men into a king-relative group and a tail of the other side's sets. The
 * group is sized per king pair by the offset arrays of index_tables. Each tail set is a
 * mixed-radix digit whose radix counts the ways to place it on the squares left free.
 * BuildIndexPlans needs those offset arrays built first.
 */
#include "tablebases/index_plan.h"

#include <algorithm>
#include <utility>

#include "tablebases/descriptors.h"
#include "tablebases/index_tables.h"

IndexPlan indexPlans[TABLEBASE_COUNT][2];

namespace {

// Binomial coefficient for the set sizes used here; any k other than 1 or 2 is taken as 3.
// Example: Choose(47, 2) = 47 * 46 / 2 = 1081.
u64 Choose(u64 n, int k) {
  if (k == 1) return n;
  if (k == 2) return n * (n - 1) / 2;
  return n * (n - 1) * (n - 2) / 6;
}

IndexManSet MakeSet(int list, int type, int count, int kind) {
  return IndexManSet{static_cast<u8>(list), static_cast<u8>(SquareListSlot(type)), static_cast<u8>(count),
                     static_cast<u8>(kind)};
}

IndexPlan DerivePlan(const TablebaseDescriptor& record, int side) {
  IndexPlan plan;
  int counts[2][5];
  NameCounts(record.name, 0, counts[0]);
  NameCounts(record.name, 1, counts[1]);
  int men[2] = {0, 0};
  for (int s = 0; s < 2; s++)
    for (int t = 0; t < 5; t++) men[s] += counts[s][t];
  const int other = 1 - side;
  const bool pawnFamily = counts[0][0] + counts[1][0] > 0;
  const bool twoAgainstTwo = men[0] == 2 && men[1] == 2;
  // These three flags look at the first- and second-named sides of the name, not at the mover.
  const bool trioAgainstPawn = men[0] == 3 && men[1] == 1 && counts[1][0] == 1;

  plan.valid = true;
  plan.family = pawnFamily ? PAWN_FAMILY : PAWNLESS_FAMILY;
  plan.mover = static_cast<u8>(side);
  // Only valid, family and mover are set for the twin; IndexSpace follows it to side 0.
  if (record.Is(TB_SYMMETRIC) && pawnFamily && side == 1) {
    plan.exchangedTwin = true;
    return plan;
  }

  // The group: the mover's men, or with a bare mover the other side's pawns.
  bool groupTookOtherPawns = false;
  IndexManSet candidates[5];
  int candidateCount = 0;
  if (men[side] > 0) {
    for (int type = QUEEN; type >= PAWN; type--)
      if (counts[side][type - 1] > 0) candidates[candidateCount++] = MakeSet(side, type, counts[side][type - 1], type);
  } else if (pawnFamily) {
    candidates[candidateCount++] = MakeSet(other, PAWN, counts[other][0], OTHER_PAWN);
    groupTookOtherPawns = true;
  }
  // Digit order: like sets before single men, higher kind first in each.
  std::stable_partition(candidates, candidates + candidateCount, [](const IndexManSet& s) { return s.count >= 2; });
  // Example: a mover with a queen and two rooks yields Q(1), R(2) from the loop above and R(2),
  // Q(1) after the partition.
  int groupKinds[3] = {-1, -1, -1};
  int groupMen = 0, groupPawns = 0;
  for (int i = 0; i < candidateCount; i++) {
    plan.group[plan.groupSetCount++] = candidates[i];
    for (int m = 0; m < candidates[i].count; m++) groupKinds[groupMen++] = candidates[i].kind;
    if (candidates[i].IsPawns()) groupPawns += candidates[i].count;
  }
  // Composition: the group's kinds in descending order.
  for (int i = 1; i < groupMen; i++)
    for (int j = i; j > 0 && groupKinds[j] > groupKinds[j - 1]; j--) std::swap(groupKinds[j], groupKinds[j - 1]);
  plan.flipped = side == 1 && groupPawns > 0;
  if (groupMen > 0) {
    plan.compositionKey = CompositionKey(groupKinds[0], groupKinds[1], groupKinds[2]);
    plan.groupOffsets = GroupOffsets(plan.family, plan.compositionKey);
    plan.groupTotal = GroupTotal(plan.family, plan.compositionKey);
  } else {
    plan.groupTotal = pawnFamily ? PAWN_KING_PAIRS : PAWNLESS_KING_PAIRS;
  }

  // The tail: the other side's remaining men. Digit order is by descending
  // kind (pawns last), except two against two with pawns: ascending.
  const bool ascending = twoAgainstTwo && pawnFamily;
  for (int i = 0; i < 5; i++) {
    int type = ascending ? PAWN + i : QUEEN - i;
    int count = counts[other][type - 1];
    if (count == 0 || (type == PAWN && groupTookOtherPawns)) continue;
    plan.tail[plan.tailSetCount++] = MakeSet(other, type, count, type);
  }

  // Placing order of tail pieces: single pieces before like sets, higher
  // kind first; two against two with pawns and a trio against a lone pawn
  // place them in digit order.
  int placing[3];
  int pieceSets = 0;
  for (int i = 0; i < plan.tailSetCount; i++)
    if (!plan.tail[i].IsPawns()) placing[pieceSets++] = i;
  if (!(ascending || trioAgainstPawn)) {
    // Example: a tail of two rooks then a knight in digit order places the knight first;
    // stable_partition keeps the relative order within singles and within sets.
    std::stable_partition(placing, placing + pieceSets, [&](int i) { return plan.tail[i].count == 1; });
  }

  int totalPawns = counts[0][0] + counts[1][0];
  int countedPawns = groupPawns;
  for (int i = 0; i < plan.tailSetCount; i++) {
    const IndexManSet& set = plan.tail[i];
    if (!set.IsPawns()) continue;
    for (int j = 0; j < i; j++)
      if (plan.tail[j].IsPawns()) plan.tailEarlier[i] |= static_cast<u8>(1u << j);
    // Pawns range over the 48 squares of ranks 2 to 7, less those taken by pawns counted before.
    // Example: one group pawn and one tail pawn give Choose(47, 1) = 47.
    plan.tailRadix[i] = Choose(static_cast<u64>(48 - countedPawns), set.count);
    countedPawns += set.count;
  }
  // Pieces avoid both kings, the group's men, every pawn outside the group and tail pieces placed
  // earlier. Example: a mover's queen against a rook with no pawns gives blockers = 3, so the
  // rook's radix is 61.
  int blockers = 2 + groupMen + (totalPawns - groupPawns);
  for (int p = 0; p < pieceSets; p++) {
    int i = placing[p];
    for (int q = 0; q < p; q++) plan.tailEarlier[i] |= static_cast<u8>(1u << placing[q]);
    plan.tailRadix[i] = Choose(static_cast<u64>(64 - blockers), plan.tail[i].count);
    blockers += plan.tail[i].count;
  }
  return plan;
}

}  // namespace

void BuildIndexPlans() {
  // Record 0 is skipped and keeps a default plan with valid false, so IndexSpace returns 0 for it.
  for (int id = 1; id < TABLEBASE_COUNT; id++)
    for (int side = 0; side < 2; side++) indexPlans[id][side] = DerivePlan(tablebaseDescriptors[id], side);
  // Twin pointers are set in a second pass into the stored array, since DerivePlan returns a copy.
  for (int id = 1; id < TABLEBASE_COUNT; id++)
    if (indexPlans[id][1].exchangedTwin) indexPlans[id][1].twin = &indexPlans[id][0];
}

u64 IndexSpace(int id, int side) {
  const IndexPlan& plan = indexPlans[id][side];
  if (!plan.valid) return 0;
  if (plan.exchangedTwin) return IndexSpace(id, 0);
  u64 space = plan.groupTotal;
  for (int i = 0; i < plan.tailSetCount; i++) space *= plan.tailRadix[i];
  return space;
}
