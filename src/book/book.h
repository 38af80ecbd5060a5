// CTG opening book reader (neutral until the book lands).
#pragma once
#include "board/types.h"

class cBook {
 public:
  virtual ~cBook();
  bool Open(const char* path);
  MoveCode GetBookMove();     // 0 when the book has no move
  void CloseFiles();          // the quit routine's close of the open files
};

extern cBook theBook;
