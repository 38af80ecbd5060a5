// The solved three-man tables KQK, KRK and KPK, shared by the tests of one
// run, their table files, and probing their positions.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tablebases/descriptors.h"
#include "tablebases/index_tables.h"
#include "tablebases/nalimov.h"
#include "tablebases/support/compressed_writer.h"
#include "tablebases/support/temp_dir.h"
#include "tablebases/support/test_position.h"
#include "tablebases/support/three_man_solver.h"

namespace tbtest {

struct SolvedTables {
  ThreeManTable kqk{Extra::Queen};
  ThreeManTable krk{Extra::Rook};
  ThreeManTable kpk{Extra::Pawn};
  // Side files by name ("kqk.nbw"), and the count of index conflicts.
  std::map<std::string, std::vector<u8>> files;
  int conflicts = 0;

  SolvedTables() {
    BuildIndexTables();
    kqk.Solve();
    krk.Solve();
    kpk.Solve(&kqk, &krk);
    for (auto [name, table] : {std::pair<const char*, const ThreeManTable*>{"kqk", &kqk}, {"krk", &krk}, {"kpk", &kpk}}) {
      const TablebaseDescriptor& record = tablebaseDescriptors[FindTableByName(name)];
      files[std::string(name) + ".nbw"] = EncodeSide(*table, record, 0, conflicts);
      files[std::string(name) + ".nbb"] = EncodeSide(*table, record, 1, conflicts);
    }
  }
  const ThreeManTable& Table(Extra extra) const {
    return extra == Extra::Queen ? kqk : extra == Extra::Rook ? krk : kpk;
  }
};

inline const SolvedTables& Solved() {
  static const SolvedTables tables;
  return tables;
}

// Writes the six side files into dir, plain or compressed (".emd").
inline void WriteThreeManTables(const TempDir& dir, bool compressed) {
  for (const auto& [name, bytes] : Solved().files) {
    if (compressed) WriteFileBytes(dir.File(name + ".emd"), WriteCompressed(bytes).bytes);
    else WriteFileBytes(dir.File(name), bytes);
  }
}

inline int ExtraCode(Extra extra) {
  return extra == Extra::Queen ? WHITE_QUEEN : extra == Extra::Rook ? WHITE_ROOK : WHITE_PAWN;
}

// The position (White king wk and the man on x, Black king bk), or its
// colour-flipped twin in which Black has the man.
inline cPosition ThreeManPosition(Extra extra, int wk, int bk, int x, Colour stm, bool flipped) {
  std::vector<Man> men = {{WHITE_KING, wk}, {BLACK_KING, bk}, {ExtraCode(extra), x}};
  if (flipped) return MakeTestPosition(ColourFlipped(men), stm ^ 1);
  return MakeTestPosition(men, stm);
}

// The probe's score for a solved value at ply (false: a draw gives 0 too).
inline i32 ExpectedScore(i16 value, Colour stm, int ply) {
  if (value < 0) return 0;
  if (stm == WHITE) return 2 * (32767 - value) - 35534 - ply;
  return 2 * (-32766 + value) + 35532 + ply;
}

}  // namespace tbtest
