#include <climits>

#include "uci/options.h"

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
}  // namespace

i32 ReadOptionInteger(const char* text) {
  while (IsBlank(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = (*text++ == '-');
  // Accumulate in 64 bits and stop growing once past the 32-bit range, so
  // that any number of digits saturates instead of overflowing.
  i64 magnitude = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    if (magnitude <= i64{INT_MAX} + 1) magnitude = magnitude * 10 + (*text - '0');
  }
  i64 value = negative ? -magnitude : magnitude;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<i32>(value);
}

bool ReadOptionBoolean(const char* text) { return text[0] == 't'; }

i32 PercentageFactor(i32 value) { return static_cast<i32>(i64{value} * 128 / 100); }
