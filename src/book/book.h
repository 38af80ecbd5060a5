// The CTG opening book: three files (pages .ctg, index .cto, bounds .ctb),
// position encoding and hashing, page lookup and the book move.
#pragma once
#include <fstream>
#include "board/types.h"
#include "book/book_format.h"

class cBook {
 public:
  virtual ~cBook();

  // Closes any open book and opens the three files of path (the .ctg file;
  // its companions replace the last character by o and b, keeping its case).
  // On any failure nothing stays open.
  bool Open(const char* path);
  void CloseFiles();   // the quit routine's close: only streams that are open
  void Close();
  bool IsOpen() const;
  u32 LowerBound() const { return lowerBound; }
  u32 UpperBound() const { return upperBound; }

  // Position encoding of rootPosition; false (length 0) when it does not fit
  // the 5-bit length of the header.
  bool EncodePosition(EncodedPosition& encoded) const;
  static void PutBits(EncodedPosition& encoded, u32 value, u32 position, u32 count);
  static u32 HashPosition(const EncodedPosition& encoded);

  bool FindPage(u32 hash, i32& page);
  bool ReadEntry(i32 page, const EncodedPosition& encoded, BookEntry& entry);
  bool ProbePosition(BookEntry& entry);   // encode, hash, find and read for rootPosition

  // A legal move of rootPosition from the book, or 0.
  MoveCode GetBookMove();
  bool ChooseMove(const BookEntry& entry, MoveCode& chosen);
  u64 MoveWeight(MoveCode move, u8 annotation, bool& recommended);
  MoveCode DecodeMove(u8 code) const;
  MoveCode FindGeneratedMove(Square from, Square to) const;

 private:
  std::ifstream ctgFile;
  std::ifstream ctoFile;
  u32 ctbHeader = 0;
  u32 lowerBound = 0;
  u32 upperBound = 0;
};

extern cBook theBook;
