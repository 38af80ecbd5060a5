#include <cstdio>
#include <cstring>

#include "board/engine_params.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "book/book.h"
#include "platform/output.h"
#include "search/root_moves.h"
#include "search/search_globals.h"
#include "search/search_start.h"
#include "uci/options.h"
#include "uci/uci.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// An unsigned decimal as the formatted-input conversion reads it: blanks,
// an optional sign, digits; wraps modulo 2^32; 0 without digits.
u32 ReadUnsigned(const char* text) {
  while (IsBlank(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = (*text++ == '-');
  u32 value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<u32>(*text - '0');
  return negative ? 0u - value : value;
}

// The number one character behind the keyword's first occurrence; 0 when
// the keyword is missing or ends the text.
u32 NumberAfter(const char* text, const char* keyword) {
  const char* found = std::strstr(text, keyword);
  if (!found) return 0;
  const char* after = found + std::strlen(keyword);
  if (*after == '\0') return 0;
  return ReadUnsigned(after + 1);
}

bool IsSquareText(const char* text) { return text[0] >= 'a' && text[0] <= 'h' && text[1] >= '1' && text[1] <= '8'; }

// A book move is answered only when it is a legal move of the root.
bool IsRootMove(MoveCode move) {
  MoveEntry list[MAX_ROOT_MOVES];
  MoveEntry* end = GenerateMoves(rootPosition, list);
  for (MoveEntry* entry = list; entry < end; ++entry) {
    if (entry->move != move) continue;
    cPosition scratch;
    CopyPosition(scratch, rootPosition);
    return IsLegalByMake(scratch, move);
  }
  return false;
}

// The book's answer, or MOVE_NULL to search. Not while pondering (a book
// answer would send "bestmove" before "ponderhit") and not when the GUI
// restricts the root moves.
MoveCode BookAnswer(const GoLimits& limits, const MoveCode* searchMoves) {
  const bool restricted = searchMoves[0] != MOVE_NULL;
  if (limits.infinite || limits.ponder || restricted || rootPosition.gamePly >= 60 || !engineParams.useBook)
    return MOVE_NULL;
  const MoveCode move = theBook.GetBookMove();
  return move != MOVE_NULL && IsRootMove(move) ? move : MOVE_NULL;
}

}  // namespace

void ParseSearchMoves(const char* text, MoveCode* list) {
  constexpr std::size_t TOKEN_ROOM = 9;
  int count = 0;
  list[0] = MOVE_NULL;
  while (IsBlank(*text)) ++text;
  while (*text && count < SEARCH_MOVES_SIZE - 1) {
    char token[TOKEN_ROOM + 1];
    std::size_t length = 0;
    while (length < TOKEN_ROOM && text[length] && !IsBlank(text[length])) {
      token[length] = text[length];
      ++length;
    }
    token[length] = '\0';
    text += length;
    if (length < 4 || !IsSquareText(token) || !IsSquareText(token + 2)) break;
    MoveCode move = ParseMove(token);
    list[count++] = move;
    if (move == MOVE_NULL) break;
    while (IsBlank(*text)) ++text;
  }
  list[count] = MOVE_NULL;
}

bool ParseGo(const char* text, MoveCode* answered) {
  MoveCode searchMoves[SEARCH_MOVES_SIZE];
  searchMoves[0] = MOVE_NULL;
  GoLimits limits;
  limits.infinite = std::strstr(text, "infinite") != nullptr;
  limits.ponder = std::strstr(text, "ponder") != nullptr;
  limits.wtime = NumberAfter(text, "wtime");
  limits.btime = NumberAfter(text, "btime");
  limits.winc = NumberAfter(text, "winc");
  limits.binc = NumberAfter(text, "binc");
  limits.movestogo = NumberAfter(text, "movestogo");
  limits.depth = NumberAfter(text, "depth");
  limits.nodes = NumberAfter(text, "nodes");
  limits.movetime = NumberAfter(text, "movetime");
  if (const char* found = std::strstr(text, "searchmoves")) {
    const char* after = found + 11;
    if (*after != '\0') ParseSearchMoves(after + 1, searchMoves);
  }

  // The clock starts before the options are applied: their work (a new
  // hash size, tablebases) counts against the move's time.
  ResetSearch();
  theOptions.ApplyOptions(static_cast<Colour>(rootPosition.sideToMove));
  MoveCode bestMove = BookAnswer(limits, searchMoves);
  MoveCode ponderMove = MOVE_NULL;
  if (bestMove == MOVE_NULL) {
    SearchWithLimits(limits, searchMoves);
    if (searchProgress.quitRequested) return false;
    bestMove = searchProgress.bestMove;
    ponderMove = searchProgress.ponderMove;
  }

  char best[16];
  char reply[64];
  if (ponderMove != MOVE_NULL && ponderMove != MOVE_NONE) {
    char ponderText[16];
    std::snprintf(reply, sizeof reply, "bestmove %s ponder %s \n", FormatMove(bestMove, best),
                  FormatMove(ponderMove, ponderText));
  } else {
    std::snprintf(reply, sizeof reply, "bestmove %s \n", FormatMove(bestMove, best));
  }
  Print("%s", reply);
  currentSearchState = SEARCH_IDLE;
  if (answered != nullptr) *answered = bestMove;
  return true;
}
