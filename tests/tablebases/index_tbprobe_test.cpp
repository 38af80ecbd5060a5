// The tbprobe tool end to end: FENs through the board's piece lists to the
// table, side, invert flag and entry number the probe would use.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "index_test_support.h"

using namespace index_test;

namespace {

// Writes the FENs one per line to a temporary file named after the process id. It then runs
// tbprobe with its stdin redirected from that file, placing any options between the tool and the
// redirection. Each stdout line comes back with its trailing CR and LF removed.
std::vector<std::string> RunTbprobe(const std::vector<std::string>& fens, const std::string& options = "") {
  const std::string input =
      (std::filesystem::temp_directory_path() / ("tbprobe_in_" + std::to_string(getpid()) + ".txt")).string();
  {
    std::ofstream out(input);
    for (const std::string& fen : fens) out << fen << "\n";
  }
  std::string command = VORNA_TOOLS_DIR "/tbprobe ";
  command += options;
  command += " < ";
  command += input;
  std::vector<std::string> lines;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
      std::string line(buffer);
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      lines.push_back(line);
    }
    // A nonzero exit status from the tool fails the test, but the lines read so far are still
    // returned.
    EXPECT_EQ(pclose(pipe), 0);
  }
  // The input file is removed whether or not popen succeeded.
  std::filesystem::remove(input);
  return lines;
}

class Tbprobe : public IndexTablesReady {};

TEST_F(Tbprobe, LocatesEntriesAsTheProbeDoes) {
  // Without the built tool the test is skipped rather than failed.
  if (!std::filesystem::exists(VORNA_TOOLS_DIR "/tbprobe")) GTEST_SKIP() << "tbprobe not built";
  // kpkp is always read with Black as the first-named side.
  const u64 kpkp = tablebaseDescriptors[FindTableByName("kpkp")].indexFunctions[1](
      ListFromText("Ke8 Pd7"), ListFromText("Ke1 Pe2"), NO_EN_PASSANT, 1);
  // Each expected line reads "table side invert entry". "none" means the material has no table,
  // and "Error FEN" means the input could not be parsed.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"8/8/6k1/1p6/2B5/8/8/4K3 w - - 0 1", "kbkp 0 0 597822"},
      {"4k3/8/8/2b5/1P6/6K1/8/8 b - - 0 1", "kbkp 0 1 597822"},   // the colour-flipped twin
      {"6k1/R7/8/1b6/4P3/7n/8/2K5 b - - 0 1", "krpkbn 1 0 15576491108"},
      {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", "kpk 0 1 10487"},
      {"4k3/3p4/8/8/8/8/4P3/4K3 w - - 0 1", "kpkp 1 1 " + std::to_string(kpkp)},
      {"2k5/8/8/8/8/8/8/K6Q b - - 0 1", "kqk 1 0 " + std::to_string(Index("kqk", 1, "Ka1 Qh1", "Kc8"))},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "none"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "none"},
      {"not a fen", "Error FEN"},
  };
  std::vector<std::string> fens;
  for (const auto& c : cases) fens.push_back(c.first);
  const std::vector<std::string> lines = RunTbprobe(fens);
  // The size is asserted first, so the loop below never indexes past the returned lines.
  ASSERT_EQ(lines.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); i++) EXPECT_EQ(lines[i], cases[i].second) << cases[i].first;
}

// With --path the raw entry follows: a plain kqk.nbw whose byte i is
// i % 126 + 1 (read back as byte + 32640); the missing .nbb side gives 32767.
TEST_F(Tbprobe, AppendsTheRawEntryOfRegisteredTables) {
  if (!std::filesystem::exists(VORNA_TOOLS_DIR "/tbprobe")) GTEST_SKIP() << "tbprobe not built";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tbprobe_tables_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // entryCount[0] is the number of side-0 entries, and each one becomes one byte of the file.
  const u64 count = tablebaseDescriptors[FindTableByName("kqk")].entryCount[0];
  {
    std::ofstream out(dir / "kqk.nbw", std::ios::binary);
    // Every byte lies in 1..126. Index 0 gives 1, and so does index 126.
    for (u64 i = 0; i < count; i++) out.put(static_cast<char>(i % 126 + 1));
  }
  const u64 white = Index("kqk", 0, "Ke1 Qf1", "Ke8"), black = Index("kqk", 1, "Ke1 Qf1", "Ke8");
  const std::vector<std::string> lines =
      RunTbprobe({"4k3/8/8/8/8/8/8/4KQ2 w - - 0 1", "4k3/8/8/8/8/8/8/4KQ2 b - - 0 1", "4k3/8/8/8/8/8/8/4KR2 w - - 0 1"},
                 "--path " + dir.string());
  // The directory is removed before the assertions, so a failed assertion does not leave it
  // behind.
  std::filesystem::remove_all(dir);
  ASSERT_EQ(lines.size(), 3u);
  // For example, an entry number of 127 reads byte 127 % 126 + 1 = 2, which is reported as 32642.
  EXPECT_EQ(lines[0], "kqk 0 0 " + std::to_string(white) + " " + std::to_string(white % 126 + 1 + 32640));
  EXPECT_EQ(lines[1], "kqk 1 0 " + std::to_string(black) + " 32767");
  // No krk file is written, so the entry for that line is the 32767 of a missing side.
  EXPECT_EQ(lines[2], "krk 0 0 " + std::to_string(Index("krk", 0, "Ke1 Rf1", "Ke8")) + " 32767");
}

}  // namespace
