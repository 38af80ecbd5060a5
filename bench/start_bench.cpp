// Search-start latency of the built engine, driven through its pipes as a GUI
// drives it: the time to "uciok", the first "go depth 1" after start-up and
// the later ones, with no tables, with a directory of every 3-, 4- and 5-man
// plain table (sparse files of the right sizes) and, with --compressed, of
// compressed tables of the same sizes.
//   start_bench [--compressed] [--runs N] [engine binary]
//   start_bench --write-sets DIR   (DIR/plain and DIR/compressed, for profiling)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

const char* engineBinary = nullptr;
#define VORNA_BINARY engineBinary
#include "../tests/tablebases/support/compressed_writer.h"
#include "../tests/tablebases/support/synthetic_tables.h"
#include "../tests/uci/engine_process.h"
#include "tablebases/descriptors.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Every side of every 3-, 4- and 5-man record (ids 1-145, none split).
template <typename Write>
void ForEachSmallSide(Write write) {
  for (int id = 1; id <= 145; ++id) {
    const TablebaseDescriptor& record = tablebaseDescriptors[id];
    for (int side = 0; side < 2; ++side) {
      if (side == 1 && record.Is(TB_SYMMETRIC)) break;
      const u64 entries = record.entryCount[side] * (record.Is(TB_WIDE_ENTRIES) ? 2 : 1);
      write(std::string(record.name) + (side == 0 ? ".nbw" : ".nbb"), entries, record.Is(TB_WIDE_ENTRIES));
    }
  }
}

void MakePlainSet(const std::string& dir) {
  ForEachSmallSide([&](const std::string& name, u64 bytes, bool) { tbtest::WriteZeroFile(dir + "/" + name, bytes); });
}

// A compressed file of the right size whose every block is one zero literal
// and one match: a header of full size for the scan to check and index.
void MakeCompressedSet(const std::string& dir) {
  tbtest::CompressedWriterOptions options;
  ForEachSmallSide([&](const std::string& name, u64 bytes, bool wide) {
    const u64 blocks = std::max<u64>(1, (bytes + 8191) / 8192);
    const u32 last = static_cast<u32>(bytes - (blocks - 1) * 8192);
    std::vector<std::vector<tbtest::Token>> tokens(blocks);
    const std::vector<std::vector<u8>> raw(blocks);
    for (u64 b = 0; b < blocks; ++b) {
      const u32 size = b + 1 == blocks ? last : 8192;
      tokens[b].push_back({0, 0, 0});
      if (size > 1) tokens[b].push_back(tbtest::MatchToken(0, size - 1));
    }
    (void)wide;
    const tbtest::CompressedFile file = tbtest::AssembleCompressed(tokens, raw, last, options);
    WriteFileBytes(dir + "/" + name + ".emd", file.bytes);
  });
}

struct Figures {
  double uciok = 0, first = 0, later = 0;
};

// One engine from start to quit; false when it did not answer.
bool RunOnce(const std::string& tablePath, int hashMb, int laterSearches, Figures& figures) {
  const Clock::time_point start = Clock::now();
  EngineProcess engine;
  if (!engine.Started() || !engine.Send("uci\n") || !engine.ReadUntil("uciok")) return false;
  figures.uciok = Ms(start);
  engine.Send("setoption name Hash value " + std::to_string(hashMb) + "\nsetoption name NalimovPath value " +
              tablePath + "\nposition startpos\nisready\n");
  if (!engine.ReadUntil("readyok")) return false;
  Clock::time_point go = Clock::now();
  engine.Send("go depth 1\n");
  if (!engine.ReadUntil("bestmove")) return false;
  figures.first = Ms(go);
  std::vector<double> later;
  for (int i = 0; i < laterSearches; ++i) {
    go = Clock::now();
    engine.Send("go depth 1\n");
    if (!engine.ReadUntil("bestmove")) return false;
    later.push_back(Ms(go));
  }
  figures.later = Median(later);
  engine.Send("quit\n");
  engine.WaitForExit();
  return true;
}

void Report(const char* label, const std::string& tablePath, int hashMb, int runs) {
  std::vector<double> uciok, first, later;
  for (int run = 0; run < runs; ++run) {
    Figures f;
    if (!RunOnce(tablePath, hashMb, 20, f)) {
      std::printf("%-34s engine did not answer\n", label);
      return;
    }
    uciok.push_back(f.uciok);
    first.push_back(f.first);
    later.push_back(f.later);
  }
  std::printf("%-34s %9.2f %13.2f %13.2f\n", label, Median(uciok), Median(first), Median(later));
}

}  // namespace

int main(int argc, char** argv) {
  bool compressed = false;
  int runs = 5;
  engineBinary = VORNA_ENGINE;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--write-sets") == 0 && i + 1 < argc) {
      const std::string dir = argv[i + 1];
      std::filesystem::create_directories(dir + "/plain");
      std::filesystem::create_directories(dir + "/compressed");
      MakePlainSet(dir + "/plain");
      MakeCompressedSet(dir + "/compressed");
      return 0;
    }
    if (std::strcmp(argv[i], "--compressed") == 0) compressed = true;
    else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else engineBinary = argv[i];
  }
  TempDir none, plain, packed;
  MakePlainSet(plain.path());
  if (compressed) MakeCompressedSet(packed.path());
  std::printf("engine %s, medians of %d runs, milliseconds\n", engineBinary, runs);
  std::printf("%-34s %9s %13s %13s\n", "", "uciok", "first go d1", "later go d1");
  Report("no tables, Hash 32", none.path(), 32, runs);
  Report("no tables, Hash 1024", none.path(), 1024, runs);
  Report("3-5 men plain (290 files)", plain.path(), 32, runs);
  if (compressed) Report("3-5 men compressed (290 files)", packed.path(), 32, runs);
}
