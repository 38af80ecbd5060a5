/*
 * Builds small CTG books for the tests from FEN-level text boards, with its own position encoder
 * and move coder apart from the engine's. TextPosition parses a FEN, plays moves on it with After,
 * packs it into the header-plus-bits encoding with Encode and finds a move's code in ctgMoveTable
 * with MoveCodeOf. BookWriter::Add turns each move into a (code, annotation) pair and keeps the
 * entry keyed by its encoding, so a second entry for the same position replaces the first. Write
 * hashes each encoding with cBook::HashPosition, groups entries into one page per masked hash, and
 * WriteBookFiles emits the .ctg pages, the .cto slots and the .ctb bounds.
 */
#include "book/ctg_writer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "book/book.h"
#include "book/move_table.h"

namespace ctgtest {

namespace {

// An empty square is never own; an uppercase letter is White's, so it is own exactly when White is
// to move.
bool IsOwn(char piece, bool whiteToMove) {
  return piece != '.' && (std::isupper(static_cast<unsigned char>(piece)) != 0) == whiteToMove;
}

// The frame of the side to move: its pieces move up the board, files
// mirrored when the board is.
void ToFrame(const TextPosition& p, int file, int rank, int& frameFile, int& frameRank) {
  // Black's ranks are reversed so that its pawns also step upward; for example, e7 (rank 6)
  // becomes rank 1 when Black is to move.
  frameRank = p.whiteToMove ? rank : 7 - rank;
  frameFile = p.Mirrored() ? 7 - file : file;
}

// Reads two characters at offset at; for example, "e2e4" at 2 gives file 4 and rank 3. Text that
// is too short or out of range gives false.
bool ParseSquare(const std::string& text, std::size_t at, int& file, int& rank) {
  if (text.size() < at + 2) return false;
  file = text[at] - 'a';
  rank = text[at + 1] - '1';
  return file >= 0 && file < 8 && rank >= 0 && rank < 8;
}

void AppendBits(std::string& bits, const char* pattern) { bits += pattern; }

// Writes the lowest bytes bytes of value, high byte first; for example, 0x010203 with 3 gives 01
// 02 03. Any higher bytes are dropped.
void PutNumber(std::vector<u8>& out, u32 value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<u8>(value >> (8 * i)));
}

}  // namespace

TextPosition TextPosition::FromFen(const std::string& fen) {
  TextPosition p;
  for (auto& row : p.board)
    for (char& c : row) c = '.';
  std::istringstream in(fen);
  // Missing castling or en-passant fields default to "-", so a two-field FEN still parses.
  std::string placement, side, castling = "-", ep = "-";
  in >> placement >> side >> castling >> ep;
  // FEN placement starts at rank 8 (index 7) on the a-file; a digit skips that many files, and
  // letters past the board are ignored.
  int rank = 7, file = 0;
  for (char c : placement) {
    if (c == '/') {
      --rank;
      file = 0;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      file += c - '0';
    } else if (rank >= 0 && file < 8) {
      p.board[rank][file++] = c;
    }
  }
  // Any side field other than "b" means White to move.
  p.whiteToMove = side != "b";
  const std::string letters = "KQkq";
  for (char c : castling) {
    std::size_t i = letters.find(c);
    // Letters outside KQkq, such as Chess960 file letters, set no right.
    if (i != std::string::npos) p.castle[i] = true;
  }
  int f = 0, r = 0;
  // The en-passant square is kept only when it parses, whether or not a pawn can take it; Encode
  // makes that test.
  if (ParseSquare(ep, 0, f, r)) {
    p.epFile = f;
    p.epRank = r;
  }
  return p;
}

bool TextPosition::Mirrored() const {
  // Only a board with no castling right at all can be mirrored, and then only when the side to
  // move's king is on files a-d. A board without that king is not mirrored.
  if (castle[0] || castle[1] || castle[2] || castle[3]) return false;
  const char king = whiteToMove ? 'K' : 'k';
  for (int r = 0; r < 8; ++r)
    for (int f = 0; f < 8; ++f)
      if (board[r][f] == king) return f < 4;
  return false;
}

bool TextPosition::EnPassantCapturable() const {
  if (epFile < 0) return false;
  // The pawn that stepped past the en-passant square, and ours beside it.
  const int pawnRank = whiteToMove ? 4 : 3;
  const char theirs = whiteToMove ? 'p' : 'P', ours = whiteToMove ? 'P' : 'p';
  if (board[pawnRank][epFile] != theirs) return false;
  return (epFile > 0 && board[pawnRank][epFile - 1] == ours) || (epFile < 7 && board[pawnRank][epFile + 1] == ours);
}

