// Worked entry numbers of the table format, one row per position.
#include <gtest/gtest.h>

#include "index_test_support.h"
#include "tablebases/index_plan.h"

using namespace index_test;

namespace {

// One row gives the table name, the side whose index function numbers the position, each side's
// men as text, the invert flag and the expected entry number.
struct Example {
  const char* name;
  int side;
  const char* first;    // the first-named side's men
  const char* second;
  u32 invert;
  u64 expected;
};

// Rows that share a number are images of one position. For kpk, e1/e2 and d1/d2 are file mirrors,
// and e8/e7 with invert 1 is the rank mirror read with the colours' roles exchanged (all 10,487).
// knnnkn and kbbnkp list like men in either order. kqrkqr gives the same number with either
// invert, because pawnless tables ignore it. kbbnkp and kqrpkq change number with invert because
// they have pawns. In krpkbn and knnknp, swapping the squares of two unlike men changes the number
// by 523.
const Example examples[] = {
    // three to five men
    {"kbkp", 0, "Ke1 Bc4", "Kg6 Pb5", 0, 597822},
    {"kpk", 0, "Ke1 Pe2", "Ke8", 0, 10487},
    {"kpk", 0, "Kd1 Pd2", "Kd8", 0, 10487},
    {"kpk", 0, "Ke8 Pe7", "Ke1", 1, 10487},
    {"kpk", 1, "Ke1 Pe2", "Ke8", 0, 10854},
    {"krk", 0, "Kd4 Rf8", "Kh8", 0, 27035},
    {"krk", 0, "Kd4 Ra8", "Kh8", 0, 27030},
    {"krk", 0, "Kd4 Ra7", "Kh8", 0, 27023},
    {"knk", 0, "Kc3 Nh1", "Ka5", 0, 19985},
    {"knk", 0, "Kc3 Na8", "Ke1", 0, 19985},
    // K1 above the diagonal: reflected (a legal knight square; c5 would attack e6)
    {"knk", 0, "Kb3 Nc6", "Ke6", 0, 15043},
    {"knk", 0, "Kc2 Nf3", "Kf5", 0, 15043},
    {"kqk", 0, "Ka1 Qh8", "Kc1", 0, 56},
    {"knk", 1, "Kc1 Nh8", "Ka1", 0, 61},
    {"kbbnk", 1, "Ke1 Ba2 Bh7 Nb1", "Ka1", 0, 309442},
    {"kbbnk", 1, "Ke1 Ba2 Bh7 Ng8", "Ka1", 0, 312788},
    {"knpkp", 1, "Ke1 Nb1 Pc4", "Kg8 Pf6", 0, 14619136},
    {"knpkp", 1, "Ke8 Nb8 Pc5", "Kg1 Pf3", 1, 14619136},
    {"kppkp", 0, "Ke1 Pa2 Ph5", "Ke8 Pd7", 0, 10816436},
    {"kqrrk", 0, "Ka1 Qh8 Rd5 Rb7", "Kc1", 0, 55688},
    {"kqrrk", 0, "Kd4 Qg1 Re8 Rf8", "Kh8", 0, 43177645},
    // six men, two against two
    {"knnknn", 0, "Kb3 Na1 Nh2", "Kf6 Nc7 Ng4", 0, 764980988},
    {"knnknn", 0, "Kc2 Na1 Nb8", "Kf6 Ng3 Nd7", 0, 764980988},
    {"kbnknn", 1, "Ke1 Ba2 Nb1", "Ka8 Nh1 Ng8", 0, 149094488},
    {"kbnknn", 0, "Ke1 Ba2 Nb1", "Ka8 Nh1 Ng8", 0, 1219264161},
    {"krpkbn", 0, "Kc1 Ra7 Pe4", "Kg8 Bb5 Nh3", 0, 1656891248},
    {"krpkbn", 0, "Kc1 Ra7 Pe4", "Kg8 Bh3 Nb5", 0, 1656891771},
    {"krpkbn", 1, "Kc1 Ra7 Pe4", "Kg8 Bb5 Nh3", 0, 15576491108ull},
    {"knnknp", 0, "Kb1 Nc3 Nd2", "Kg7 Na6 Ph4", 0, 479552449},
    {"knnknp", 0, "Kb1 Nc3 Nd2", "Kg7 Nh4 Pa6", 0, 479552972},
    {"kbpknp", 1, "Ke1 Bc4 Pb2", "Kg8 Nd5 Pf6", 0, 815212467},
    {"kbpknp", 1, "Ke8 Bc5 Pb7", "Kg1 Nd4 Pf3", 1, 815212467},
    {"kbpknp", 1, "Kd1 Bf4 Pg2", "Kb8 Ne5 Pc6", 0, 815212467},
    {"krbkrp", 0, "Kd8 Re7 Ba1", "Kh6 Rb3 Pg3", 0, 17551853258ull},
    {"kqrkqr", 0, "Kd4 Qf1 Ra2", "Kh8 Qc7 Rh1", 0, 5300834179ull},
    {"kqrkqr", 0, "Kd4 Qf1 Ra2", "Kh8 Qc7 Rh1", 1, 5300834179ull},
    {"kppkpp", 1, "Ke1 Pa2 Ph5", "Ke8 Pd7 Pc6", 0, 243161834},
    {"kppkpp", 0, "Ke8 Pd7 Pc6", "Ke1 Pa2 Ph5", 1, 243161834},
    {"krrkpp", 0, "Kd8 Re7 Rf7", "Kh8 Pa2 Pb2", 0, 3428427408ull},
    {"krrkpp", 0, "Kd8 Re8 Rf8", "Kh8 Pa2 Pb2", 0, 3428809800ull},
    // six men, three against one
    {"knnnkn", 0, "Kb1 Nc3 Nd3 Ne4", "Kh8 Na8", 0, 152524020},
    {"knnnkn", 0, "Kb1 Ne4 Nc3 Nd3", "Kh8 Na8", 1, 152524020},
    {"knnnkn", 0, "Kg8 Nf6 Ne6 Nd5", "Ka1 Nh1", 0, 152524020},
    {"knnnkn", 0, "Ka2 Nc3 Nc4 Nd5", "Kh8 Nh1", 0, 152524020},
    {"knnnkn", 0, "Kb1 Nc3 Nd3 Ng5", "Kd2 Na8", 0, 65476953},
    {"kbbnkp", 1, "Ke1 Bc1 Bf1 Ng1", "Ke8 Pd5", 0, 1134117353},
    {"kbbnkp", 1, "Ke1 Bf1 Bc1 Ng1", "Ke8 Pd5", 0, 1134117353},
    {"kbbnkp", 1, "Ke1 Bc1 Bf1 Ng1", "Ke8 Pd5", 1, 8547977816ull},
    {"kbbnkn", 1, "Ke1 Bc1 Bf1 Ng1", "Ke8 Nd5", 0, 1238516666},
    {"kqrpkq", 0, "Kg1 Qd1 Ra1 Ph2", "Ke8 Qb8", 0, 987017901},
    {"kqrpkq", 0, "Kg1 Qd1 Ra1 Ph2", "Ke8 Qb8", 1, 14167551061ull},
    {"krbnkr", 1, "Kc6 Ra1 Bb2 Nh3", "Kd4 Rf8", 0, 5657628525ull},
    {"kpppkq", 1, "Kc2 Pa2 Pb3 Pg2", "Kf6 Qh1", 0, 1202055090},
    {"kqqqkq", 0, "Ka1 Qh1 Qh2 Qh3", "Kd8 Qa8", 0, 35794362},
};

// The fixture provides the indexing tables that Index relies on.
class WorkedExamples : public IndexTablesReady {};

// The failure message prints the whole row, so a mismatch names the exact position and flag.
TEST_F(WorkedExamples, EntryNumbers) {
  for (const Example& e : examples) {
    EXPECT_EQ(Index(e.name, e.side, e.first, e.second, e.invert), e.expected)
        << e.name << " side " << e.side << ": " << e.first << " / " << e.second << " invert " << e.invert;
  }
}

// A man of the side to move on a square its tables exclude (here the
// knight gives check) is reported, never numbered.
TEST_F(WorkedExamples, ExcludedSquaresAreNotAvailable) {
  EXPECT_EQ(Index("knk", 0, "Kb3 Nc5", "Ke6"), ENTRY_NOT_AVAILABLE);   // knight checks
  EXPECT_EQ(Index("kpk", 0, "Ke1 Pd7", "Ke8"), ENTRY_NOT_AVAILABLE);   // pawn checks
  EXPECT_EQ(Index("kpk", 0, "Ke1 Pe8", "Ka8"), ENTRY_NOT_AVAILABLE);   // pawn on rank 8
  EXPECT_EQ(Index("kbkp", 0, "Ke1 Bc4", "Kg6 Pb1"), ENTRY_NOT_AVAILABLE);   // tail pawn on rank 1
  EXPECT_EQ(Index("kqk", 0, "Ka1 Qh8", "Kb2"), ENTRY_NOT_AVAILABLE);   // kings touch
  EXPECT_EQ(Index("krkn", 0, "Ka1 Rh8", "Kc1 Nh8"), ENTRY_NOT_AVAILABLE);   // tail on the rook's square
  EXPECT_EQ(Index("knnk", 0, "Ka1 Nd4 Nd4", "Kh8"), ENTRY_NOT_AVAILABLE);   // like men on one square
  // Calls kqk's side-0 index function directly with raw list values that text cannot express: a
  // queen on 64, one past h8, and a king of 0xFFFFFFFF. Both must be reported as
  // ENTRY_NOT_AVAILABLE rather than numbered.
  SquareList first = ListFromText("Ka1 Qh8"), second = ListFromText("Kc1");
  first[SquareListSlot(QUEEN)] = 64;
  const IndexFunction kqk = tablebaseDescriptors[FindTableByName("kqk")].indexFunctions[0];
  EXPECT_EQ(kqk(first, second, NO_EN_PASSANT, 0), ENTRY_NOT_AVAILABLE);
  // Puts the queen back on h8, so that only the king is off the board in the second call.
  first[SquareListSlot(QUEEN)] = 63;
  first[SQUARE_LIST_KING] = 0xFFFFFFFFu;
  EXPECT_EQ(kqk(first, second, NO_EN_PASSANT, 0), ENTRY_NOT_AVAILABLE);
}

}  // namespace
