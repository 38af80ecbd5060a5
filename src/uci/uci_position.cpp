#include <cstring>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "platform/output.h"
#include "uci/uci.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

const char* SkipBlanks(const char* text) {
  while (IsBlank(*text)) ++text;
  return text;
}

bool StartsWithWord(const char* text, const char* word) {
  for (; *word; ++text, ++word) {
    char c = *text;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *word) return false;
  }
  return true;
}

// Plays one token of a "moves" list on the root position; a token that
// names no generated move, or one that would leave the mover's king in
// check, is reported and skipped.
void PlayMoveToken(const char* token, std::size_t length) {
  char text[MOVE_TOKEN_ROOM + 1];
  std::size_t kept = length < MOVE_TOKEN_ROOM ? length : MOVE_TOKEN_ROOM;
  std::memcpy(text, token, kept);
  text[kept] = '\0';
  MoveCode move = length <= MOVE_TOKEN_ROOM ? ParseMove(text) : MOVE_NULL;
  if (move == MOVE_NULL || !IsLegalByMake(rootPosition, move)) {
    Print("Movimiento ilegal: %s\n", text);
    return;
  }
  MoveUndo undo;
  MakeMove(rootPosition, move, undo);
  CompactKeyHistory();
}

}  // namespace

void CompactKeyHistory() {
  cPosition& root = rootPosition;
  if (root.gamePly <= HISTORY_COMPACT_PLY) return;
  u32 drop = root.gamePly - HISTORY_KEEP_PLIES;
  std::memmove(root.keyHistory, root.keyHistory + drop, HISTORY_KEEP_PLIES * sizeof root.keyHistory[0]);
  root.gamePly = HISTORY_KEEP_PLIES;
}

void ParsePosition(const char* text) {
  text = SkipBlanks(text);
  if (StartsWithWord(text, "startpos")) {
    text = SkipBlanks(text + 8);
    SetFen(UCI_START_FEN);
  } else if (StartsWithWord(text, "fen")) {
    text = SkipBlanks(text + 3);
    // A bad FEN keeps the previous position; its moves would then be
    // played on a position they were never meant for.
    if (!SetFen(text)) return;
    while (*text && !StartsWithWord(text, "moves")) ++text;
  }
  text = SkipBlanks(text);
  if (!StartsWithWord(text, "moves")) return;
  text = SkipBlanks(text + 5);
  while (*text) {
    const char* end = text;
    while (*end && !IsBlank(*end)) ++end;
    PlayMoveToken(text, static_cast<std::size_t>(end - text));
    text = SkipBlanks(end);
  }
}
