// Attack sets by lines: the men on a slider's line (rank, file or diagonal)
// are gathered into a 6-bit index of the line's inner squares by one
// multiplication, and a small table gives the attacks along the line. The
// tables a piece reads are indexed by its 0x88 square, which the piece
// lists give, so no square is converted on the way.
#include "eval/attack_maps.h"

namespace {

constexpr u64 FILE_A = 0x0101010101010101ull;
constexpr u64 FILE_B = FILE_A << 1;
constexpr u64 FILE_H = FILE_A << 7;
// Gathers the a-file's inner squares into the top six bits: the products of
// the bit of rank r (0 to 7) fall on distinct bits 8r + 10 + 9j, j = 0..5, the
// highest of them at 64 - r for the inner ranks, below 58 or past 63 for the
// outer ones.
constexpr u64 A_FILE_TO_TOP = 0x0080402010080400ull;

constexpr bool Inside(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
constexpr u64 Bit(int file, int rank) { return Inside(file, rank) ? u64{1} << (8 * rank + file) : 0; }

// The squares hit from (file, rank) stepping by (df, dr) up to the first man
// of occupied, which is included.
constexpr u64 Walk(int file, int rank, int df, int dr, u64 occupied) {
  u64 set = 0;
  for (int f = file + df, r = rank + dr; Inside(f, r); f += df, r += dr) {
    set |= Bit(f, r);
    if (occupied & Bit(f, r)) break;
  }
  return set;
}

// The inner squares of a line decide a slider's attacks along it: the end
// squares are hit or not whatever stands on them. A diagonal has one square
// on each file; FILE_B gathers them, file f on bit 57 + f.
constexpr int DiagonalIndex(u64 lineMen) { return static_cast<int>((lineMen * FILE_B) >> 58); }
constexpr int FileIndex(u64 aFileMen) { return static_cast<int>((aFileMen * A_FILE_TO_TOP) >> 58); }

// The four lines through a square as masks (the square itself excluded), and
// the multipliers that gather the men of its rank and its file into the top
// six bits without a variable shift: rank r's square on file f goes to bit
// 57 + f as on a diagonal, and file f's squares go where the a-file's would.
// One cache line a square.
struct alignas(64) SliderSquare {
  u64 diagonal;       // the a1-h8 way
  u64 antiDiagonal;   // the h1-a8 way
  u64 rank;
  u64 file;
  u64 rankMultiplier;   // 2 to the 57 - 8 * rank
  u64 fileMultiplier;   // A_FILE_TO_TOP shifted down by the file
  u32 fileRow;          // 64 * file: the square's row of byFile
  u32 rankRow;          // 64 * rank: the square's row of byRank
};

struct Tables {
  SliderSquare slider[128] = {};
  u64 knight[128] = {};
  u64 bit[128] = {};   // the square's own bit
  // [file][inner men of the line by file b to g]: the attacks of a slider on
  // that file along a rank, copied into every rank, so that a line's mask
  // picks them out of any rank or diagonal.
  u64 byFile[8 * 64] = {};
  // [rank][index of the file's men]: the attacks of a rook on that rank along
  // a file, as whole ranks, so that the file's mask picks them out.
  u64 byRank[8 * 64] = {};

  constexpr Tables() {
    constexpr int knightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (int s = 0; s < 64; ++s) {
      const int file = s & 7, rank = s >> 3, s88 = 16 * rank + file;
      SliderSquare& line = slider[s88];
      line.diagonal = Walk(file, rank, 1, 1, 0) | Walk(file, rank, -1, -1, 0);
      line.antiDiagonal = Walk(file, rank, -1, 1, 0) | Walk(file, rank, 1, -1, 0);
      line.rank = Walk(file, rank, 1, 0, 0) | Walk(file, rank, -1, 0, 0);
      line.file = Walk(file, rank, 0, 1, 0) | Walk(file, rank, 0, -1, 0);
      line.rankMultiplier = u64{1} << (57 - 8 * rank);
      line.fileMultiplier = A_FILE_TO_TOP >> file;
      line.fileRow = static_cast<u32>(64 * file);
      line.rankRow = static_cast<u32>(64 * rank);
      for (const auto& step : knightSteps) knight[s88] |= Bit(file + step[0], rank + step[1]);
      bit[s88] = Bit(file, rank);
    }
    for (int inner = 0; inner < 64; ++inner) {
      const u64 firstRank = static_cast<u64>(inner) << 1;
      u64 aFileMen = 0;
      for (int r = 1; r < 7; ++r)
        if (inner & (1 << (r - 1))) aFileMen |= Bit(0, r);
      for (int i = 0; i < 8; ++i) {
        const u64 alongRank = Walk(i, 0, 1, 0, firstRank) | Walk(i, 0, -1, 0, firstRank);
        byFile[64 * i + inner] = alongRank * FILE_A;
        const u64 alongFile = Walk(0, i, 0, 1, aFileMen) | Walk(0, i, 0, -1, aFileMen);
        byRank[64 * i + FileIndex(aFileMen)] = alongFile * 0xFF;
      }
    }
  }
};

constexpr Tables tables;

inline u64 BishopAttacks(const SliderSquare& line, u64 occupied) {
  const u64* byFile = tables.byFile + line.fileRow;
  return (line.diagonal & byFile[DiagonalIndex(line.diagonal & occupied)]) |
         (line.antiDiagonal & byFile[DiagonalIndex(line.antiDiagonal & occupied)]);
}

inline u64 RookAttacks(const SliderSquare& line, u64 occupied) {
  const u64 alongRank = line.rank & tables.byFile[line.fileRow + (((line.rank & occupied) * line.rankMultiplier) >> 58)];
  const u64 alongFile = line.file & tables.byRank[line.rankRow + (((line.file & occupied) * line.fileMultiplier) >> 58)];
  return alongRank | alongFile;
}

inline u64 PawnAttacks(Colour c, u64 pawns) {
  return c == WHITE ? ((pawns << 7) & ~FILE_H) | ((pawns << 9) & ~FILE_A)
                    : ((pawns >> 9) & ~FILE_H) | ((pawns >> 7) & ~FILE_A);
}

template <PieceType T>
inline u64 KindAttacks(Square s, u64 occupied) {
  if constexpr (T == KNIGHT) return tables.knight[s];
  else if constexpr (T == BISHOP) return BishopAttacks(tables.slider[s], occupied);
  else if constexpr (T == ROOK) return RookAttacks(tables.slider[s], occupied);
  else return BishopAttacks(tables.slider[s], occupied) | RookAttacks(tables.slider[s], occupied);
}

// The knights, bishops, rooks or queens of c with their attack sets into the
// list at out, which is left past them. Their squares go into men, their
// attacks into attacked. A colour has at most 16 men (the position set-up
// refuses more, and moves never add one), so at most 15 are listed.
template <PieceType T>
inline void ListKind(const cPosition& position, Colour c, u64 occupied, PieceAttacks*& out, u64& men,
                     u64& attacked) {
  for (Square s = position.next(ListHead(c * 8 + T)); s < 120; s = position.next(s)) {
    const u64 attacks = KindAttacks<T>(s, occupied);
    out->attacks = attacks;
    out->square = s;
    out->type = T;
    ++out;
    men |= tables.bit[s];
    attacked |= attacks;
  }
}

}  // namespace

void BuildAttackMaps(const cPosition& position, AttackMaps& maps) {
  const u64 occupied = position.occupied[WHITE] | position.occupied[BLACK];
  for (Colour c = WHITE; c <= BLACK; ++c) {
    PieceAttacks* piece = maps.piece[c];
    u8* first = maps.first[c];
    u64 attacked = 0;
    // The men that are neither pawns nor the king; the pawns are the rest.
    u64 men = tables.bit[position.KingSquare(c)];
    PieceAttacks* out = piece;
    first[KNIGHT] = 0;
    ListKind<KNIGHT>(position, c, occupied, out, men, attacked);
    first[BISHOP] = static_cast<u8>(out - piece);
    ListKind<BISHOP>(position, c, occupied, out, men, attacked);
    first[ROOK] = static_cast<u8>(out - piece);
    ListKind<ROOK>(position, c, occupied, out, men, attacked);
    first[QUEEN] = static_cast<u8>(out - piece);
    ListKind<QUEEN>(position, c, occupied, out, men, attacked);
    first[KING] = static_cast<u8>(out - piece);
    const u64 pawns = position.occupied[c] & ~men;
    maps.pieces[c] = position.occupied[c];
    maps.pawns[c] = pawns;
    maps.attacked[c] = attacked | PawnAttacks(c, pawns);
  }
}
