// A position from FEN text, for the test fixtures.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "board/position.h"

// The test fails when the FEN is refused.
inline cPosition LoadFen(const std::string& fen) {
  cPosition position{};
  EXPECT_TRUE(SetFen(fen.c_str())) << fen;
  CopyPosition(position, rootPosition);
  return position;
}
