// Writer of compressed table extents in the reader's exact format: header
// with signature, packed block sizes and distances, the two-level
// code-length section and checksum, then blocks stored or coded with one
// canonical prefix code of literals and matches.
#pragma once
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <queue>
#include <cstdlib>
#include <vector>

#include "board/types.h"
#include "tablebases/checksum.h"
#include "tablebases/compressed_extent.h"

namespace tbtest {

class BitWriter {
 public:
  void Put(u32 value, int count) {
    for (int bit = count - 1; bit >= 0; --bit) {
      if (bits_ % 8 == 0) bytes_.push_back(0);
      if ((value >> bit) & 1) bytes_.back() |= static_cast<u8>(0x80 >> (bits_ % 8));
      ++bits_;
    }
  }
  const std::vector<u8>& bytes() const { return bytes_; }
  std::size_t bits() const { return bits_; }

 private:
  std::vector<u8> bytes_;
  std::size_t bits_ = 0;
};

// Code lengths of a Huffman code for the frequencies; a lone used symbol gets
// length 1 (the reader gives it no bits), no used symbol gives all zeros.
inline std::vector<u8> HuffmanLengths(const std::vector<u64>& frequencies) {
  const int count = static_cast<int>(frequencies.size());
  std::vector<u8> lengths(count, 0);
  std::vector<int> used;
  for (int s = 0; s < count; ++s)
    if (frequencies[s] > 0) used.push_back(s);
  if (used.empty()) return lengths;
  if (used.size() == 1) {
    lengths[used[0]] = 1;
    return lengths;
  }
  struct Node {
    u64 weight;
    int left, right, symbol;
  };
  std::vector<Node> nodes;
  using Item = std::pair<u64, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  for (int s : used) {
    nodes.push_back({frequencies[s], -1, -1, s});
    queue.push({frequencies[s], static_cast<int>(nodes.size()) - 1});
  }
  while (queue.size() > 1) {
    Item a = queue.top();
    queue.pop();
    Item b = queue.top();
    queue.pop();
    nodes.push_back({a.first + b.first, a.second, b.second, -1});
    queue.push({a.first + b.first, static_cast<int>(nodes.size()) - 1});
  }
  std::vector<std::pair<int, int>> stack = {{queue.top().second, 0}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    if (nodes[node].symbol >= 0) {
      if (depth > 31) std::abort();   // never with the sizes the tests write
      lengths[nodes[node].symbol] = static_cast<u8>(depth);
    } else {
      stack.push_back({nodes[node].left, depth + 1});
      stack.push_back({nodes[node].right, depth + 1});
    }
  }
  return lengths;
}

// Canonical code values for the lengths (RFC 1951, 3.2.2).
inline std::vector<u32> CanonicalCodes(const std::vector<u8>& lengths) {
  int perLength[33] = {};
  for (u8 l : lengths)
    if (l) ++perLength[l];
  u32 next[33] = {};
  u32 code = 0;
  for (int l = 1; l <= 32; ++l) {
    code = (code + static_cast<u32>(perLength[l - 1])) << 1;
    next[l] = code;
  }
  std::vector<u32> codes(lengths.size(), 0);
  for (std::size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s]) codes[s] = next[lengths[s]]++;
  return codes;
}

struct PrefixCode {
  std::vector<u8> lengths;
  std::vector<u32> codes;
  int used = 0;
  explicit PrefixCode(const std::vector<u64>& frequencies) : lengths(HuffmanLengths(frequencies)) {
    codes = CanonicalCodes(lengths);
    for (u8 l : lengths) used += l != 0;
  }
  void Write(BitWriter& out, int symbol) const {
    if (used > 1) out.Put(codes[symbol], lengths[symbol]);   // a lone symbol takes no bits
  }
};

// The plain form: width, lengths in that width, a zero followed by a 4-bit
// count of further zeros.
inline void WritePlainLengths(BitWriter& out, const std::vector<u8>& lengths) {
  int width = 0;
  for (u8 l : lengths)
    while ((1 << width) <= l) ++width;
  out.Put(static_cast<u32>(width), 5);
  for (std::size_t i = 0; i < lengths.size();) {
    out.Put(lengths[i], width);
    if (lengths[i] != 0) {
      ++i;
      continue;
    }
    std::size_t run = 0;
    while (run < 15 && i + 1 + run < lengths.size() && lengths[i + 1 + run] == 0) ++run;
    out.Put(static_cast<u32>(run), 4);
    i += 1 + run;
  }
}

