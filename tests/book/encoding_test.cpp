// Position encoding and hash: the published start position, the writer's
// independent encoder, colour and mirror twins, castling and en-passant bits.
#include <algorithm>
#include <cctype>
#include <sstream>

#include "book/book_test_util.h"

namespace ctgtest {
namespace {

// The same position with colours swapped, ranks reversed and the other side to move.
std::string FlipColours(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, castling, ep, rest;
  in >> placement >> side >> castling >> ep;
  std::getline(in, rest);
  std::vector<std::string> ranks;
  std::stringstream rs(placement);
  for (std::string r; std::getline(rs, r, '/');) ranks.push_back(r);
  std::reverse(ranks.begin(), ranks.end());
  std::string out;
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    if (i) out += '/';
    for (char c : ranks[i]) out += std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c);
  }
  std::string swapped;
  for (char c : castling) swapped += c == '-' ? c : std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c);
  if (ep != "-") ep[1] = static_cast<char>('1' + '8' - ep[1]);
  return out + (side == "w" ? " b " : " w ") + swapped + " " + ep + rest;
}

// The same position reflected between the a- and h-files (no castling rights).
std::string MirrorFiles(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, castling, ep, rest;
  in >> placement >> side >> castling >> ep;
  std::getline(in, rest);
  std::string out, rank;
  auto flush = [&] {
    std::string expanded;
    for (char c : rank) expanded += std::isdigit(static_cast<unsigned char>(c)) ? std::string(c - '0', '1') : std::string(1, c);
    std::reverse(expanded.begin(), expanded.end());
    out += expanded;   // runs of '1' are still a valid placement
    rank.clear();
  };
  for (char c : placement) {
    if (c == '/') {
      flush();
      out += '/';
    } else {
      rank += c;
    }
  }
  flush();
  if (ep != "-") ep[0] = static_cast<char>('a' + 'h' - ep[0]);
  return out + " " + side + " " + castling + " " + ep + rest;
}

std::vector<u8> EncodeFen(const std::string& fen) {
  SetPosition(fen);
  return EngineEncoding();
}

TEST(BookEncoding, StartPositionHasThePublishedBytesAndHash) {
  const std::vector<u8> expected = {0x56, 0xB6, 0x0F, 0x79, 0x60, 0xF3, 0xA6, 0x0F, 0x58, 0xB0, 0x78,
                                    0xE0, 0xC1, 0xE1, 0xA6, 0x0F, 0x59, 0x60, 0xF3, 0xB6, 0x0F, 0x7F};
  EXPECT_EQ(EncodeFen(START), expected);
  EXPECT_EQ(cBook::HashPosition(ToEncoded(expected)), 0xEB7ED3D7u);
  EXPECT_EQ(TextPosition::FromFen(START).Encode(), expected);   // the writer agrees
}

// Every kind of position against the writer's own encoder.
TEST(BookEncoding, AgreesWithTheWriter) {
  const char* fens[] = {
      START,
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",          // idle en passant
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",       // capturable, white
      "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 3",        // capturable, black
      "8/5k2/8/8/2P5/1K6/8/8 w - - 0 40",                                    // mirrored
      "3k4/8/8/8/1pP5/8/8/4K3 b - c3 0 50",                                  // mirrored, black, en passant
      "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1",
      "r3k2r/8/8/8/8/8/8/R3K2R b Qk - 0 1",
      "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1",
      "2kr3r/ppp2ppp/2n5/8/8/2N5/PPP2PPP/R3K2R b KQ - 0 12",                 // king on c8, rights left
      "2kr3r/ppp2ppp/2n5/8/8/2N5/PPP2PPP/R3K2R w KQ - 0 12",
      "4k3/8/8/8/8/8/8/QQQQKQQQ w - - 0 1",                                  // promoted pieces
      "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P1B2/2PBPN2/PP1N1PPP/R2QK2R w KQ - 4 8",
  };
  for (const char* fen : fens) EXPECT_EQ(EncodeFen(fen), TextPosition::FromFen(fen).Encode()) << fen;
}

TEST(BookEncoding, ColourFlippedTwinWithTheOtherSideToMoveEncodesAlike) {
  const char* fens[] = {
      START,
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
      "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1",
      "8/5k2/8/8/2P5/1K6/8/8 w - - 0 40",
      "3k4/8/8/8/1pP5/8/8/4K3 b - c3 0 50",
  };
  for (const char* fen : fens) {
    const std::string twin = FlipColours(fen);
    EXPECT_EQ(EncodeFen(fen), EncodeFen(twin)) << fen << " / " << twin;
  }
}

