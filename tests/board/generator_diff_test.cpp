// The special generators and the check, pin and legality tests against
// make-and-test over the nodes of several trees.
#include <set>

#include "board_test_util.h"
#include "common/effort.h"

namespace {

using namespace board_test;

// Runs each special generator and check, pin and legality test over the nodes that
// ForEachSpecialNode reaches from kFens, and compares it with a reference built by making and
// unmaking moves or by lifting a piece off the board. The evasion, capture and quiet-check
// generators are compared as multisets of move codes, so order is ignored but a repeated move is
// not. IsLegal and GivesCheck are checked move by move. FindPin and FindDiscoveredCheck are
// checked square by square. ByEffort picks the depth and the per-case node cap for each tree, and
// several tests skip nodes where the side to move is in check.
constexpr int kDepth = ByEffort(3, 2);
constexpr long kMaxNodesPerCase = ByEffort(6000, 1000);

// Beside the shared positions.
const char* const kFens[] = {
    "r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4",
    "4k3/8/8/2KPp2r/8/8/8/8 w - e6 0 1",
    "8/8/8/3k4/2Pp4/8/B7/6K1 b - c3 0 1",
    "8/8/8/3k4/2Pp4/8/8/6K1 b - c3 0 1",
};

// Castling and en passant count as not quiet even though neither records a captured piece here, so
// the quiet-check comparison leaves them out.
bool IsQuiet(MoveCode m) {
  return MoveCaptured(m) == 0 && MovePromotion(m) == 0 && !MoveIsCastling(m) && !MoveIsEnPassant(m);
}

bool GivesCheckByMake(cPosition& p, MoveCode m) {
  MoveUndo undo;
  MakeMove(p, m, undo);
  // After MakeMove the side to move is the defender, so this asks whether the mover, now
  // p.opponent, attacks the defender's king.
  bool check = IsSquareAttacked(p, p.KingSquare(static_cast<Colour>(p.sideToMove)), static_cast<Colour>(p.opponent));
  // Unmaking before returning leaves the caller's node as it was, so the walk can go on using it.
  UnmakeMove(p, m, undo);
  return check;
}

// Is the piece on s the only thing between its king and an enemy slider?
bool PinnedByLifting(const cPosition& p, Square s, Square king, Colour attacker) {
  cPosition lifted;
  CopyPosition(lifted, p);
  lifted.board()[s] = EMPTY_SQUARE;
  // The piece lists are rebuilt so that they agree with the emptied square before any attack is
  // asked about.
  BuildPieceLists(lifted);
  // The second condition means a king that is already attacked with the piece in place never
  // counts as pinned or discovered.
  return IsSquareAttacked(lifted, king, attacker) && !IsSquareAttacked(p, king, attacker);
}

template <class Check>
void ForEachNode(Check&& check) {
  ForEachSpecialNode(kFens, kDepth, kMaxNodesPerCase, check);
}

// A multiset keeps repeated codes, so a move generated twice makes the comparison fail instead of
// being folded away.
std::multiset<MoveCode> AsSet(const std::vector<MoveCode>& v) { return {v.begin(), v.end()}; }

TEST(GeneratorDiff, EvasionsAreExactlyTheLegalMovesInCheck) {
  long inCheck = 0;
  ForEachNode([&](cPosition& p, const char* fen) {
    // This holds at every node, including those not in check, before the not-in-check nodes are
    // dropped.
    EXPECT_EQ(IsInCheck(p), p.checkerCount != 0) << fen;
    if (p.checkerCount == 0) return;
    ++inCheck;
    std::vector<MoveCode> evasions = Generate(p, GenerateEvasions);
    EXPECT_EQ(AsSet(evasions), AsSet(LegalByMake(p))) << fen;
    // Building a set drops duplicates, so a smaller size means some evasion was emitted more than
    // once.
    EXPECT_EQ(std::set<MoveCode>(evasions.begin(), evasions.end()).size(), evasions.size()) << "duplicates";
  });
  // This guards against trees that hardly reach check, which would let the comparison pass on
  // almost nothing.
  EXPECT_GT(inCheck, 50);
}

TEST(GeneratorDiff, IsLegalAgreesWithMakeApartFromEnPassantDiagonals) {
  ForEachNode([&](cPosition& p, const char* fen) {
    if (p.checkerCount != 0) return;
    for (MoveCode m : Generate(p, GenerateMoves)) {
      bool truth = LeavesKingSafe(p, m);
      // The make-based legality test has no exceptions and must match the truth for every move.
      EXPECT_EQ(IsLegalByMake(p, m), truth);
      // Only one direction is excused: an en-passant capture that IsLegal accepts while it really
      // exposes the king.
      if (MoveIsEnPassant(m) && !truth && IsLegal(p, m)) continue;   // the documented blind spot
      EXPECT_EQ(IsLegal(p, m), truth) << fen << " " << Text(m);
    }
  });
}

// No under-promotions among the captures.
TEST(GeneratorDiff, CapturesAreTheCapturesAndQueenPromotions) {
  ForEachNode([&](cPosition& p, const char* fen) {
    // The expected list holds every non-promoting capture plus every queen promotion, whether or
    // not it captures.
    std::vector<MoveCode> expected;
    for (MoveCode m : Generate(p, GenerateMoves))
      if ((MoveCaptured(m) != 0 && MovePromotion(m) == 0) || MovePromotion(m) == QUEEN) expected.push_back(m);
    EXPECT_EQ(AsSet(Generate(p, GenerateCaptures)), AsSet(expected)) << fen;
  });
}

TEST(GeneratorDiff, QuietChecksAreTheLegalQuietChecks) {
  ForEachNode([&](cPosition& p, const char* fen) {
    if (p.checkerCount != 0) return;
    std::vector<MoveCode> all = Generate(p, GenerateMoves);
    std::set<MoveCode> pseudo(all.begin(), all.end());
    std::multiset<MoveCode> generatedLegal, expected;
    for (MoveCode m : Generate(p, GenerateQuietChecks)) {
      // Each quiet check must also come out of the full generator and be quiet. The generator
      // itself may emit moves that leave the king unsafe.
      EXPECT_TRUE(pseudo.count(m) && IsQuiet(m)) << fen << " " << Text(m);
      // Only the legal generated moves are compared, so unsafe extras are tolerated but a missing
      // legal quiet check is not.
      if (LeavesKingSafe(p, m)) generatedLegal.insert(m);
    }
    for (MoveCode m : all)
      if (IsQuiet(m) && LeavesKingSafe(p, m) && GivesCheckByMake(p, m)) expected.insert(m);
    EXPECT_EQ(generatedLegal, expected) << fen;
  });
}

// GivesCheck judges a promotion as the pawn and sees neither the castling
// rook nor a line opened through the square of a pawn taken en passant.
TEST(GeneratorDiff, GivesCheckAgreesApartFromDocumentedKinds) {
  long checks = 0;
  ForEachNode([&](cPosition& p, const char* fen) {
    MoveEntry list[MAX_MOVES];
    // Only legal moves are tested, so GivesCheckByMake never makes a move that leaves the mover's
    // king attacked.
    MoveEntry* end = GenerateLegalMoves(p, list);
    for (MoveEntry* e = list; e != end; ++e) {
      MoveCode m = e->move;
      bool truth = GivesCheckByMake(p, m);
      bool claimed = GivesCheck(p, m);
      checks += truth;
      bool documented = MovePromotion(m) != 0 || MoveIsCastling(m) || MoveIsEnPassant(m);
      // A promotion, castling or en-passant move may have a real check that GivesCheck misses. A
      // claimed check that does not happen still fails.
      if (documented && truth && !claimed) continue;
      EXPECT_EQ(claimed, truth) << fen << " " << Text(m);
    }
  });
  EXPECT_GT(checks, 100);
}

TEST(GeneratorDiff, PinsAndDiscoveredChecksMatchLifting) {
  ForEachNode([&](cPosition& p, const char* fen) {
    if (p.checkerCount != 0) return;
    Colour side = static_cast<Colour>(p.sideToMove);
    Square king = p.KingSquare(side), enemyKing = p.KingSquare(side ^ 1);
    // The walk starts from the king's list head. Values of 120 and above are not board squares
    // (the highest is 0x77, or 119), so they are skipped, as is the king itself.
    for (int s = p.next(ListHead(side * 8 + KING)); s != LIST_END; s = p.next(s)) {
      if (s >= 120 || s == king) continue;
      int pin = FindPin(p, s);
      // A pin exists exactly when lifting the piece lets the opponent attack the side's own king.
      EXPECT_EQ(pin != 0, PinnedByLifting(p, s, king, side ^ 1)) << fen << " square " << s;
      if (pin) {
        // The returned pin value must be the step of the line that joins the square to the king.
        EXPECT_EQ(AttackInfo(s, king).step, pin);
      }
      int discovered = FindDiscoveredCheck(p, s);
      // The same lifting test against the enemy king, with the side to move as attacker, gives the
      // discovered check.
      EXPECT_EQ(discovered != 0, PinnedByLifting(p, s, enemyKing, side)) << fen << " square " << s;
      if (discovered) {
        EXPECT_EQ(AttackInfo(s, enemyKing).step, discovered);
      }
    }
  });
}

}  // namespace
