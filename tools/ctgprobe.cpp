// ctgprobe: checks position encodings and CTG books by hand.
//
//   ctgprobe [--book FILE] < fens.txt
//
// For each FEN line on standard input prints the encoded position in hex and
// its hash; with --book also every move of the position's book entry with its
// weight, and the move the book would answer (or "not in book").
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "board/fen.h"
#include "board/init.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "book/book.h"
#include "platform/output.h"

namespace {

void PrintMoves(const BookEntry& entry) {
  for (int i = 0; i < entry.moveCount; ++i) {
    const u8 code = entry.moveBytes[2 * i], annotation = entry.moveBytes[2 * i + 1];
    const MoveCode move = theBook.DecodeMove(code);
    bool recommended = false;
    const u64 weight = theBook.MoveWeight(move, annotation, recommended);
    char text[16] = "-";
    if (move != 0) FormatMove(move, text);
    Print("  move %-6s code 0x%02X annotation %u weight %llu%s\n", text, code, annotation,
                static_cast<unsigned long long>(weight), recommended ? " recommended" : "");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* bookPath = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--book") == 0 && i + 1 < argc) {
      bookPath = argv[++i];
    } else {
      std::fprintf(stderr, "usage: ctgprobe [--book FILE] < fens\n");
      return 2;
    }
  }
  InitBoardTables();
  if (bookPath != nullptr && !theBook.Open(bookPath)) {
    std::fprintf(stderr, "cannot open book %s\n", bookPath);
    return 1;
  }

  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    Print("fen %s\n", line.c_str());
    if (!SetFen(line.c_str())) continue;   // SetFen has said "Error FEN"
    EncodedPosition encoded;
    if (!theBook.EncodePosition(encoded)) {
      Print("encoded (does not fit a book entry)\n");
      continue;
    }
    Print("encoded");
    for (u32 i = 0; i < encoded.length; ++i) Print(" %02X", encoded.bytes[i]);
    Print("\nhash 0x%08X\n", cBook::HashPosition(encoded));
    if (bookPath == nullptr) continue;

    BookEntry entry;
    if (!theBook.ProbePosition(entry)) {
      Print("not in book\n");
      continue;
    }
    Print("entry wins %u losses %u draws %u recommendation %u\n", entry.wins, entry.losses, entry.draws,
                entry.recommendation);
    PrintMoves(entry);
    const MoveCode move = theBook.GetBookMove();
    char text[16];
    Print("book move %s\n", move != 0 ? FormatMove(move, text) : "none");
  }
  theBook.CloseFiles();
  return 0;
}