// Without castling rights a king on files a-d is reflected onto e-h.
TEST(BookEncoding, MirroredTwinEncodesAlike) {
  const char* fens[] = {
      "8/5k2/8/8/2P5/1K6/8/8 w - - 0 40",
      "3k4/8/8/8/1pP5/8/8/4K3 b - c3 0 50",
      "2kr3r/ppp2ppp/2n5/8/8/2N5/PPP2PPP/3RK2R b - - 0 12",
  };
  for (const char* fen : fens) {
    const std::string twin = MirrorFiles(fen);
    EXPECT_EQ(EncodeFen(fen), EncodeFen(twin)) << fen << " / " << twin;
  }
  // With a castling right left (black king on c8, White keeps both) the
  // board stands as it is: the writer's table above holds that case.
}

// The castling bits close the last byte: opponent king side, opponent queen
// side, own king side, own queen side.
TEST(BookEncoding, CastlingBitsFollowTheSideToMove) {
  struct Case {
    const char* rights;
    const char* side;
    u8 lastNibble;
  } cases[] = {
      {"K", "w", 0b0010}, {"Q", "w", 0b0001}, {"k", "w", 0b1000}, {"q", "w", 0b0100},
      {"K", "b", 0b1000}, {"Q", "b", 0b0100}, {"k", "b", 0b0010}, {"q", "b", 0b0001},
      {"KQkq", "b", 0b1111},
  };
  for (const Case& c : cases) {
    const std::string fen = std::string("r3k2r/8/8/8/8/8/8/R3K2R ") + c.side + " " + c.rights + " - 0 1";
    const std::vector<u8> bytes = EncodeFen(fen);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], 64 + bytes.size()) << fen;
    EXPECT_EQ(bytes.back() & 15, c.lastNibble) << fen;
  }
}

TEST(BookEncoding, EnPassantFileIsWrittenOnlyWhenAPawnCanTake) {
  // f6 can be taken by the e5 pawn: flag 32 and the file (f = 5 = 101) before the castling bits.
  const std::vector<u8> ep = EncodeFen("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3");
  ASSERT_FALSE(ep.empty());
  EXPECT_EQ(ep[0], 32 + 64 + ep.size());
  const u32 tail = (static_cast<u32>(ep[ep.size() - 2]) << 8) | ep.back();
  EXPECT_EQ(tail & 0x7F, (0b101u << 4) | 0b1111u);

  // An idle square from a FEN encodes as no square, as after the move itself.
  const std::vector<u8> idle = EncodeFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  EXPECT_EQ(idle, EncodeFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"));
  EXPECT_EQ(idle[0] & 32, 0);
  SetPosition(START);
  PlayMoves({"e2e4"});
  EXPECT_EQ(EngineEncoding(), idle);
}

TEST(BookEncoding, PositionsReachedByMovesEncodeLikeTheWriterPlaysThem) {
  const std::vector<std::string> line = {"e2e4", "d7d5", "e4e5", "f7f5", "e5f6", "g8f6", "g1f3", "e7e6",
                                         "f1c4", "f8c5", "e1g1", "e8g8", "b2b4", "c5b4", "a2a4", "b7b5"};
  SetPosition(START);
  TextPosition text = TextPosition::FromFen(START);
  for (const std::string& move : line) {
    PlayMoves({move});
    text = text.After(move);
    EXPECT_EQ(EngineEncoding(), text.Encode()) << "after " << move;
  }
}

// No legal position needs more than 31 bytes, but a board packed with
// queens would: it must not spill into the header's flag bits.
TEST(BookEncoding, BoardTooFullForTheHeaderEncodesAsNothing) {
  SetPosition("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  for (Square s = 0; s < 120; ++s)
    if (OnBoard(s) && rootPosition.board()[s] == EMPTY_SQUARE) rootPosition.board()[s] = WHITE_QUEEN;
  EncodedPosition encoded;
  EXPECT_FALSE(theBook.EncodePosition(encoded));
  EXPECT_EQ(encoded.length, 0u);
}

}  // namespace
}  // namespace ctgtest
