// "bench": a fixed set of positions, each searched with 100 s on the clocks.
#include <cstring>
#include <string>

#include "board/fen.h"
#include "platform/output.h"
#include "search/search_globals.h"
#include "uci/bench.h"
#include "uci/san.h"
#include "uci/uci.h"

// Whether a row is checked as coordinate text or as SAN depends on the shape of its text, not on
// its row index. "d5d6" is read as coordinates, while "exf6" and "Bf8" are read as SAN.
const BenchPosition benchPositions[BENCH_POSITION_COUNT] = {
    {"r3kb1r/3n1pp1/p6p/2pPp2q/Pp2N3/3B2PP/1PQ2P2/R3K2R w KQkq", "d5d6"},
    {"1k1r3r/pp2qpp1/3b1n1p/3pNQ2/2pP1P2/2N1P3/PP4PP/1K1RR3 b", "d6b4"},
    {"r6k/pp4p1/2p1b3/3pP3/7q/P2B3r/1PP2Q1P/2K1R1R1 w", "f2c5"},
    {"1nr5/2rbkppp/p3p3/Np6/2PRPP2/8/PKP1B1PP/3R4 b", "e6e5"},
    {"2r2rk1/1p1bq3/p3p2p/3pPpp1/1P1Q4/P7/2P2PPP/2R1RBK1 b", "d7b5"},
    {"3r1bk1/p4ppp/Qp2p3/8/1P1B4/Pq2P1P1/2r2P1P/R3R1K1 b", "e6e5"},
    {"r1b2r1k/pp2q1pp/2p2p2/2p1n2N/4P3/1PNP2QP/1PP2RP1/5RK1 w", "Nd1"},
    {"r2qrnk1/pp3ppb/3b1n1p/1Pp1p3/2P1P2N/P5P1/1B1NQPBP/R4RK1 w", "Bh3"},
    {"5nk1/Q4bpp/5p2/8/P1n1PN2/q4P2/6PP/1R4K1 w", "Qd4"},
    {"r3k2r/3bbp1p/p1nppp2/5P2/1p1NP3/5NP1/PPPK3P/3R1B1R b kq", "Bf8"},
    {"bn6/1q4n1/1p1p1kp1/2pPp1pp/1PP1P1P1/3N1P1P/4B1K1/2Q2N2 w", "h4"},
    {"3r2k1/pp2npp1/2rqp2p/8/3PQ3/1BR3P1/PP3P1P/3R2K1 b", "Rb6"},
    {"1r2r1k1/4ppbp/B5p1/3P4/pp1qPB2/2n2Q1P/P4PP1/4RRK1 b", "Nxa2"},
    {"r2qkb1r/1b3ppp/p3pn2/1p6/1n1P4/1BN2N2/PP2QPPP/R1BR2K1 w kq", "d5"},
    {"1r4k1/1q2bp2/3p2p1/2pP4/p1N4R/2P2QP1/1P3PK1/8 w", "Nxd6"},
    {"rn3rk1/pbppq1pp/1p2pb2/4N2Q/3PN3/3B4/PPP2PPP/R3K2R w KQ", "Qxh7+"},
    {"4r1k1/3b1p2/5qp1/1BPpn2p/7n/r3P1N1/2Q1RPPP/1R3NK1 b", "Qf3"},
    {"2k2b1r/1pq3p1/2p1pp2/p1n1PnNp/2P2B2/2N4P/PP2QPP1/3R2K1 w", "exf6"},
    {"2r2r2/3qbpkp/p3n1p1/2ppP3/6Q1/1P1B3R/PBP3PP/5R1K w", "Rxh7+"},
    {"2r1k2r/2pn1pp1/1p3n1p/p3PP2/4q2B/P1P5/2Q1N1PP/R4RK1 w q", "exf6"},
    {"2rr2k1/1b3ppp/pb2p3/1p2P3/1P2BPnq/P1N3P1/1B2Q2P/R4R1K b", "Rxc3"},
    {"2b1r1k1/r4ppp/p7/2pNP3/4Q3/q6P/2P2PP1/3RR1K1 w", "Nf6+"},
    {"6k1/5p2/3P2p1/7n/3QPP2/7q/r2N3P/6RK b", "Rxd2"},
    {"rq2rbk1/6p1/p2p2Pp/1p1Rn3/4PB2/6Q1/PPP1B3/2K3R1 w", "Bxh6"},
    {"rnbq2k1/p1r2p1p/1p1p1Pp1/1BpPn1N1/P7/2P5/6PP/R1B1QRK1 w", "Nxh7"},
    {"r2qrb1k/1p1b2p1/p2ppn1p/8/3NP3/1BN5/PPP3QP/1K3RR1 w", "e5"},
    {"8/1p3pp1/7p/5P1P/2k3P1/8/2K2P2/8 w", "f6"},
    {"8/pp2r1k1/2p1p3/3pP2p/1P1P1P1P/P5KR/8/8 w", "f5"},
    {"8/3p4/p1bk3p/Pp6/1Kp1PpPp/2P2P1P/2P5/5B2 b", "Bxe4"},
    {"5k2/7R/4P2p/5K2/p1r2P1p/8/8/8 b", "h3"},
    {"6k1/6p1/7p/P1N5/1r3p2/7P/1b3PP1/3bR1K1 w", "a6"},
    {"8/3b4/5k2/2pPnp2/1pP4N/pP1B2P1/P3K3/8 b", "f4"},
    {"6k1/4pp1p/3p2p1/P1pPb3/R7/1r2P1PP/3B1P2/6K1 w", "Bb4"},
    {"2k5/p7/Pp1p1b2/1P1P1p2/2P2P1p/3K3P/5B2/8 w", "c5"},
    {"8/5Bp1/4P3/6pP/1b1k1P2/5K2/8/8 w", "Kg4"},
};