// The compact form of many code lengths: codes A (a length, or a repeated
// length) and B (the repeat's length) whose own lengths come first.
inline void WriteCodeLengths(BitWriter& out, const std::vector<u8>& lengths, bool allZeroFlag = false) {
  if (allZeroFlag) {
    out.Put(1, 1);
    return;
  }
  out.Put(0, 1);
  if (lengths.size() <= 128) {
    WritePlainLengths(out, lengths);
    return;
  }
  struct Item {
    int a;
    int b;       // -1: no repeat
    u32 extra;
    int extraBits;
  };
  std::vector<Item> items;
  for (std::size_t i = 0; i < lengths.size();) {
    std::size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == lengths[i]) ++run;
    if (run == 1) {
      items.push_back({lengths[i], -1, 0, 0});
    } else if (run <= 33) {
      items.push_back({32 + lengths[i], static_cast<int>(run - 2), 0, 0});
    } else {
      const u64 rest = run - 33;
      int e = 0;
      while ((u64{2} << e) <= rest) ++e;
      items.push_back({32 + lengths[i], 32 + e, static_cast<u32>(rest - (u64{1} << e)), e});
    }
    i += run;
  }
  std::vector<u64> frequencyA(64, 0), frequencyB(64, 0);
  for (const Item& item : items) {
    ++frequencyA[item.a];
    if (item.b >= 0) ++frequencyB[item.b];
  }
  PrefixCode codeA(frequencyA), codeB(frequencyB);
  std::vector<u8> both(codeA.lengths);
  both.insert(both.end(), codeB.lengths.begin(), codeB.lengths.end());
  out.Put(0, 1);
  WritePlainLengths(out, both);
  for (const Item& item : items) {
    codeA.Write(out, item.a);
    if (item.b >= 0) {
      codeB.Write(out, item.b);
      out.Put(item.extra, item.extraBits);
    }
  }
}

struct CompressedWriterOptions {
  std::array<u32, 24> distances = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 24, 32, 48, 64, 96, 128, 256, 512, 1024,
                                   2048, 4096};
  bool useMatches = true;
  bool storeAll = false;          // every block stored uncoded
  int blockShift = 13;
};

struct CompressedFile {
  std::vector<u8> bytes;
  u32 headerSize = 0;
  u32 blockCount = 0;
  u32 packedStart = 0;            // n + 1 sizes and 24 distances, 13 bits each
  u32 lengthsStart = 0;           // the code-length section
  std::vector<u32> blockStart;    // n + 1 offsets
  std::vector<bool> stored;
};

inline void PutBigEndian32(std::vector<u8>& bytes, std::size_t at, u32 value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<u8>(value >> (24 - 8 * i));
}

// Recomputes the header checksum after a test changed header bytes.
inline void FixHeaderChecksum(std::vector<u8>& bytes, u32 headerSize) {
  PutBigEndian32(bytes, headerSize - 4, BlockChecksum(bytes.data(), headerSize - 4));
}

struct Token {
  int symbol;
  u32 extra = 0;
  int extraBits = 0;
};

// A match token of the distance index j and length.
inline Token MatchToken(int j, u32 length) {
  if (length <= 15) return {256 + j * 32 + static_cast<int>(length - 1), 0, 0};
  int e = 0;
  while ((2u << e) <= length - 14) ++e;
  return {256 + j * 32 + 14 + e, length - 14 - (1u << e), e};
}

// Greedy tokens of one block: the longest match among the distances that
// stay inside the block, else a literal.
inline std::vector<Token> TokenizeBlock(const u8* block, std::size_t size, const CompressedWriterOptions& options) {
  std::vector<Token> tokens;
  for (std::size_t pos = 0; pos < size;) {
    int bestJ = -1;
    std::size_t bestLength = 1;
    for (int j = 0; options.useMatches && j < 24; ++j) {
      const std::size_t d = options.distances[j];
      if (d == 0 || d > pos) continue;
      std::size_t length = 0;
      while (pos + length < size && block[pos + length] == block[pos + length - d]) ++length;
      if (length > bestLength) {
        bestLength = length;
        bestJ = j;
      }
    }
    if (bestJ < 0) {
      tokens.push_back({block[pos], 0, 0});
      ++pos;
    } else {
      tokens.push_back(MatchToken(bestJ, static_cast<u32>(bestLength)));
      pos += bestLength;
    }
  }
  return tokens;
}

