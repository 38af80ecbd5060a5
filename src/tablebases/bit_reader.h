// Reader of bit streams stored most significant bit first, byte after byte.
// Bits past the end of the data read as 0; taking any of them marks the
// stream as overrun, which every caller treats as a damaged file.
#pragma once
#include <cstddef>

#include "board/types.h"

class BitReader {
 public:
  BitReader(const u8* data, std::size_t size) : data_(data), size_(size) {}

  // The next count bits (0..32) as a number, without taking them.
  u32 Peek(int count) const {
    if (count == 0) return 0;
    std::size_t byte = position_ >> 3;
    u64 window = 0;
    if (byte + 8 <= size_) {
      for (int i = 0; i < 8; ++i) window = (window << 8) | data_[byte + i];
    } else {
      for (int i = 0; i < 8; ++i) window = (window << 8) | (byte + i < size_ ? data_[byte + i] : 0);
    }
    window <<= (position_ & 7);
    return static_cast<u32>(window >> (64 - count));
  }
  void Skip(int count) {
    position_ += static_cast<std::size_t>(count);
    if (position_ > size_ * 8) overrun_ = true;
  }
  u32 Take(int count) {
    u32 value = Peek(count);
    Skip(count);
    return value;
  }
  bool Overrun() const { return overrun_; }
  std::size_t BitPosition() const { return position_; }

 private:
  const u8* data_;
  std::size_t size_;
  std::size_t position_ = 0;
  bool overrun_ = false;
};