// Plays the move without any legality check; the caller must give a move of the side to move.
TextPosition TextPosition::After(const std::string& move) const {
  TextPosition next = *this;
  int ff, fr, tf, tr;
  if (!ParseSquare(move, 0, ff, fr) || !ParseSquare(move, 2, tf, tr)) {
    ADD_FAILURE() << "bad move text " << move;
    return next;
  }
  const char piece = board[fr][ff];
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(piece)));
  next.epFile = next.epRank = -1;
  // A pawn moving diagonally onto an empty square is taken as en passant, and the pawn beside it
  // on the from rank is removed. This reads the board before the move, so it must come before the
  // piece is placed.
  if (lower == 'p' && tf != ff && board[tr][tf] == '.') next.board[fr][tf] = '.';   // en passant
  // A double step sets the square it passed; for e2e4 (ranks 1 to 3) epRank is 2, which is e3.
  if (lower == 'p' && (tr - fr == 2 || fr - tr == 2)) {
    next.epFile = ff;
    next.epRank = (fr + tr) / 2;
  }
  next.board[tr][tf] = piece;
  next.board[fr][ff] = '.';
  // Promotion defaults to a queen; the promotion letter is uppercased when White moves.
  if (lower == 'p' && (tr == 7 || tr == 0)) {
    char promoted = move.size() > 4 ? move[4] : 'q';
    next.board[tr][tf] = whiteToMove ? static_cast<char>(std::toupper(promoted)) : promoted;
  }
  // Castling is recognised only as a king leaving the e-file for the g- or c-file, and the rook on
  // the same rank moves from its corner to f or d.
  if (lower == 'k' && ff == 4 && (tf == 6 || tf == 2)) {   // the rook of a castling
    const int rookFrom = tf == 6 ? 7 : 0, rookTo = tf == 6 ? 5 : 3;
    next.board[fr][rookTo] = next.board[fr][rookFrom];
    next.board[fr][rookFrom] = '.';
  }
  // Rights go with a king's move and with anything leaving or reaching a corner.
  if (piece == 'K') next.castle[0] = next.castle[1] = false;
  if (piece == 'k') next.castle[2] = next.castle[3] = false;
  auto corner = [&](int f, int r) {
    if (r == 0 && f == 7) next.castle[0] = false;
    if (r == 0 && f == 0) next.castle[1] = false;
    if (r == 7 && f == 7) next.castle[2] = false;
    if (r == 7 && f == 0) next.castle[3] = false;
  };
  // Both squares are checked, so a rook that moves away and a piece that captures on a corner each
  // clear that corner's right.
  corner(ff, fr);
  corner(tf, tr);
  next.whiteToMove = !whiteToMove;
  return next;
}

std::vector<u8> TextPosition::Encode() const {
  // Board bits go file by file from a to h, each file from rank 1 up in the side to move's frame,
  // with files reversed on a mirrored board. An empty square is one 0 bit, and each own piece
  // differs from the opponent's only in its last bit.
  std::string bits(8, '0');   // the header byte, filled in at the end
  for (int ff = 0; ff < 8; ++ff) {
    for (int fr = 0; fr < 8; ++fr) {
      const int rank = whiteToMove ? fr : 7 - fr;
      const int file = Mirrored() ? 7 - ff : ff;
      const char piece = board[rank][file];
      if (piece == '.') {
        AppendBits(bits, "0");
        continue;
      }
      const bool own = IsOwn(piece, whiteToMove);
      switch (std::tolower(static_cast<unsigned char>(piece))) {
        case 'p': AppendBits(bits, own ? "110" : "111"); break;
        case 'n': AppendBits(bits, own ? "10010" : "10011"); break;
        case 'b': AppendBits(bits, own ? "10100" : "10101"); break;
        case 'r': AppendBits(bits, own ? "10110" : "10111"); break;
        case 'q': AppendBits(bits, own ? "100010" : "100011"); break;
        case 'k': AppendBits(bits, own ? "100000" : "100001"); break;
        default: ADD_FAILURE() << "bad piece " << piece;
      }
    }
  }
  std::string flags;
  const bool ep = EnPassantCapturable();
  if (ep) {
    // Three bits of the en-passant file, mirrored like the board; for example, f gives 101.
    const int file = Mirrored() ? 7 - epFile : epFile;
    for (int b = 2; b >= 0; --b) flags += ((file >> b) & 1) ? '1' : '0';
  }
  const bool anyCastling = castle[0] || castle[1] || castle[2] || castle[3];
  if (anyCastling) {
    // Order of the four bits: opponent king side, opponent queen side, own king side, own queen
    // side. With White to move that is k, q, K, Q.
    const int own = whiteToMove ? 0 : 2, opp = 2 - own;
    for (int i : {opp, opp + 1, own, own + 1}) flags += castle[i] ? '1' : '0';
  }
  // Zeros so that the flags end a byte; with no flags at all a whole zero
  // byte follows a board that ends on a byte boundary.
  if (flags.empty() && bits.size() % 8 == 0) bits += std::string(8, '0');
  while ((bits.size() + flags.size()) % 8 != 0) bits += '0';
  bits += flags;

  // Bits are packed most significant first, so bits[0] is the top bit of byte 0.
  std::vector<u8> bytes(bits.size() / 8, 0);
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') bytes[i / 8] |= static_cast<u8>(0x80 >> (i % 8));
  // The header byte is the total length in bytes, plus 32 when en passant is capturable and plus
  // 64 when any castling right remains.
  bytes[0] = static_cast<u8>(bytes.size() + (ep ? 32 : 0) + (anyCastling ? 64 : 0));
  return bytes;
}

