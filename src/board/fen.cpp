// FEN reading into rootPosition and coordinate move text.
#include "board/fen.h"

#include <cstring>

#include "board/engine_params.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "platform/output.h"

namespace {

// A FEN has six fields: placement, side, castling, en passant and the two clocks.
constexpr int MAX_FEN_FIELDS = 6;

// Points into the caller's text without copying it; the lengths are needed because the fields are
// not terminated.
struct FenFields {
  const char* text[MAX_FEN_FIELDS];
  int length[MAX_FEN_FIELDS];
  int count;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The FEN fields at the start of text: six at most, and never the word
// "moves" or what follows it.
FenFields SplitFields(const char* text) {
  FenFields fields{};
  const char* p = text;
  while (fields.count < MAX_FEN_FIELDS) {
    while (IsBlank(*p)) ++p;
    if (*p == '\0') break;
    const char* start = p;
    while (*p != '\0' && !IsBlank(*p)) ++p;
    int length = static_cast<int>(p - start);
    // Only a word of exactly five letters is compared, case-blind, so "MOVES" ends the fields and
    // "movesx" is kept as one.
    if (length == 5) {
      const char* word = "moves";
      int i = 0;
      while (i < 5 && Lower(start[i]) == word[i]) ++i;
      if (i == 5) break;
    }
    fields.text[fields.count] = start;
    fields.length[fields.count] = length;
    ++fields.count;
  }
  return fields;
}

int PieceCodeOfLetter(char c) {
  switch (c) {
    case 'P': return WHITE_PAWN;
    case 'N': return WHITE_KNIGHT;
    case 'B': return WHITE_BISHOP;
    case 'R': return WHITE_ROOK;
    case 'Q': return WHITE_QUEEN;
    case 'K': return WHITE_KING;
    case 'p': return BLACK_PAWN;
    case 'n': return BLACK_KNIGHT;
    case 'b': return BLACK_BISHOP;
    case 'r': return BLACK_ROOK;
    case 'q': return BLACK_QUEEN;
    case 'k': return BLACK_KING;
    default: return 0;
  }
}

// Eight ranks of exactly eight files, known letters only.
bool ReadPlacement(cPosition& position, const char* text, int length) {
  u8* board = position.board();
  int rank = 7, file = 0;
  for (int i = 0; i < length; ++i) {
    char c = text[i];
    if (c == '/') {
      // A slash is accepted only after a full rank of eight files and while a lower rank remains.
      if (file != 8 || rank == 0) return false;
      --rank;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) return false;
    } else if (int code = PieceCodeOfLetter(c)) {
      if (file >= 8) return false;
      board[MakeSquare(file, rank)] = static_cast<u8>(code);
      ++file;
    } else {
      return false;
    }
  }
  // Ending on rank 0 with a full rank is what requires exactly eight ranks.
  return rank == 0 && file == 8;
}

// Each side needs one king, at most sixteen men and eight pawns, and no pawn may stand on the
// first or last rank.
bool MaterialIsPossible(const cPosition& position) {
  const u8* board = position.board();
  int kings[2] = {0, 0}, men[2] = {0, 0}, pawns[2] = {0, 0};
  for (Square s = 0; s < 120; ++s) {
    int code = board[s];
    if (!OnBoard(s) || code == EMPTY_SQUARE) continue;
    Colour c = ColourOf(code);
    ++men[c];
    if (TypeOf(code) == KING) ++kings[c];
    if (TypeOf(code) == PAWN) {
      ++pawns[c];
      if (RankOf(s) == 0 || RankOf(s) == 7) return false;
    }
  }
  for (int c = 0; c < 2; ++c)
    if (kings[c] != 1 || men[c] > 16 || pawns[c] > 8) return false;
  return true;
}

// In `lost`, bit 1 << (2 * colour) is that colour's king-side right and 2 << (2 * colour) its
// queen-side right; a set bit means lost, so 15 means no rights.
struct CastlingSetup {
  u32 lost;
  int kingFile;
  int kingRookFile;
  int queenRookFile;
};

// Reads the castling letters. K/Q/k/q name the outermost rook on that side
// of the king, A-H/a-h the rook's file; a letter whose king and rook are not
// where it needs them is dropped. Each accepted letter toggles its right.
CastlingSetup ReadCastling(const cPosition& position, const char* text, int length, CastlingSetup setup) {
  const u8* board = position.board();
  // Every right starts lost whatever the caller passed in, so only letters grant rights: "KQkq"
  // toggles 1, 2, 4 and 8 away and leaves 0, and a letter given twice toggles its right back off.
  setup.lost = 15;
  for (int i = 0; i < length; ++i) {
    char c = text[i];
    bool white = (c >= 'A' && c <= 'Z');
    char letter = Lower(c);
    if (!((letter >= 'a' && letter <= 'h') || letter == 'k' || letter == 'q')) continue;
    Colour colour = white ? WHITE : BLACK;
    Square base = colour * 112;
    int rook = colour * 8 + ROOK;
    Square king = position.KingSquare(colour);
    // A king off its back rank gives its colour no rights.
    if (king - base < 0 || king - base > 7) continue;
    int kingFile = king - base;
    int rookFile = -1;
    if (letter == 'k') {
      // Scanning from the h-file inward finds the outermost rook beyond the king first.
      for (int f = 7; f > kingFile && rookFile < 0; --f)
        if (board[base + f] == rook) rookFile = f;
    } else if (letter == 'q') {
      for (int f = 0; f < kingFile && rookFile < 0; ++f)
        if (board[base + f] == rook) rookFile = f;
    } else {
      int f = letter - 'a';
      // A file letter that names the king's own file is dropped.
      if (f != kingFile && board[base + f] == rook) rookFile = f;
    }
    if (rookFile < 0) continue;
    bool kingSide = rookFile > kingFile;
    setup.lost ^= (kingSide ? 1u : 2u) << (2 * colour);
    // The king and rook files are shared by both colours, and the last accepted letter sets them.
    setup.kingFile = kingFile;
    (kingSide ? setup.kingRookFile : setup.queenRookFile) = rookFile;
  }
  // The files are shared by both colours: keep only the rights that the
  // final files describe.
  for (Colour colour = WHITE; colour <= BLACK; ++colour) {
    Square base = colour * 112;
    bool kingHome = board[base + setup.kingFile] == colour * 8 + KING;
    int rook = colour * 8 + ROOK;
    // Example: white king e1 with rook h1 and black king f8 with rook h8, field "Kk". After "k"
    // the shared king file is 5, white's king is not on f1, and white loses its king-side right
    // again.
    if (!(kingHome && setup.kingRookFile > setup.kingFile && board[base + setup.kingRookFile] == rook))
      setup.lost |= 1u << (2 * colour);
    if (!(kingHome && setup.queenRookFile < setup.kingFile && board[base + setup.queenRookFile] == rook))
      setup.lost |= 2u << (2 * colour);
  }
  return setup;
}

// Kept only where a pawn of the side not to move can just have made a
// double step past it.
u32 ReadEnPassant(const cPosition& position, const char* text, int length) {
  if (length < 2 || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return 0;
  Square s = MakeSquare(text[0] - 'a', text[1] - '1');
  const u8* board = position.board();
  Colour side = static_cast<Colour>(position.sideToMove);
  int enemyPawn = (side ^ 1) * 8 + PAWN;
  if (RankOf(s) != (side == WHITE ? 5 : 2)) return 0;
  if (board[s] != EMPTY_SQUARE || board[s - pawnPush[side]] != enemyPawn) return 0;
  return static_cast<u32>(s);
}

u32 ReadClock(const char* text, int length) {
  u32 value = 0;
  // Reads leading digits only: "12a" gives 12, and "-" gives 0.
  for (int i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + static_cast<u32>(text[i] - '0');
  return value;
}

bool FailFen() {
  Print("Error FEN\n");
  return false;
}

// The position is built here and copied to rootPosition only once every test passes.
cPosition scratch;   // the FEN reader runs in the command thread only

}  // namespace

bool SetFen(const char* text) {
  if (text == nullptr) return FailFen();
  FenFields fields = SplitFields(text);
  if (fields.count < 2) return FailFen();

  cPosition& pos = scratch;
  // Zeroing first leaves the en-passant square, clock and all other fields at 0 when their fields
  // are missing.
  std::memset(&pos, 0, sizeof pos);
  ClearBoard(pos);
  if (!ReadPlacement(pos, fields.text[0], fields.length[0])) return FailFen();
  if (!MaterialIsPossible(pos)) return FailFen();

  // The side field must be a single letter, w or b in either case.
  if (fields.length[1] != 1) return FailFen();
  char sideLetter = Lower(fields.text[1][0]);
  if (sideLetter != 'w' && sideLetter != 'b') return FailFen();
  pos.sideToMove = sideLetter == 'w' ? WHITE : BLACK;
  pos.opponent = pos.sideToMove ^ 1;

  // The piece lists and pawn file masks are built from the finished board before the castling and
  // en-passant fields, which look up king squares and board contents.
  BuildPieceLists(pos);
  BuildPawnFileMasks(pos);

  // With no castling field, every right is lost and the standard home files are kept.
  CastlingSetup castling = {15, kingHomeFile, kingRookHomeFile, queenRookHomeFile};
  if (fields.count > 2) castling = ReadCastling(pos, fields.text[2], fields.length[2], castling);
  pos.castlingLost = castling.lost;
  if (fields.count > 3) pos.epSquare = ReadEnPassant(pos, fields.text[3], fields.length[3]);
  if (fields.count > 4) pos.halfMoveClock = ReadClock(fields.text[4], fields.length[4]);

  // The side not to move must not be in check.
  if (IsSquareAttacked(pos, pos.KingSquare(static_cast<Colour>(pos.opponent)), static_cast<Colour>(pos.sideToMove)))
    return FailFen();

  // MOVE_NONE makes FindCheckers walk all of the mover's pieces instead of testing one last move.
  pos.lastMove = MOVE_NONE;
  for (Colour c = WHITE; c <= BLACK; ++c) {
    pos.material[c] = ComputeMaterial(pos, c);
    pos.pieceSquareSum[c] = ComputePieceSquareSum(pos, c);
  }
  pos.checkerCount = FindCheckers(pos, pos.checkers);
  CountPieces(pos);
  pos.key = ComputeKey(pos);
  pos.pawnKey = ComputePawnKey(pos);
  // Game ply 0 starts the key history afresh.
  pos.gamePly = 0;

  // rootPosition and the castling geometry change only here, after every check has passed.
  CopyPosition(rootPosition, pos);
  SetCastlingGeometry(castling.kingFile, castling.kingRookFile, castling.queenRookFile);
  return true;
}

MoveCode ParseMove(const char* text) {
  if (text == nullptr) return 0;
  // At least four characters are needed; a fifth is read only as a promotion letter, and a
  // terminator there gives no promotion.
  for (int i = 0; i < 4; ++i)
    if (text[i] == '\0') return 0;
  if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return 0;
  if (text[2] < 'a' || text[2] > 'h' || text[3] < '1' || text[3] > '8') return 0;
  Square from = MakeSquare(text[0] - 'a', text[1] - '1');
  Square to = MakeSquare(text[2] - 'a', text[3] - '1');
  PieceType promotion = 0;
  switch (Lower(text[4])) {
    case 'q': promotion = QUEEN; break;
    case 'r': promotion = ROOK; break;
    case 'b': promotion = BISHOP; break;
    case 'n': promotion = KNIGHT; break;
    default: break;
  }

  MoveEntry list[MAX_MOVES];
  MoveEntry* end = GenerateMoves(rootPosition, list);
  Square base = static_cast<Square>(rootPosition.sideToMove) * 112;
  for (MoveEntry* e = list; e != end; ++e) {
    MoveCode m = e->move;
    // The promotion must match too, so "e7e8" finds no promotion move, because each of those
    // carries a promotion piece.
    if (MoveFrom(m) == from && MoveTo(m) == to && MovePromotion(m) == promotion) return m;
    if (!MoveIsCastling(m) || MoveFrom(m) != from) continue;
    // Castling also reads as the king taking its own rook.
    if ((MoveTo(m) & 7) == 6 && to == base + kingRookHomeFile) return m;
    if ((MoveTo(m) & 7) == 2 && to == base + queenRookHomeFile) return m;
  }
  return 0;
}

char* FormatMove(MoveCode move, char* buffer) {
  if (move == MOVE_NULL) {
    // These two special codes are not squares; "(none)" with its terminator is why the buffer
    // needs 7 bytes.
    std::strcpy(buffer, "0000");
    return buffer;
  }
  if (move == MOVE_NONE) {
    std::strcpy(buffer, "(none)");
    return buffer;
  }
  Square from = MoveFrom(move);
  Square to = MoveTo(move);
  int toFile = FileOf(to);
  // In chess960 a castling move is printed as the king taking its rook, on the rook's home file.
  if (engineParams.chess960 && MoveIsCastling(move)) toFile = (toFile == 6) ? kingRookHomeFile : queenRookHomeFile;
  char* p = buffer;
  *p++ = static_cast<char>('a' + FileOf(from));
  *p++ = static_cast<char>('1' + RankOf(from));
  *p++ = static_cast<char>('a' + toFile);
  *p++ = static_cast<char>('1' + RankOf(to));
  // Indexed by promotion type: only knight to queen have letters, so other moves print four
  // characters, and "e7e8q" takes five plus the terminator.
  static constexpr char promotionLetters[8] = {0, 0, 'n', 'b', 'r', 'q', 0, 0};
  if (char letter = promotionLetters[MovePromotion(move)]) *p++ = letter;
  *p = '\0';
  return buffer;
}