namespace {

// The text must start with two squares, so "exf6" fails at the 'x'; characters after the fourth,
// such as a promotion letter, are allowed.
bool IsCoordinateText(const char* text) {
  return std::strlen(text) >= 4 && text[0] >= 'a' && text[0] <= 'h' && text[1] >= '1' && text[1] <= '8' &&
         text[2] >= 'a' && text[2] <= 'h' && text[3] >= '1' && text[3] <= '8';
}

// Over at most four characters, ignoring case; a shorter text must equal
// the other whole.
bool SameCoordinateText(const char* a, const char* b) {
  // A text that ends early matches only if the other ends at the same place: '\0' against a letter
  // fails, '\0' against '\0' succeeds.
  for (int i = 0; i < 4; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
    if (x == '\0') return true;
  }
  // Four equal characters match even when one text goes on, so "e7e8q" matches "e7e8".
  return true;
}

// The expected SAN is compared with its trailing '+' and '#' removed: "Qxh7+" becomes "Qxh7".
std::string WithoutCheckMark(std::string text) {
  while (!text.empty() && (text.back() == '+' || text.back() == '#')) text.pop_back();
  return text;
}

}  // namespace

// Prints "ok" for each position whose search finds the expected move and prints nothing for a
// miss. It returns false only when starting a search fails.
bool Bench(int limit) {
  currentSearchState = SEARCH_IDLE;
  // Any limit outside 1..34 runs all 35 positions: a limit of 0 or 35 runs 35, and a limit of 5
  // runs the first 5.
  int count = (limit >= 1 && limit < BENCH_POSITION_COUNT) ? limit : BENCH_POSITION_COUNT;
  for (int row = 0; row < count; ++row) {
    const BenchPosition& bench = benchPositions[row];
    ParsePosition(("fen " + std::string(bench.fen)).c_str());
    // SAN is formatted against this copy of the root position as it stood before the search.
    const cPosition before = rootPosition;
    MoveCode found = MOVE_NULL;
    // Both clocks are given 100000 ms.
    if (!ParseGo("go wtime 100000 btime 100000", &found)) return false;
    bool same;
    if (IsCoordinateText(bench.expected)) {
      char text[16];
      same = SameCoordinateText(FormatMove(found, text), bench.expected);
    } else {
      // A null or absent move never counts as a match.
      same = found != MOVE_NULL && found != MOVE_NONE &&
             FormatSan(before, found) == WithoutCheckMark(bench.expected);
    }
    if (same) Print("ok\n");
  }
  return true;
}
