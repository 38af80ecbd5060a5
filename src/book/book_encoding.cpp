// Bit encoding of a position and its 32-bit hash.
#include "book/book.h"
#include "book/book_encoding.h"

namespace {

// Side to move's pieces become white, the opponent's black; nothing else survives.
constexpr u8 colourSwap[16] = {
    EMPTY_SQUARE, BLACK_PAWN, BLACK_KNIGHT, BLACK_BISHOP, BLACK_ROOK, BLACK_QUEEN, BLACK_KING, EMPTY_SQUARE,
    EMPTY_SQUARE, WHITE_PAWN, WHITE_KNIGHT, WHITE_BISHOP, WHITE_ROOK, WHITE_QUEEN, WHITE_KING, EMPTY_SQUARE};

// count bits of value go out lowest bit first, so value 3 with count 3 writes 1, 1, 0.
struct PieceBits {
  u8 value;   // emitted lowest bit first
  u8 count;
};

// By piece code in the side to move's frame; EMPTY_SQUARE is one 0 bit.
constexpr PieceBits pieceBits[16] = {
    {0, 1}, {3, 3}, {9, 5}, {5, 5}, {13, 5}, {17, 6}, {1, 6}, {0, 1},
    {0, 1}, {7, 3}, {25, 5}, {21, 5}, {29, 5}, {49, 6}, {33, 6}, {0, 1}};

// Each encoded byte adds two entries of this table to the hash, chosen by a running index taken
// modulo 64.
constexpr u32 ctgHashTable[64] = {
    0x3100D2BF, 0x3118E3DE, 0x34AB1372, 0x2807A847, 0x1633F566, 0x2143B359, 0x26D56488, 0x3B9E6F59,
    0x37755656, 0x3089CA7B, 0x18E92D85, 0x0CD0E9D8, 0x1A9E3B54, 0x3EAA902F, 0x0D9BFAAE, 0x2F32B45B,
    0x31ED6102, 0x3D3C8398, 0x146660E3, 0x0F8D4B76, 0x02C77A5F, 0x146C8799, 0x1C47F51F, 0x249F8F36,
    0x24772043, 0x1FBC1E4D, 0x1E86B3FA, 0x37DF36A6, 0x16ED30E4, 0x02C3148E, 0x216E5929, 0x0636B34E,
    0x317F9F56, 0x15F09D70, 0x131026FB, 0x38C784B1, 0x29AC3305, 0x2B485DC5, 0x3C049DDC, 0x35A9FBCD,
    0x31D5373B, 0x2B246799, 0x0A2923D3, 0x08A96E9D, 0x30031A9F, 0x08F525B5, 0x33611C06, 0x2409DB98,
    0x0CA4FEB2, 0x1000B71E, 0x30566E32, 0x39447D31, 0x194E3752, 0x08233A95, 0x0F38FE36, 0x29C7CD57,
    0x0F7B3A39, 0x328E8A16, 0x1E7D1388, 0x0FBA78F5, 0x274C7E7C, 0x1E8BE65C, 0x2FA0B0BB, 0x1EB6C371};

// The en-passant square counts only when a pawn of the side to move stands
// beside the pawn that just made the double step (as MakeMove keeps it), so
// an idle square from a FEN encodes like no square.
bool EnPassantCapturable(const cPosition& position) {
  // 0 means no en-passant square.
  Square ep = static_cast<Square>(position.epSquare);
  if (ep == 0 || !OnBoard(ep)) return false;
  Colour side = static_cast<Colour>(position.sideToMove);
  // White to move with ep on e6 (84): pawn is 84 - 16 = 68, e5, which must hold a black pawn; then
  // d5 (67) and f5 (69) are checked for a white pawn.
  Square pawn = ep - pawnPush[side];   // the opponent's pawn that stepped past ep
  if (!OnBoard(pawn) || position.at(pawn) != MakePieceCode(side ^ 1, PAWN)) return false;
  const u8 ownPawn = static_cast<u8>(MakePieceCode(side, PAWN));
  return position.at(pawn - 1) == ownPawn || position.at(pawn + 1) == ownPawn;
}

}  // namespace

// For black, colours swap through colourSwap, and codes 0, 7, 8 and 15 become EMPTY_SQUARE.
u8 BookFrameCode(u8 code, bool black) { return black ? colourSwap[code & 15] : code; }

bool BookMirrors(const cPosition& position) {
  Colour side = static_cast<Colour>(position.sideToMove);
  // castlingLost 15 has all four right bits set, that is, no right is left.
  return FileOf(position.KingSquare(side)) < 4 && position.castlingLost == 15;
}

