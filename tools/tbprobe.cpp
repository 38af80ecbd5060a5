// Developer tool: where the tablebase probe looks a position up.
//   tbprobe [--path DIRS] [--cache MB]  < FEN lines
// One line per FEN: "<table> <side> <invert> <entry number>" as the probe
// computes them (side 0 = ".nbw" file, 1 = ".nbb"), or "none" when no table
// has the material. The entry number reads "unavailable" when the index
// function rejects the position (for instance the side not to move in
// check). With --path the tables found in DIRS are registered first and the
// raw entry value of ReadTableEntry is appended (32767 = not available).
// A FEN the board cannot read gives the line "Error FEN".
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "board/fen.h"
#include "board/init.h"
#include "board/position.h"
#include "platform/output.h"
#include "tablebases/block_cache.h"
#include "tablebases/index_tables.h"
#include "tablebases/nalimov.h"

namespace {

int Usage() {
  Print("usage: tbprobe [--path DIRS] [--cache MB] < FEN lines\n");
  return 2;
}

void ProbeLine(const std::string& fen, bool withEntries) {
  if (!SetFen(fen.c_str())) return;   // SetFen has printed "Error FEN"
  ProbeLocation location;
  if (!LocateEntryByMaterial(rootPosition, location)) {
    Print("none\n");
    return;
  }
  char number[32] = "unavailable";
  if (location.index != ENTRY_NOT_AVAILABLE)
    std::snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>(location.index));
  const char* name = tablebaseDescriptors[location.id].name;
  if (!withEntries) {
    Print("%s %d %u %s\n", name, location.side, location.invert, number);
    return;
  }
  i32 value = ENTRY_UNAVAILABLE;
  if (location.index != ENTRY_NOT_AVAILABLE && IsSideRegistered(location.id, location.side))
    value = ReadTableEntry(location.id, location.side, location.index);
  Print("%s %d %u %s %d\n", name, location.side, location.invert, number, value);
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = nullptr;
  long cacheMegabytes = 4;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--path") == 0 && i + 1 < argc) {
      path = argv[++i];
    } else if (std::strcmp(argv[i], "--cache") == 0 && i + 1 < argc) {
      char* end = nullptr;
      cacheMegabytes = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || cacheMegabytes < 1 || cacheMegabytes > 1024) return Usage();
    } else {
      return Usage();
    }
  }

  InitBoardTables();
  BuildIndexTables();
  if (path != nullptr) theNalimov.SetPathAndCache(path, static_cast<u32>(cacheMegabytes));

  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    ProbeLine(line, path != nullptr);
  }
  return 0;
}
