// Perft node counts of public test positions, standard and Chess960. The
// counts were taken from the public perft tables and checked with an
// independent engine.
#include <vector>

#include "board_test_util.h"
#include "common/effort.h"

namespace {

using namespace board_test;

// Runs Perft from each table position and compares the node count at each depth with its listed
// value, using one value-parameterised test over two suites, standard and Chess960. Each case
// copies rootPosition after SetPosition and counts on that copy. Depth 1 always runs. Deeper
// depths stop at the first listed count above kNodeBudget, which is smaller under an emulator or
// at low effort. Test names come from the case names.
struct PerftCase {
  const char* name;
  const char* fen;
  std::vector<u64> counts;   // counts[d - 1] for depth d
};

// Deep counts in the optimised build only; under an emulator every table
// entry still runs, to a smaller depth.
constexpr u64 kNodeBudget = EMULATED_BUILD ? 20'000'000 : ByEffort<u64>(200'000'000, 1'500'000);

// Each count list starts at depth 1. For example, the start position must give 20 moves at depth 1
// and 400 at depth 2. The mirrored promotion case must repeat the counts of its colour-swapped
// twin.
const PerftCase kCases[] = {
    {"StartPosition", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     {20, 400, 8902, 197281, 4865609, 119060324}},
    {"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
     {48, 2039, 97862, 4085603, 193690690}},
    {"EnPassantAndPins", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238, 674624, 11030083}},
    {"Promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
     {6, 264, 9467, 422333, 15833292}},
    {"PromotionsMirrored", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
     {6, 264, 9467, 422333, 15833292}},
    {"Position5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487}},
    {"Position6", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
     {46, 2079, 89890, 3894594}},
    {"IllegalEnPassant1", "3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", {18, 92, 1670, 10138, 185429, 1134888}},
    {"IllegalEnPassant2", "8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1", {13, 102, 1266, 10276, 135655, 1015133}},
    {"EnPassantGivesCheck", "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", {15, 126, 1928, 13931, 206379, 1440467}},
    {"EnPassantOnPinnedRank", "8/8/8/KPp4r/8/8/8/7k w - c6 0 2", {4, 56, 259, 4225, 23591, 403440}},
    {"ShortCastlingGivesCheck", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", {15, 66, 1198, 6399, 120330, 661072}},
    {"LongCastlingGivesCheck", "3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", {16, 71, 1286, 7418, 141077, 803711}},
    {"CastlingRights", "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", {26, 1141, 27826, 1274206}},
    {"CastlingPrevented", "r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", {44, 1494, 50509, 1720476}},
    {"PromoteOutOfCheck", "2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", {11, 133, 1442, 19174, 266199, 3821001}},
    {"DiscoveredCheck", "8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", {29, 165, 5160, 31961, 1004658}},
    {"PromoteToGiveCheck", "4k3/1P6/8/8/8/8/K7/8 w - - 0 1", {9, 40, 472, 2661, 38983, 217342}},
    {"UnderPromoteToCheck", "8/P1k5/K7/8/8/8/8/8 w - - 0 1", {6, 27, 273, 1329, 18135, 92683}},
    {"SelfStalemate", "K1k5/8/P7/8/8/8/8/8 w - - 0 1", {2, 6, 13, 63, 382, 2217}},
    {"StalemateAndMate", "8/k1P5/8/1K6/8/8/8/8 w - - 0 1", {10, 25, 268, 926, 10857, 43261, 567584}},
    {"DoubleCheck", "8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", {37, 183, 6559, 23527}},
};

// Castling rights here name rook files by letter (H, F, E and so on) or by KQkq, and the perft
// counts exercise both readings.
const PerftCase kChess960Cases[] = {
    {"Frc1", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", {21, 528, 12189, 326672, 8146062}},
    {"Frc2", "2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9", {21, 807, 18002, 667366}},
    {"Frc3", "b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9", {20, 479, 10471, 273318, 6417013}},
    {"Frc4", "qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9", {22, 593, 13440, 382958}},
    {"Frc5", "1nbbnrkr/p1p1ppp1/3p4/1p3P1p/3Pq2P/8/PPP1P1P1/QNBBNRKR w HFhf - 0 9", {28, 1120, 31058, 1171749}},
    {"Frc6", "qnbnr1kr/ppp1b1pp/4p3/3p1p2/8/2NPP3/PPP1BPPP/QNB1R1KR w HEhe - 1 9", {29, 899, 26578, 824055}},
    {"FrcStart", "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", {20, 400, 9006, 201143, 4975808}},
    {"KingNextToQueenRook", "rk5r/8/8/8/8/8/8/RK5R w HAha - 0 1", {24, 479, 11099, 242723}},
    {"KingNextToKingRook", "r5kr/8/8/8/8/8/8/R5KR w HAha - 0 1", {24, 479, 11069, 242097}},
    {"EnemyRookInCorner", "1rk4r/8/8/8/8/8/8/rRK4R w HBhb - 0 1", {16, 445, 8189, 243342}},
    {"ShredderLettersAsKQ", "1r2kr2/8/8/8/8/8/8/1R2KR2 w KQkq - 0 1", {23, 439, 9747, 206869}},
    {"KingOnFRookOnG", "3k4/8/8/8/8/8/8/4RKR1 w G - 0 1", {23, 72, 1820, 9515, 263432}},
    {"KingOnFOnlyRookOnG", "4k3/8/8/8/8/8/8/5KR1 w G - 0 1", {13, 58, 1033, 5689, 105989}},
};

class PerftTest : public ::testing::TestWithParam<PerftCase> {};

TEST_P(PerftTest, NodeCountsMatch) {
  const PerftCase& c = GetParam();
  SetPosition(c.fen);
  cPosition position;
  // Perft works on this local copy, so rootPosition stays at the case's FEN.
  CopyPosition(position, rootPosition);
  for (size_t depth = 1; depth <= c.counts.size(); ++depth) {
    // Each table lists counts in increasing order, so stopping at the first over-budget depth
    // skips only the deeper ones. At a budget of 1,500,000 the start position runs depths 1 to 4
    // (197281) and stops before 4865609.
    if (depth > 1 && c.counts[depth - 1] > kNodeBudget) break;
    EXPECT_EQ(Perft(position, static_cast<int>(depth)), c.counts[depth - 1]) << c.name << " depth " << depth;
  }
}

// gtest builds the test names from this, so case names must be unique and use only letters, digits
// and underscores.
std::string CaseName(const ::testing::TestParamInfo<PerftCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Standard, PerftTest, ::testing::ValuesIn(kCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Chess960, PerftTest, ::testing::ValuesIn(kChess960Cases), CaseName);

}  // namespace