// Assembles a file from each block's tokens or stored bytes (stored when
// raw[b] is not empty) with the code the coded blocks need. lengthsOverride,
// when not empty, replaces the code lengths.
inline CompressedFile AssembleCompressed(const std::vector<std::vector<Token>>& tokens,
                                         const std::vector<std::vector<u8>>& raw, u32 lastBlockSize,
                                         const CompressedWriterOptions& options,
                                         const std::vector<u8>& lengthsOverride = {}) {
  const u32 blockSize = 1u << options.blockShift;
  const u32 n = static_cast<u32>(tokens.size());
  std::vector<u64> frequencies(BLOCK_SYMBOL_COUNT, 0);
  for (u32 b = 0; b < n; ++b)
    if (raw[b].empty())
      for (const Token& t : tokens[b]) ++frequencies[t.symbol];
  PrefixCode code(frequencies);
  if (!lengthsOverride.empty()) {
    code.lengths = lengthsOverride;
    code.codes = CanonicalCodes(code.lengths);
    code.used = 0;
    for (u8 l : code.lengths) code.used += l != 0;
  }

  CompressedFile file;
  file.blockCount = n;
  std::vector<std::vector<u8>> blocks(n);
  for (u32 b = 0; b < n; ++b) {
    file.stored.push_back(!raw[b].empty());
    if (!raw[b].empty()) {
      blocks[b] = raw[b];
      continue;
    }
    BitWriter out;
    for (const Token& t : tokens[b]) {
      code.Write(out, t.symbol);
      out.Put(t.extra, t.extraBits);
    }
    blocks[b] = out.bytes();
    if (blocks[b].empty()) blocks[b].push_back(0);   // no block has 0 bytes
  }

  BitWriter packed;
  for (u32 b = 0; b < n; ++b) packed.Put(static_cast<u32>(blocks[b].size()) & (blockSize - 1), options.blockShift);
  packed.Put(lastBlockSize & (blockSize - 1), options.blockShift);
  for (u32 d : options.distances) packed.Put(d, options.blockShift);
  BitWriter lengthSection;
  WriteCodeLengths(lengthSection, code.lengths);

  std::vector<u8>& bytes = file.bytes;
  bytes.assign(compressedSignature, compressedSignature + 64);
  bytes.resize(80 + 8 * std::size_t{n}, 0);
  bytes[70] = static_cast<u8>(options.blockShift);
  bytes[71] = 24;
  PutBigEndian32(bytes, 72, n);
  PutBigEndian32(bytes, 76, COMPRESSED_FORMAT_CONSTANT);
  file.packedStart = static_cast<u32>(bytes.size());
  bytes.insert(bytes.end(), packed.bytes().begin(), packed.bytes().end());
  file.lengthsStart = static_cast<u32>(bytes.size());
  bytes.insert(bytes.end(), lengthSection.bytes().begin(), lengthSection.bytes().end());
  bytes.resize(bytes.size() + 4);
  file.headerSize = static_cast<u32>(bytes.size());
  PutBigEndian32(bytes, 64, file.headerSize);
  FixHeaderChecksum(bytes, file.headerSize);
  for (u32 b = 0; b < n; ++b) {
    file.blockStart.push_back(static_cast<u32>(bytes.size()));
    bytes.insert(bytes.end(), blocks[b].begin(), blocks[b].end());
  }
  file.blockStart.push_back(static_cast<u32>(bytes.size()));
  return file;
}

// A compressed extent of data: blocks coded when that saves room, else stored.
inline CompressedFile WriteCompressed(const std::vector<u8>& data, const CompressedWriterOptions& options = {}) {
  const std::size_t blockSize = std::size_t{1} << options.blockShift;
  const std::size_t n = std::max<std::size_t>(1, (data.size() + blockSize - 1) / blockSize);
  std::vector<std::vector<Token>> tokens(n);
  std::vector<std::vector<u8>> raw(n);
  for (std::size_t b = 0; b < n; ++b) {
    const std::size_t start = b * blockSize;
    const std::size_t end = std::min(data.size(), start + blockSize);
    tokens[b] = TokenizeBlock(data.data() + start, end - start, options);
  }
  // One code for the file, from every block's tokens; then each block that
  // the code does not shrink is stored.
  std::vector<u64> frequencies(BLOCK_SYMBOL_COUNT, 0);
  for (const auto& blockTokens : tokens)
    for (const Token& t : blockTokens) ++frequencies[t.symbol];
  PrefixCode code(frequencies);
  std::vector<std::vector<Token>> codedTokens(n);
  for (std::size_t b = 0; b < n; ++b) {
    const std::size_t start = b * blockSize;
    const std::size_t end = std::min(data.size(), start + blockSize);
    BitWriter out;
    for (const Token& t : tokens[b]) {
      code.Write(out, t.symbol);
      out.Put(t.extra, t.extraBits);
    }
    const std::size_t codedSize = std::max<std::size_t>(1, out.bytes().size());
    if (options.storeAll || codedSize >= end - start) raw[b].assign(data.begin() + start, data.begin() + end);
  }
  const u32 last = static_cast<u32>(data.size() - (n - 1) * blockSize);
  return AssembleCompressed(tokens, raw, last, options, code.lengths);
}

}  // namespace tbtest
