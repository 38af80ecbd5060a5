// Tablebase probe costs: cached hits, block misses of plain and compressed
// files, and block decoding. Tables are synthetic (entry = function of its
// number); the figures are per call on one thread.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "../tests/tablebases/support/compressed_writer.h"
#include "../tests/tablebases/support/temp_dir.h"
#include "../tests/tablebases/support/test_position.h"
#include "tablebases/block_cache.h"
#include "tablebases/nalimov.h"

namespace {

// Wall time since start, in seconds as a double, on the steady clock.
double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int Id(const char* name) { return FindTableByName(name); }

}  // namespace

int main() {
  TempDir plain, compressed;
  const u64 entries = tablebaseDescriptors[Id("kpk")].entryCount[0];   // 10 blocks
  std::vector<u8> bytes(entries);
  std::mt19937 random(1);
  // About one entry in sixteen gets a value from 0 to 99 and the rest are zero, so the data has
  // long zero runs for the compressed copy to shrink; the fixed seed gives the same bytes every
  // run.
  for (u64 i = 0; i < entries; ++i) bytes[i] = static_cast<u8>(random() % 16 == 0 ? random() % 100 : 0);
  WriteFileBytes(plain.File("kpk.nbw"), bytes);
  // The compressed file holds the same entries as the plain one, so both directories answer
  // identically.
  const tbtest::CompressedFile file = tbtest::WriteCompressed(bytes);
  WriteFileBytes(compressed.File("kpk.nbw.emd"), file.bytes);
  std::printf("kpk side 0: %llu entries, compressed to %zu bytes\n", static_cast<unsigned long long>(entries),
              file.bytes.size());

  // Hits: random positions of kpk with White to move, all blocks cached.
  theNalimov.SetPathAndCache(plain.path().c_str(), 4);
  std::vector<cPosition> positions;
  // Rejection sampling: a draw is dropped if two pieces share a square, if the kings touch, or if
  // the pawn gives check with White to move.
  while (positions.size() < 4096) {
    const int wk = static_cast<int>(random() % 64), bk = static_cast<int>(random() % 64);
    const int pawn = 8 + static_cast<int>(random() % 48);
    if (wk == bk || wk == pawn || bk == pawn) continue;
    const int df = (wk & 7) - (bk & 7), dr = (wk >> 3) - (bk >> 3);
    // A file and rank difference of at most one each means the kings are adjacent.
    if (df >= -1 && df <= 1 && dr >= -1 && dr <= 1) continue;
    // The pawn, one rank below the black king on a neighbouring file, attacks it.
    if ((pawn >> 3) + 1 == (bk >> 3) && ((pawn & 7) - (bk & 7) == 1 || (bk & 7) - (pawn & 7) == 1)) continue;
    positions.push_back(tbtest::MakeTestPosition({{WHITE_KING, wk}, {BLACK_KING, bk}, {WHITE_PAWN, pawn}}, WHITE));
  }
  const int hitRounds = 2000000;
  i64 sum = 0;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < hitRounds; ++i) {
    i32 score = 0;
    // The index wraps over exactly the 4096 positions collected above.
    theNalimov.Probe(positions[i & 4095], score, 0);
    sum += score;
  }
  const double hitTime = Seconds(start);
  std::printf("probe, block cached:        %8.0f ns  (%llu hits, checksum %lld)\n", hitTime * 1e9 / hitRounds,
              static_cast<unsigned long long>(theNalimov.hitCount.load()), static_cast<long long>(sum));

  // Misses: a cache of one block, reading blocks 0 and 1 in turn.
  for (const TempDir* dir : {&plain, &compressed}) {
    theNalimov.SetPathAndCache(dir->path().c_str(), 4);
    // With only CACHE_ENTRY_BYTES of memory, reading the other block evicts the one before, so
    // every read misses.
    std::vector<u8> memory(CACHE_ENTRY_BYTES);
    InitBlockCache(memory.data(), memory.size());
    const int id = Id("kpk");
    const int rounds = 20000;
    start = std::chrono::steady_clock::now();
    // The index alternates between entry 5 of block 0 and entry 8197 of block 1.
    for (int i = 0; i < rounds; ++i) sum += ReadTableEntry(id, 0, static_cast<u64>(i & 1) * 8192 + 5);
    const double missTime = Seconds(start);
    std::printf("entry read, block missed (%s): %8.0f ns\n", dir == &plain ? "plain" : "compressed",
                missTime * 1e9 / rounds);
    theNalimov.SetPathAndCache("", 1);
  }
  // The exit status depends on sum, so every result added to it stays in use.
  return sum == 42 ? 1 : 0;
}
