/*
 * Search-test machinery over the engine's global state: SetUpTestSuite fills the tables, sizes
 * theHash and points input at a silent pipe once per suite, and SetUp resets engineParams, theHash
 * and the search state before each test. RunSearch loads a FEN into the global position, searches
 * with stdout captured, splits the text into lines and copies the best and ponder moves out of
 * searchProgress. The remaining helpers convert between generated moves and printed text, so tests
 * can replay what the engine showed.
 */
#include "search_fixture.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include <sstream>

#include "board/engine_params.h"
#include "board/fen.h"
#include "board/init.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "eval/king_safety.h"
#include "eval/pawns.h"
#include "platform/input.h"
#include "search/hash.h"
#include "search/search_globals.h"
#include "uci/capture_output.h"
#include "uci/options.h"

// Starts from DefaultEngineParameters for rootSide and then overrides only the book,
// evaluation-cache and thread-count fields.
void SetSearchDefaults(Colour rootSide) {
  engineParams = DefaultEngineParameters(rootSide);
  engineParams.useBook = 0;
  engineParams.staticEvalCache = 0;
  engineParams.maxCpus = 1;
}

std::vector<std::string> SearchResult::pvLines() const {
  std::vector<std::string> result;
  for (const std::string& line : lines)
    if (line.rfind("info depth", 0) == 0 || line.rfind("info multipv", 0) == 0) result.push_back(line);
  return result;
}

SearchResult RunSearch(const std::string& fen, const GoLimits& limits, const std::vector<std::string>& searchMoves) {
  SearchResult result{};
  // On a bad FEN the result stays value-initialised: no lines and zeroed moves.
  if (!SetFen(fen.c_str())) {
    ADD_FAILURE() << "bad FEN " << fen;
    return result;
  }
  std::vector<MoveCode> named;
  for (const std::string& text : searchMoves) named.push_back(ParseMove(text.c_str()));
  // MOVE_NULL terminates the named list, so an empty searchMoves passes a list holding only the
  // terminator.
  named.push_back(MOVE_NULL);
  std::string text = CaptureOutput([&] {
    // ResetSearch runs inside the capture, so anything it prints lands in the text as well.
    ResetSearch();
    SearchWithLimits(limits, named.data());
  });
  // Set back after every search so the next RunSearch or test starts from an idle state.
  currentSearchState = SEARCH_IDLE;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) result.lines.push_back(line);
  result.bestMove = searchProgress.bestMove;
  result.ponderMove = searchProgress.ponderMove;
  return result;
}

std::vector<MoveCode> LegalMoves(cPosition position) {
  MoveEntry moves[512];
  // GenerateMoves returns one past the last entry written; a generated move is kept only when
  // IsLegalByMake accepts it.
  MoveEntry* end = GenerateMoves(position, moves);
  std::vector<MoveCode> legal;
  for (MoveEntry* m = moves; m != end; ++m)
    if (IsLegalByMake(position, m->move)) legal.push_back(m->move);
  return legal;
}

std::vector<std::string> PvMoves(const std::string& line) {
  std::vector<std::string> moves;
  std::size_t at = line.find(" pv ");
  if (at == std::string::npos) return moves;
  // at + 4 skips " pv " itself; a line without it yields no moves.
  std::istringstream stream(line.substr(at + 4));
  for (std::string move; stream >> move;) moves.push_back(move);
  return moves;
}

std::string MoveText(MoveCode move) {
  char text[16];
  return FormatMove(move, text);
}

void SearchTest::SetUpTestSuite() {
  InitBoardTables();
  InitKingSafety();
  AllocPawnTables(8);
  theHash.Resize(16);
  UseQuietInput();
}

void UseQuietInput() {
  // A pipe that never delivers a line: the searches poll it and find nothing.
  static int quietInput[2] = {-1, -1};
#ifdef _WIN32
  // The static pair keeps both ends open for the whole process, so reads find no data yet never
  // reach end of input; a failed pipe leaves the input descriptor unchanged.
  if (quietInput[0] < 0 && _pipe(quietInput, 4096, _O_BINARY) != 0) return;
#else
  if (quietInput[0] < 0 && ::pipe(quietInput) != 0) return;
#endif
  SetInputDescriptor(quietInput[0]);
}

void SearchTest::SetUp() {
  // engineParams, theHash and the search state are globals, so each test resets them here before
  // it can change them.
  SetSearchDefaults();
  theHash.Clear();
  currentSearchState = SEARCH_IDLE;
}