int TextPosition::MoveCodeOf(const std::string& move) const {
  int ff, fr, tf, tr;
  if (!ParseSquare(move, 0, ff, fr) || !ParseSquare(move, 2, tf, tr)) return -1;
  const char piece = board[fr][ff];
  if (!IsOwn(piece, whiteToMove)) return -1;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(piece)));
  // Castling has its own two codes, checked before the general search, and these apply only to a
  // king on the e-file moving to g or c on its own rank.
  if (letter == 'K' && ff == 4 && tf == 6 && fr == tr) return CTG_CASTLE_KING_SIDE;
  if (letter == 'K' && ff == 4 && tf == 2 && fr == tr) return CTG_CASTLE_QUEEN_SIDE;

  int fromFile, fromRank, toFile, toRank;
  ToFrame(*this, ff, fr, fromFile, fromRank);
  ToFrame(*this, tf, tr, toFile, toRank);
  // The ordinal of the piece among its kind, in encoding order.
  int ordinal = 0;
  for (int f = 0; f <= fromFile; ++f) {
    for (int r = 0; r < 8; ++r) {
      if (f == fromFile && r > fromRank) break;
      const int rank = whiteToMove ? r : 7 - r;
      const int file = Mirrored() ? 7 - f : f;
      if (board[rank][file] == piece) ++ordinal;
    }
  }
  // Steps are taken mod 8, so the table's wrapped steps match; for example, one file left gives df
  // = (-1 + 8) % 8 = 7, the same as seven to the right.
  const int df = (toFile - fromFile + 8) % 8, dr = (toRank - fromRank + 8) % 8;
  // The lowest code with a matching piece, ordinal and steps is returned.
  for (int code = 0; code < 256; ++code) {
    const CtgMoveSpec& cell = ctgMoveTable[code];
    if (cell.piece == letter && cell.ordinal == ordinal && (cell.fileStep + 8) % 8 == df &&
        (cell.rankStep + 8) % 8 == dr)
      return code;
  }
  return -1;
}

std::vector<u8> EntryBytes(const std::vector<u8>& encoded, const std::vector<u8>& movePairs, EntryStats stats) {
  std::vector<u8> out = encoded;
  // The byte counts itself with the move pairs that follow; for example, two moves give 4 + 1 = 5.
  out.push_back(static_cast<u8>(movePairs.size() + 1));
  out.insert(out.end(), movePairs.begin(), movePairs.end());
  // Four 3-byte big-endian numbers follow: the games (wins + losses + draws), then wins, losses
  // and draws. The recommendation byte sits after 18 zero bytes, and 2 more zero bytes end the
  // entry.
  PutNumber(out, stats.wins + stats.losses + stats.draws, 3);
  PutNumber(out, stats.wins, 3);
  PutNumber(out, stats.losses, 3);
  PutNumber(out, stats.draws, 3);
  out.insert(out.end(), 18, 0);
  out.push_back(stats.recommendation);
  out.insert(out.end(), 2, 0);
  return out;
}

