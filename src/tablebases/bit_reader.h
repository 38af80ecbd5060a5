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
  u32 Peek(int count) {
    if (count == 0) return 0;
    if (bits_ < count) Refill();
    return static_cast<u32>(window_ >> (64 - count));
  }
  void Skip(int count) {
    if (bits_ < count) Refill();
    window_ <<= count;
    bits_ -= count;
    consumed_ += static_cast<std::size_t>(count);
    if (consumed_ > size_ * 8) overrun_ = true;
  }
  u32 Take(int count) {
    u32 value = Peek(count);
    Skip(count);
    return value;
  }
  bool Overrun() const { return overrun_; }
  std::size_t BitPosition() const { return consumed_; }

 private:
  // Tops the window up to at least 57 bits, left-aligned.
  void Refill() {
    while (bits_ <= 56) {
      const u64 byte = next_ < size_ ? data_[next_] : 0;
      ++next_;
      window_ |= byte << (56 - bits_);
      bits_ += 8;
    }
  }

  const u8* data_;
  std::size_t size_;
  std::size_t next_ = 0;
  u64 window_ = 0;
  int bits_ = 0;
  std::size_t consumed_ = 0;
  bool overrun_ = false;
};
