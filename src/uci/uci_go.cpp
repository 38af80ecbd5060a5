#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "platform/output.h"
#include "search/search_globals.h"
#include "search/search_start.h"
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

void ParseGo(const char* text) {
  MoveCode searchMoves[SEARCH_MOVES_SIZE];
  searchMoves[0] = MOVE_NULL;
  bool infinite = std::strstr(text, "infinite") != nullptr;
  bool ponder = std::strstr(text, "ponder") != nullptr;
  u32 wtime = NumberAfter(text, "wtime");
  u32 btime = NumberAfter(text, "btime");
  u32 winc = NumberAfter(text, "winc");
  u32 binc = NumberAfter(text, "binc");
  u32 movestogo = NumberAfter(text, "movestogo");
  u32 depth = NumberAfter(text, "depth");
  u32 nodes = NumberAfter(text, "nodes");
  u32 movetime = NumberAfter(text, "movetime");
  if (const char* found = std::strstr(text, "searchmoves")) {
    const char* after = found + 11;
    if (*after != '\0') ParseSearchMoves(after + 1, searchMoves);
  }

  StartSearch(infinite, wtime, btime, winc, binc, movestogo, ponder, depth, nodes, movetime, searchMoves);

  char best[16];
  char reply[64];
  MoveCode expected = ponderMove;
  if (expected != MOVE_NULL && expected != MOVE_NONE) {
    char ponderText[16];
    std::snprintf(reply, sizeof reply, "bestmove %s ponder %s \n", FormatMove(bestMove, best),
                  FormatMove(expected, ponderText));
  } else {
    std::snprintf(reply, sizeof reply, "bestmove %s \n", FormatMove(bestMove, best));
  }
  Print("%s", reply);
  currentSearchState = SEARCH_IDLE;
}
