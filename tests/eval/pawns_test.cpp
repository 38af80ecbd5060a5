#include <algorithm>
#include <vector>

#include "eval/pawns.h"
#include "eval_fixture.h"

namespace {

using PawnsTest = EvalTest;

// A slot keeps the list order of the configuration that filled it; a
// position with the same pawns in another list order reads the same set.
std::vector<int> PassedSet(const PawnHashEntry& entry, Colour c) {
  std::vector<int> squares;
  for (int n = 0; n < 8 && entry.passedSquares[c][n] != 0; ++n) squares.push_back(entry.passedSquares[c][n]);
  std::sort(squares.begin(), squares.end());
  return squares;
}

void ExpectSameEntry(const PawnHashEntry& a, const PawnHashEntry& b) {
  EXPECT_EQ(a.pawnKey, b.pawnKey);
  for (Colour c = WHITE; c <= BLACK; ++c) {
    EXPECT_EQ(a.structureMiddle[c], b.structureMiddle[c]);
    EXPECT_EQ(a.structureEnd[c], b.structureEnd[c]);
    EXPECT_EQ(PassedSet(a, c), PassedSet(b, c));
    EXPECT_EQ(a.fileFlags[c], b.fileFlags[c]);
    EXPECT_EQ(a.stormA[c], b.stormA[c]);
    EXPECT_EQ(a.stormB[c], b.stormB[c]);
    EXPECT_EQ(a.spaceCount[c], b.spaceCount[c]);
  }
  EXPECT_EQ(a.centreClass, b.centreClass);
}

TEST_F(PawnsTest, StartPositionEntry) {
  const cPosition position = LoadFen(START_FEN);
  const PawnHashEntry& entry = EvaluatePawns(position, 0);
  for (Colour c = WHITE; c <= BLACK; ++c) {
    EXPECT_EQ(80, entry.structureMiddle[c]);
    EXPECT_EQ(80, entry.structureEnd[c]);
    EXPECT_EQ(-88, entry.stormA[c]);
    EXPECT_EQ(-77, entry.stormB[c]);
    EXPECT_EQ(0, entry.spaceCount[c]);
    EXPECT_EQ(0, entry.fileFlags[c]);
    EXPECT_EQ(0, entry.passedSquares[c][0]);
  }
  EXPECT_EQ(6, entry.centreClass);
}

TEST_F(PawnsTest, PawnlessPositionsAlwaysGetTheComputedEntry) {
  // Slot 0 of a fresh table holds key 0, the key of every pawnless position.
  AllocPawnTables(8);
  const cPosition position = LoadFen("4k3/8/8/8/8/8/8/R3K3 w - -");
  ASSERT_EQ(0u, position.pawnKey);
  for (int thread : {0, 7}) {
    const PawnHashEntry& entry = EvaluatePawns(position, thread);
    for (Colour c = WHITE; c <= BLACK; ++c) {
      EXPECT_EQ(0xFF, entry.fileFlags[c]);
      EXPECT_EQ(80, entry.stormA[c]);
      EXPECT_EQ(70, entry.stormB[c]);
      EXPECT_EQ(0, entry.passedSquares[c][0]);
      EXPECT_EQ(0, entry.structureMiddle[c]);
    }
    EXPECT_EQ(1, entry.centreClass);
  }
}

TEST_F(PawnsTest, WorkedStructures) {
  struct Case {
    const char* fen;
    i32 whiteMiddle;
    i32 whiteEnd;
  } cases[] = {
      // Three isolated a-pawns and three isolated c-pawns, four of them
      // doubled: ten weaknesses use the last penalty (60).
      {"4k3/8/8/8/P1P5/P1P5/P1P5/4K3 w - -", -21 - 14 - 42 - 28 - 60, -21 - 14 - 42 - 28 - 60},
      // c4 is passed; d4 beside it, with one enemy pawn ahead on e6, is a
      // candidate on its 4th rank (20 / 2 middle, 20 end); both connected.
      {"4k3/8/4p3/8/2PP4/8/8/4K3 w - -", 10 + 10 + 10, 10 + 10 + 20},
  };
  for (const Case& test : cases) {
    const cPosition position = LoadFen(test.fen);
    PawnHashEntry entry;
    AnalysePawns(position, entry);
    EXPECT_EQ(test.whiteMiddle, entry.structureMiddle[WHITE]) << test.fen;
    EXPECT_EQ(test.whiteEnd, entry.structureEnd[WHITE]) << test.fen;
  }
}

TEST_F(PawnsTest, EightPassedPawnsFillTheList) {
  const cPosition position = LoadFen("4k3/8/8/8/8/8/PPPPPPPP/4K3 w - -");
  const PawnHashEntry& entry = EvaluatePawns(position, 0);
  for (int n = 0; n < 8; ++n) EXPECT_NE(0, entry.passedSquares[WHITE][n]);
  EXPECT_EQ(0, entry.passedSquares[BLACK][0]);
}

TEST_F(PawnsTest, StormSumsDoNotWrap) {
  // Eight advanced pawns against a linked g7/h7 pair: 6 + 6 + 22 + 15 + 46 +
  // 31 + 36 + 27 = 189, beyond a signed byte.
  const cPosition position = LoadFen("k7/6pp/4PPPP/4PPPP/8/8/8/K7 w - -");
  const PawnHashEntry& entry = EvaluatePawns(position, 0);
  EXPECT_EQ(189, entry.stormA[WHITE]);
  EXPECT_EQ(70, entry.stormB[WHITE]);
}

TEST_F(PawnsTest, CentreClasses) {
  struct Case {
    const char* fen;
    int centre;
  } cases[] = {
      {"4k3/8/8/8/8/8/3P4/4K3 w - -", 1},        // one centre pawn
      {"4k3/4p3/8/8/8/8/3P4/4K3 w - -", 2},      // no contact, nothing blocked
      {"4k3/8/8/3p4/3P4/8/8/4K3 w - -", 4},      // d4 against d5 alone
      {"4k3/8/8/3pp3/3P4/8/8/4K3 w - -", 5},     // d4 meets e5, whatever else
      {"4k3/8/8/3pp3/3PP3/8/8/4K3 w - -", 5},    // d4 meets e5 before the blocks count
      {"4k3/4p3/8/3p4/3P4/8/4P3/4K3 w - -", 4},  // all four, d-file blocked
      {"4k3/8/8/3p4/3Pp3/4P3/8/4K3 w - -", 3},  // both files blocked, no contact
      {START_FEN, 6},
  };
  for (const Case& test : cases) {
    PawnHashEntry entry;
    AnalysePawns(LoadFen(test.fen), entry);
    EXPECT_EQ(test.centre, entry.centreClass) << test.fen;
  }
}

TEST_F(PawnsTest, PassedAndCandidatePawns) {
  struct Case {
    const char* fen;
    Square pawn;
    bool passed;
    bool candidate;
  } cases[] = {
      {"4k3/8/4p3/8/2PP4/8/8/4K3 w - -", 0x33, false, true},    // d4: one enemy pawn ahead beside
      {"4k3/8/2p1p3/8/2PP4/8/8/4K3 w - -", 0x33, false, false}, // two enemy pawns ahead beside
      {"4k3/3p4/8/8/2PP4/8/8/4K3 w - -", 0x33, false, false},   // a pawn in front on the file
      {"4k3/8/3P4/8/2PP4/8/8/4K3 w - -", 0x33, true, false},    // own pawn in front
      {"4k3/8/8/8/3P4/8/8/4K3 w - -", 0x33, true, false},
      {"4k3/8/8/8/3p4/8/4P3/4K3 b - -", 0x33, false, false},    // black d4 meets e2 ahead
  };
  for (const Case& test : cases) {
    const cPosition position = LoadFen(test.fen);
    const Colour c = ColourOf(position.board()[test.pawn]);
    EXPECT_EQ(test.passed, IsPassedPawn(position, test.pawn, c)) << test.fen;
    EXPECT_EQ(test.candidate, IsCandidatePasser(position, test.pawn, c)) << test.fen;
  }
}

TEST_F(PawnsTest, HashHitEqualsFreshAnalysis) {
  const std::vector<cPosition> positions = RandomPlayPositions(12, 60, 7);
  for (const cPosition& position : positions) {
    const PawnHashEntry& first = EvaluatePawns(position, 3);
    const PawnHashEntry* slot = &first;
    const PawnHashEntry& again = EvaluatePawns(position, 3);
    PawnHashEntry fresh;
    AnalysePawns(position, fresh);
    if (position.pieceCount[WHITE][PAWN] + position.pieceCount[BLACK][PAWN] > 0) {
      EXPECT_EQ(slot, &again);
    }
    ExpectSameEntry(fresh, again);
  }
}

}  // namespace
