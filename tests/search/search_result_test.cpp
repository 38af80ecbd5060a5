// Whole searches with one thread: mates found and shown, every move shown
// or answered legal, determinism, limits and MultiPV output.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "board/engine_params.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "search/alphabeta.h"
#include "search/node.h"
#include "search/hash.h"
#include "search/search_globals.h"
#include "search_fixture.h"

namespace {

using SearchResultTest = SearchTest;

// Only the depth is set; every other limit keeps the GoLimits default.
GoLimits Depth(u32 depth) {
  GoLimits limits;
  limits.depth = depth;
  return limits;
}

GoLimits Nodes(u32 nodes) {
  GoLimits limits;
  limits.nodes = nodes;
  return limits;
}

// Plays the texts from the FEN; false (with a failure) at the first move
// that is not legal there. The final position is left in `end`.
bool PlayLegally(const std::string& fen, const std::vector<std::string>& moves, cPosition& end) {
  // Each found move is made on end in place, so the next text is matched against the moves of the
  // position reached so far; the undo record is discarded.
  end = LoadFen(fen);
  for (const std::string& text : moves) {
    bool found = false;
    for (MoveCode move : LegalMoves(end)) {
      if (MoveText(move) != text) continue;
      MoveUndo undo;
      MakeMove(end, move, undo);
      found = true;
      break;
    }
    // Adds its own failure, so callers that only need the check may ignore the return value.
    if (!found) {
      ADD_FAILURE() << "illegal " << text << " in line from " << fen;
      return false;
    }
  }
  return true;
}

// Every shown variation, the best move and the ponder move are legal.
void ExpectAllLegal(const std::string& fen, const SearchResult& result) {
  cPosition end;
  // Each variation is replayed from the starting FEN, never from the end of the previous one.
  for (const std::string& line : result.pvLines()) PlayLegally(fen, PvMoves(line), end);
  // With no legal move at the root (mate or stalemate) the search must answer MOVE_NULL instead.
  const bool anyLegal = !LegalMoves(LoadFen(fen)).empty();
  if (!anyLegal) {
    EXPECT_EQ(result.bestMove, MOVE_NULL) << fen;
    return;
  }
  ASSERT_NE(result.bestMove, MOVE_NULL) << fen;
  std::vector<std::string> answer = {MoveText(result.bestMove)};
  if (result.ponderMove != MOVE_NULL && result.ponderMove != MOVE_NONE) answer.push_back(MoveText(result.ponderMove));
  // Best move and ponder move are played in order, so the ponder move is checked in the position
  // after the best move.
  PlayLegally(fen, answer, end);
}

// The line without its "time" and "nps" fields.
std::string WithoutTiming(const std::string& line) {
  // Drops each "time" or "nps" word together with the word after it and rejoins the rest with
  // single spaces and a trailing one: "info depth 5 score cp 200 time 2000 nodes 1234 nps 617 pv
  // e2e4" becomes "info depth 5 score cp 200 nodes 1234 pv e2e4 ".
  std::istringstream words(line);
  std::string result, word;
  while (words >> word) {
    if (word == "time" || word == "nps") {
      words >> word;
      continue;
    }
    result += word + " ";
  }
  return result;
}

// Whether the line begins with the head and then a score form.
bool HasForm(const std::string& line, const std::string& head) {
  if (line.rfind(head, 0) != 0) return false;
  std::istringstream rest(line.substr(head.size()));
  std::string kind;
  int value;
  // The head ends with "score ", so the next two words must be "cp" or "mate" followed by an
  // integer.
  return static_cast<bool>(rest >> kind >> value) && (kind == "cp" || kind == "mate");
}

TEST_F(SearchResultTest, MatesAreFoundShownAndEndInMate) {
  const struct {
    const char* fen;
    u32 depth;
    int mate;
    const char* move;
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3, 1, "a1a8"},
      {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 10", 5, 2, "d5f6"},
      {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", 5, 2, "g2g1"},
      {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 7, 3, "f8c5"},
      {"2r3k1/p4p2/3Rp2p/1p2P1pK/8/1P4P1/P3Q2P/1q6 b - - 0 1", 7, 3, "b1g6"},
  };
  for (const auto& c : cases) {
    SearchResult result = RunSearch(c.fen, Depth(c.depth));
    ASSERT_FALSE(result.pvLines().empty()) << c.fen;
    // Only the last, deepest line must show the mate; earlier iterations may not have found it
    // yet.
    const std::string last = result.pvLines().back();
    EXPECT_NE(last.find(" score mate " + std::to_string(c.mate) + " "), std::string::npos) << last;
    EXPECT_EQ(MoveText(result.bestMove), c.move) << c.fen;
    cPosition end;
    const std::vector<std::string> pv = PvMoves(last);
    ASSERT_TRUE(PlayLegally(c.fen, pv, end));
    // A mate in N moves takes 2N − 1 plies: mate 3 gives a five-move variation.
    EXPECT_EQ(pv.size(), static_cast<std::size_t>(2 * c.mate - 1)) << last;
    EXPECT_TRUE(LegalMoves(end).empty() && IsInCheck(end)) << "variation does not end in mate: " << last;
    ExpectAllLegal(c.fen, result);
  }
}

TEST_F(SearchResultTest, EveryAnswerAndVariationIsLegal) {
  const struct {
    const char* fen;
    GoLimits limits;
    std::vector<std::string> searchMoves;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", Depth(6), {}},
      {"r3kb1r/3n1pp1/p6p/2pPp2q/Pp2N3/3B2PP/1PQ2P2/R3K2R w KQkq - 0 1", Depth(6), {}},
      {"4k3/8/8/8/8/8/4q3/4K3 w - - 0 1", Depth(6), {}},                  // in check, one reply
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", Depth(4), {}},   // mated
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", Depth(4), {}},                  // stalemate
      {"7B/8/8/8/3Pp3/2k5/8/4K3 b - d3 0 1", Depth(6), {}},              // en passant opens a diagonal
      {"4k3/8/8/8/8/8/r7/R3K3 w - - 0 1", Depth(5), {"e1d1", "a1a2", "e1f1"}},
      // "searchmoves" in check: only the legal one of the named moves counts.
      {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", Depth(5), {"e1e2", "e1f2", "e1d2", "e1d1"}},
      {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", Depth(5), {"e1d1"}},   // none legal: all moves
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    SearchResult result = RunSearch(c.fen, c.limits, c.searchMoves);
    ExpectAllLegal(c.fen, result);
    // With a single named move the illegal "e1d1" case falls back to all moves, so membership is
    // checked only when more than one move is named.
    if (c.searchMoves.size() > 1 && result.bestMove != MOVE_NULL) {
      EXPECT_NE(std::find(c.searchMoves.begin(), c.searchMoves.end(), MoveText(result.bestMove)),
                c.searchMoves.end());
    }
  }
}

TEST_F(SearchResultTest, NodeLimitsFromOneToFiftyAnswerLegalMoves) {
  const char* fens[] = {"r3kb1r/3n1pp1/p6p/2pPp2q/Pp2N3/3B2PP/1PQ2P2/R3K2R w KQkq - 0 1",
                        "4k3/8/8/8/8/8/4q3/4K3 w - - 0 1", "7B/8/8/8/3Pp3/2k5/8/4K3 b - d3 0 1"};
  // Fifty node limits on each of three positions: 150 searches, every one with its answer checked.
  for (const char* fen : fens)
    for (u32 nodes = 1; nodes <= 50; ++nodes) {
      SCOPED_TRACE(std::string(fen) + " nodes " + std::to_string(nodes));
      ExpectAllLegal(fen, RunSearch(fen, Nodes(nodes)));
    }
}

TEST_F(SearchResultTest, SameDepthSameLinesEveryRun) {
  const char* fen = "r2qrnk1/pp3ppb/3b1n1p/1Pp1p3/2P1P2N/P5P1/1B1NQPBP/R4RK1 w - - 0 1";
  std::vector<std::string> first;
  for (int run = 0; run < 3; ++run) {
    // SetUp clears the hash only once per test, so each run clears it again to start from the same
    // table.
    theHash.Clear();
    std::vector<std::string> lines;
    // Timing fields differ between runs, so only the rest of each line is compared.
    for (const std::string& line : RunSearch(fen, Depth(7)).pvLines()) lines.push_back(WithoutTiming(line));
    ASSERT_FALSE(lines.empty());
    if (run == 0) first = lines;
    else EXPECT_EQ(lines, first);
  }
}

TEST_F(SearchResultTest, DepthOneSearchesOneIterationOfTwoPlies) {
  SearchResult result = RunSearch("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", Depth(1));
  ASSERT_FALSE(result.pvLines().empty());
  // Every line, not just the last, must carry depth 2.
  for (const std::string& line : result.pvLines()) EXPECT_EQ(line.rfind("info depth 2 ", 0), 0u) << line;
}

TEST_F(SearchResultTest, MultiPvShowsThreeLinesInItsOwnForm) {
  // Set after SetUp, which resets engineParams for each test, so the value holds for this test
  // only.
  engineParams.multiPvLines = 3;
  SearchResult result = RunSearch("r3kb1r/3n1pp1/p6p/2pPp2q/Pp2N3/3B2PP/1PQ2P2/R3K2R w KQkq - 0 1", Depth(4));
  ExpectAllLegal("r3kb1r/3n1pp1/p6p/2pPp2q/Pp2N3/3B2PP/1PQ2P2/R3K2R w KQkq - 0 1", result);
  std::vector<std::string> lines = result.pvLines();
  ASSERT_GE(lines.size(), 3u);
  const std::size_t n = lines.size();
  // The first of the three lines keeps the plain form; only the second and third carry their
  // multipv number.
  EXPECT_TRUE(HasForm(lines[n - 3], "info depth 4 score ")) << lines[n - 3];
  EXPECT_TRUE(HasForm(lines[n - 2], "info multipv 2 depth 4  score ")) << lines[n - 2];
  EXPECT_TRUE(HasForm(lines[n - 1], "info multipv 3 depth 4  score ")) << lines[n - 1];
  // The three lines start with three different moves.
  std::vector<std::string> heads = {PvMoves(lines[n - 3])[0], PvMoves(lines[n - 2])[0], PvMoves(lines[n - 1])[0]};
  // After sorting, std::unique returns end only when no two heads are equal.
  std::sort(heads.begin(), heads.end());
  EXPECT_EQ(std::unique(heads.begin(), heads.end()), heads.end());
}

TEST_F(SearchResultTest, MultiPvNeverShowsAnEarlierSearchsLines) {
  engineParams.multiPvLines = 4;
  // The first search fills four lines in the first position; the second, in another position, must
  // print nothing left over from it.
  RunSearch("r3kb1r/3n1pp1/p6p/2pPp2q/Pp2N3/3B2PP/1PQ2P2/R3K2R w KQkq - 0 1", Depth(4));
  // A position with other moves: every line printed must be legal here.
  const char* fen = "4k3/8/8/8/8/8/4q3/R3K2R w KQ - 0 1";
  SearchResult result = RunSearch(fen, Depth(3));
  ExpectAllLegal(fen, result);
}

TEST_F(SearchResultTest, OneLegalMoveEndsATimedSearchAtIterationFive) {
  GoLimits limits;
  // Only wtime is set, so the search is timed rather than depth-limited.
  limits.wtime = 600000;   // plenty: only the single-move rule can end it
  SearchResult result = RunSearch("4k3/8/8/8/8/8/4q3/4K3 w - - 0 1", limits);
  ASSERT_FALSE(result.pvLines().empty());
  // The search stops after iteration five although the clock leaves far more time.
  EXPECT_EQ(searchProgress.iterationDepth.load(), 5);
  EXPECT_EQ(MoveText(result.bestMove), "e1e2");
}

}  // namespace

namespace {

TEST_F(SearchResultTest, EnPassantThatOpensADiagonalIsNotLegalInTheTree) {
  cPosition position = LoadFen("7B/8/8/8/3Pp3/2k5/8/4K3 b - d3 0 1");
  MoveEntry moves[512];
  MoveEntry* end = GenerateMoves(position, moves);
  int enPassant = 0;
  for (MoveEntry* m = moves; m < end; ++m) {
    if (!MoveIsEnPassant(m->move)) continue;
    ++enPassant;
    // The generator produces this en passant capture, but IsLegalMove must reject it.
    EXPECT_FALSE(IsLegalMove(position, m->move));
  }
  // Exactly one en passant move is generated, so the check above runs exactly once.
  EXPECT_EQ(enPassant, 1);
}

}  // namespace
