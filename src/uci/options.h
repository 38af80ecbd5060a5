// Option table and option application (filled in by the front end).
#pragma once
#include "board/types.h"

class cOptions {
 public:
  cOptions();
  virtual ~cOptions();
  void ApplyOptions(Colour sideToMove);
};

extern cOptions theOptions;