// Bit 0 is the top bit of byte 0; bits past byte 63 are dropped, and finishing a byte zeroes the
// next one so later bits are ORed into a cleared byte.
void cBook::PutBits(EncodedPosition& encoded, u32 value, u32 position, u32 count) {
  constexpr u32 totalBits = sizeof encoded.bytes * 8;
  for (u32 i = 0; i < count && position + i < totalBits; ++i) {
    u32 bit = position + i;
    if ((value >> i) & 1) encoded.bytes[bit / 8] |= static_cast<u8>(1u << (7 - bit % 8));
    if (bit % 8 == 7 && bit / 8 + 1 < sizeof encoded.bytes) encoded.bytes[bit / 8 + 1] = 0;
  }
}

bool cBook::EncodePosition(EncodedPosition& encoded) const {
  const cPosition& position = rootPosition;
  encoded = {};
  // Byte 0 is the header, written last once the length is known.
  u32 bit = 8;
  const bool black = position.sideToMove == BLACK;
  const bool mirror = BookMirrors(position);

  // Files outer, ranks inner: squares go out column by column from the frame's a1.
  for (int file = 0; file < 8; ++file) {
    for (int rank = 0; rank < 8; ++rank) {
      u8 code = position.at(BookFrameSquare(file, rank, black, mirror));
      const PieceBits& piece = code == EMPTY_SQUARE ? pieceBits[0] : pieceBits[BookFrameCode(code, black) & 15];
      PutBits(encoded, piece.value, bit, piece.count);
      bit += piece.count;
    }
  }

  const Colour side = black ? BLACK : WHITE;
  const u32 lost = position.castlingLost;
  // Own rights weigh 4 and 8, the opponent's 1 and 2; white to move with only its queen side lost
  // gives 4 + 1 + 2 = 7.
  const u32 ownKing = side == WHITE ? 1 : 4, ownQueen = ownKing * 2;
  const u32 oppKing = side == WHITE ? 4 : 1, oppQueen = oppKing * 2;
  u32 castling = ((lost & ownKing) ? 0 : 4) + ((lost & ownQueen) ? 0 : 8) + ((lost & oppKing) ? 0 : 1) +
                 ((lost & oppQueen) ? 0 : 2);

  const bool enPassant = EnPassantCapturable(position);
  u32 extra = 0, flags = castling;
  if (enPassant) {
    u32 file = static_cast<u32>(FileOf(static_cast<Square>(position.epSquare)));
    if (mirror) file = 7 - file;
    extra += 3;
    // The file goes out most significant bit first, before the castling bits.
    flags = castling * 8 + 4 * (file & 1) + 2 * ((file >> 1) & 1) + ((file >> 2) & 1);
  }
  if (castling != 0) extra += 4;

  // Extras never straddle a byte and end on a byte boundary: bit 203 with 7 extras skips to 208,
  // one zero makes it 209, and they fill 209 to 215.
  u32 room = 8 - bit % 8;
  if (room < extra) bit += room;
  // With no extras and the board ending on a boundary, zeros is 8, so a whole zero byte is still
  // added.
  int zeros = 8 - static_cast<int>(bit % 8) - static_cast<int>(extra);
  if (zeros < 0) zeros += 8;
  bit += static_cast<u32>(zeros);
  PutBits(encoded, flags, bit, extra);
  bit += extra;

  // The length counts the header byte and is rounded up to whole bytes.
  const u32 length = (bit + 7) / 8;
  if (length > BOOK_MAX_ENCODED_LENGTH) {
    encoded = {};
    return false;
  }
  encoded.length = length;
  encoded.bytes[0] = static_cast<u8>(length + (enPassant ? ENCODED_EN_PASSANT_FLAG : 0) +
                                     (castling != 0 ? ENCODED_CASTLING_FLAG : 0));
  return true;
}

u32 cBook::HashPosition(const EncodedPosition& encoded) {
  u32 hash = 0, t = 0;
  // The length is clamped to the 64 bytes of the buffer.
  const u32 length = encoded.length < sizeof encoded.bytes ? encoded.length : sizeof encoded.bytes;
  for (u32 i = 0; i < length; ++i) {
    const u32 b = encoded.bytes[i];
    // The first lookup is driven by the low nibble, the second by the high nibble, both through
    // the running index t.
    t += 61 - 4 * (b & 15);
    hash += ctgHashTable[t & 63];
    t += 1 + (0xF0 - (b & 0xF0)) / 4;
    hash += ctgHashTable[t & 63];
  }
  return hash;
}