void BookWriter::Add(const TextPosition& position, const std::vector<BookMoveSpec>& moves, EntryStats stats) {
  std::vector<u8> pairs;
  for (const BookMoveSpec& m : moves) {
    const int code = position.MoveCodeOf(m.move);
    if (code < 0) ADD_FAILURE() << "no CTG code for " << m.move;
    pairs.push_back(static_cast<u8>(code < 0 ? 0x02 : code));   // 0x02 names no move
    pairs.push_back(m.annotation);
  }
  AddRaw(position.Encode(), pairs, stats);
}

void BookWriter::AddRaw(const std::vector<u8>& encoded, const std::vector<u8>& movePairs, EntryStats stats) {
  std::vector<u8> entry = EntryBytes(encoded, movePairs, stats);
  // Only the part after the encoding is stored, keyed by the encoding bytes. Write puts the two
  // back together.
  entries_[std::string(encoded.begin(), encoded.end())] = std::vector<u8>(entry.begin() + static_cast<long>(encoded.size()), entry.end());
}

std::string BookWriter::Write(const std::string& dir, const std::string& name, int indexBits) const {
  // Bits 4 give mask 15, so there are 16 buckets.
  const u32 mask = (1u << indexBits) - 1;
  std::map<u32, std::vector<std::vector<u8>>> buckets;   // hash AND mask -> entries
  for (const auto& [key, rest] : entries_) {
    const std::vector<u8> encoded(key.begin(), key.end());
    EncodedPosition e{};
    std::copy(encoded.begin(), encoded.end(), e.bytes);
    e.length = static_cast<u32>(encoded.size());
    std::vector<u8> entry = encoded;
    entry.insert(entry.end(), rest.begin(), rest.end());
    buckets[cBook::HashPosition(e) & mask].push_back(entry);
  }
  // One page per bucket, found through slot (bucket + mask); every other
  // slot FindPage may probe is empty.
  std::vector<std::vector<u8>> pages;
  // All slots start at -1 (empty). For mask 15 the vector has 64 slots.
  std::vector<i32> slots(4 * static_cast<std::size_t>(mask) + 4, -1);
  for (const auto& [bucket, list] : buckets) {
    std::vector<u8> page;
    // The page header holds the entry count in 2 bytes, then 2 zero bytes.
    PutNumber(page, static_cast<u32>(list.size()), 2);
    PutNumber(page, 0, 2);
    for (const auto& entry : list) page.insert(page.end(), entry.begin(), entry.end());
    // A page can only be too big when too many positions share a bucket; raising indexBits spreads
    // them out.
    if (page.size() > BOOK_PAGE_SIZE) ADD_FAILURE() << "page overflow; use more index bits";
    // Pages are numbered from 0 in the order written; bucket 3 with mask 15 goes in slot 18.
    slots[bucket + mask] = static_cast<i32>(pages.size());
    pages.push_back(page);
  }
  const std::string path = dir + "/" + name + ".ctg";
  // The bounds mask and 2 × mask cover exactly the slots bucket + mask can reach, 15 to 30 for
  // mask 15.
  WriteBookFiles(path, pages, slots, mask, 2 * mask);
  return path;
}

void WriteBookFiles(const std::string& ctgPath, const std::vector<std::vector<u8>>& pages,
                    const std::vector<i32>& slots, u32 lowerBound, u32 upperBound) {
  // Dropping the final 'g' gives the stem, from which the .cto and .ctb names are made.
  const std::string stem = ctgPath.substr(0, ctgPath.size() - 1);
  std::ofstream ctg(ctgPath, std::ios::binary), cto(stem + "o", std::ios::binary), ctb(stem + "b", std::ios::binary);
  std::vector<u8> bytes(BOOK_PAGE_SIZE, 0);   // the unread first page
  for (const auto& page : pages) {
    std::vector<u8> padded = page;
    padded.resize(BOOK_PAGE_SIZE, 0);
    bytes.insert(bytes.end(), padded.begin(), padded.end());
  }
  ctg.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  // The .cto starts with 16 zero bytes, then one 4-byte big-endian number per slot; -1 is written
  // as FFFFFFFF.
  bytes.assign(16, 0);
  for (i32 slot : slots) PutNumber(bytes, static_cast<u32>(slot), 4);
  cto.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  bytes.clear();
  // The .ctb holds a fixed first word, then the lower and upper bounds, all big-endian.
  PutNumber(bytes, 0x12345678, 4);
  PutNumber(bytes, lowerBound, 4);
  PutNumber(bytes, upperBound, 4);
  ctb.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace ctgtest
