// Finding table files: spellings, path lists, extents across directories,
// the largest set found, the material keys, and the fatal "*** " errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "tablebases/block_cache.h"
#include "tablebases/material_tree.h"
#include "tablebases/nalimov.h"
#include "tablebases/support/compressed_writer.h"
#include "tablebases/support/child_process.h"
#include "tablebases/support/synthetic_tables.h"
#include "tablebases/support/test_position.h"

namespace {

using tbtest::TableId;

class RegistrationTest : public ::testing::Test {
 protected:
  void TearDown() override { theNalimov.SetPathAndCache("", 1); }
  TempDir a_, b_;
};

const char* RegisteredName(int id, int side, int extent = 0) {
  const TablebaseDescriptor& record = tablebaseDescriptors[id];
  return record.fileName[record.FileSide(side)][extent].load();
}

std::string FileNameOnly(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// Every spelling of a compressed kqk side-0 file registers and reads.
TEST_F(RegistrationTest, FileNameSpellings) {
  const int id = TableId("kqk");
  const std::vector<u8> bytes = tbtest::SyntheticBytes(25629);
  const std::vector<u8> compressed = tbtest::WriteCompressed(bytes).bytes;
  for (const char* name : {"kqk.nbw", "kqk.nbw.emd", "kqk_nbw.emd", "kqk_nbw_emd", "kqknbw.emd"}) {
    TempDir dir;
    WriteFileBytes(dir.File(name), std::strcmp(name, "kqk.nbw") == 0 ? bytes : compressed);
    ASSERT_EQ(theNalimov.SetPathAndCache(dir.path().c_str(), 1), 3) << name;
    ASSERT_NE(RegisteredName(id, 0), nullptr);
    EXPECT_EQ(FileNameOnly(RegisteredName(id, 0)), name);
    EXPECT_EQ(ReadTableEntry(id, 0, 9000), tbtest::ByteEntryValue(bytes[9000])) << name;
    EXPECT_FALSE(IsSideRegistered(id, 1));
  }
  // Both kinds in one directory: the plain file is used.
  WriteFileBytes(a_.File("kqk.nbw.emd"), compressed);
  WriteFileBytes(a_.File("kqk.nbw"), bytes);
  ASSERT_EQ(theNalimov.SetPathAndCache(a_.path().c_str(), 1), 3);
  EXPECT_EQ(FileNameOnly(RegisteredName(id, 0)), "kqk.nbw");
  EXPECT_EQ(tablebaseDescriptors[id].blockIndex[0][0], nullptr);
  // A directory of that name is no file.
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.File("kqk.nbw").c_str(), 0700), 0);
  EXPECT_EQ(theNalimov.SetPathAndCache(dir.path().c_str(), 1), 0);
}

TEST_F(RegistrationTest, PathListsAndTheFirstDirectoryWins) {
  const int id = TableId("kqk");
  WriteFileBytes(a_.File("kqk.nbw"), tbtest::SyntheticBytes(25629, 1));
  WriteFileBytes(b_.File("kqk.nbw"), tbtest::SyntheticBytes(25629, 2));
  WriteFileBytes(b_.File("kqk.nbb"), tbtest::SyntheticBytes(28644, 3));
  const u64 index = 777;
  for (const std::string& path : {a_.path() + ";" + b_.path(), a_.path() + ",," + b_.path(), a_.path() + ";;" + b_.path()}) {
    ASSERT_EQ(theNalimov.SetPathAndCache(path.c_str(), 1), 3) << path;
    EXPECT_EQ(ReadTableEntry(id, 0, index), tbtest::ByteEntryValue(tbtest::SyntheticByte(index, 1))) << path;
    EXPECT_EQ(ReadTableEntry(id, 1, index), tbtest::ByteEntryValue(tbtest::SyntheticByte(index, 3))) << path;
  }
  ASSERT_EQ(theNalimov.SetPathAndCache((b_.path() + ";" + a_.path()).c_str(), 1), 3);
  EXPECT_EQ(ReadTableEntry(id, 0, index), tbtest::ByteEntryValue(tbtest::SyntheticByte(index, 2)));
  // A null path keeps the last one.
  ASSERT_EQ(theNalimov.SetPathAndCache(nullptr, 1), 3);
  EXPECT_EQ(ReadTableEntry(id, 0, index), tbtest::ByteEntryValue(tbtest::SyntheticByte(index, 2)));
  // Directories that do not exist, and an over-long element, are skipped.
  const std::string longElement(3000, 'x');
  ASSERT_EQ(theNalimov.SetPathAndCache(("/nonexistent;" + longElement + ";" + a_.path()).c_str(), 1), 3);
  EXPECT_EQ(ReadTableEntry(id, 0, index), tbtest::ByteEntryValue(tbtest::SyntheticByte(index, 1)));
}

// An empty element is the current directory; "a;" scans a and then it.
TEST_F(RegistrationTest, EmptyElementIsTheCurrentDirectory) {
  WriteFileBytes(b_.File("kpk.nbb"), tbtest::SyntheticBytes(84012, 4));
  WriteFileBytes(a_.File("kqk.nbw"), tbtest::SyntheticBytes(25629, 1));
  char previous[PATH_MAX];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(::chdir(b_.path().c_str()), 0);
  const i32 men = theNalimov.SetPathAndCache((a_.path() + ";").c_str(), 1);
  const bool both = IsSideRegistered(TableId("kpk"), 1) && IsSideRegistered(TableId("kqk"), 0);
  const i32 value = ReadTableEntry(TableId("kpk"), 1, 99);
  ASSERT_EQ(::chdir(previous), 0);
  EXPECT_EQ(men, 3);
  EXPECT_TRUE(both);
  EXPECT_EQ(value, tbtest::ByteEntryValue(tbtest::SyntheticByte(99, 4)));
}

// Extents 0-2 in one directory and 3-6 in another make a complete side; a
// directory without extent 0 gives nothing for the side.
TEST_F(RegistrationTest, ExtentsFromTwoDirectories) {
  const int id = TableId("krpkrp");
  auto extentName = [](int e) { return std::string("krpkrp.") + ExtentCharacter(e) + ".nbw"; };
  for (int e = 0; e < 7; ++e) WriteFileBytes((e < 3 ? a_ : b_).File(extentName(e)), tbtest::SyntheticBytes(8192, e));
  ASSERT_EQ(theNalimov.SetPathAndCache((a_.path() + ";" + b_.path()).c_str(), 1), 6);
  for (int e = 0; e < 7; ++e) {
    EXPECT_TRUE(IsExtentRegistered(id, 0, e)) << e;
    EXPECT_EQ(ReadTableEntry(id, 0, e * EXTENT_BYTES + 100), tbtest::ByteEntryValue(tbtest::SyntheticByte(100, e)));
  }
  EXPECT_TRUE(IsSideRegistered(id, 1));   // symmetric: side 1 reads side 0's files
  // Only b (no extent 0): nothing.
  EXPECT_EQ(theNalimov.SetPathAndCache(b_.path().c_str(), 1), 0);
  EXPECT_FALSE(IsSideRegistered(id, 0));
  EXPECT_FALSE(IsExtentRegistered(id, 0, 3));
  // a then a gap: extents 0-2 only.
  ASSERT_EQ(theNalimov.SetPathAndCache(a_.path().c_str(), 1), 6);
  EXPECT_TRUE(IsExtentRegistered(id, 0, 2));
  EXPECT_FALSE(IsExtentRegistered(id, 0, 3));
}

TEST_F(RegistrationTest, LargestSetFoundAndRescans) {
  WriteFileBytes(a_.File("kpk.nbw"), tbtest::SyntheticBytes(81664));
  EXPECT_EQ(theNalimov.SetPathAndCache(a_.path().c_str(), 1), 3);
  tbtest::WriteZeroFile(a_.File("kqkr.nbb"), tablebaseDescriptors[TableId("kqkr")].entryCount[1]);
  EXPECT_EQ(theNalimov.SetPathAndCache(a_.path().c_str(), 1), 4);
  tbtest::WriteZeroFile(a_.File("kppkp.nbw"), tablebaseDescriptors[TableId("kppkp")].entryCount[0]);
  EXPECT_EQ(theNalimov.SetPathAndCache(a_.path().c_str(), 1), 5);
  WriteFileBytes(a_.File("kppkpp.nbw"), tbtest::SyntheticBytes(100));   // two-byte entries: no size test
  EXPECT_EQ(theNalimov.SetPathAndCache(a_.path().c_str(), 1), 6);
  EXPECT_EQ(theNalimov.maxMen.load(), 6);
  // A scan that finds nothing: no tables, and the probe stops at once.
  EXPECT_EQ(theNalimov.SetPathAndCache(b_.path().c_str(), 1), 0);
  EXPECT_EQ(CacheEntryCount(), 0u);
  theNalimov.ResetCounters();
  i32 score = 5;
  EXPECT_FALSE(theNalimov.Probe(tbtest::MakeTestPosition({{WHITE_KING, 0}, {BLACK_KING, 63}, {WHITE_PAWN, 12}}, WHITE),
                                score, 0));
  EXPECT_EQ(theNalimov.probeCount.load(), 0u);
}

TEST_F(RegistrationTest, MaterialKeysOfBothColours) {
  tbtest::WriteZeroFile(a_.File("kqkr.nbw"), tablebaseDescriptors[TableId("kqkr")].entryCount[0]);
  ASSERT_EQ(theNalimov.SetPathAndCache(a_.path().c_str(), 1), 4);
  int counts[10] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0};   // White queen, Black rook
  EXPECT_EQ(LookupMaterialKey(counts), TableId("kqkr"));
  std::swap(counts[4], counts[9]);
  std::swap(counts[3], counts[8]);                     // Black queen, White rook
  EXPECT_EQ(LookupMaterialKey(counts), -TableId("kqkr"));
  int tooMany[10] = {0, 0, 0, 0, 5, 0, 0, 0, 0, 0};
  EXPECT_EQ(LookupMaterialKey(tooMany), 0);
  int negative[10] = {-1, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  EXPECT_EQ(LookupMaterialKey(negative), 0);
}

// kpkp's two sides have the same men but two files: its key is stored with
// Black as the first-named side, so the probe exchanges the colours.
TEST_F(RegistrationTest, KpkpIsProbedWithColoursExchanged) {
  const int id = TableId("kpkp");
  const TablebaseDescriptor& record = tablebaseDescriptors[id];
  tbtest::WriteZeroFile(a_.File("kpkp.nbw"), record.entryCount[0]);
  tbtest::WriteZeroFile(a_.File("kpkp.nbb"), record.entryCount[1]);
  ASSERT_EQ(theNalimov.SetPathAndCache(a_.path().c_str(), 1), 4);
  // White Ke1, e2; Black Ke8, d7; White to move.
  cPosition position = tbtest::MakeTestPosition({{WHITE_KING, 4}, {WHITE_PAWN, 12}, {BLACK_KING, 60}, {BLACK_PAWN, 51}}, WHITE);
  ProbeLocation location{};
  ASSERT_TRUE(LocateProbeEntry(position, location));
  EXPECT_EQ(location.id, id);
  EXPECT_EQ(location.side, 1);
  EXPECT_EQ(location.invert, 1u);
  ProbeLocation fromRecords{};
  ASSERT_TRUE(LocateEntryByMaterial(position, fromRecords));
  EXPECT_EQ(fromRecords.index, location.index);
  EXPECT_LT(location.index, record.entryCount[1]);

  // A value written at that entry is what the probe finds, with or without
  // an en-passant square in the position.
  std::vector<u8> side1(record.entryCount[1], 0);
  side1[location.index] = static_cast<u8>(-120);   // loss in 6
  WriteFileBytes(a_.File("kpkp.nbb"), side1);
  ASSERT_EQ(theNalimov.SetPathAndCache(a_.path().c_str(), 1), 4);
  i32 score = 0;
  ASSERT_TRUE(theNalimov.Probe(position, score, 0));
  EXPECT_EQ(score, 2 * (-120 - 32640) + 35532);
  position.epSquare = static_cast<u32>(FromSquare64(20));
  i32 withEnPassant = 0;
  ASSERT_TRUE(theNalimov.Probe(position, withEnPassant, 0));
  EXPECT_EQ(withEnPassant, score);
}

tbtest::ChildResult ScanInChild(const std::string& path) {
  return tbtest::RunInChild([&] { theNalimov.SetPathAndCache(path.c_str(), 1); });
}

TEST_F(RegistrationTest, FatalErrorsOfDamagedFiles) {
  const std::vector<u8> bytes = tbtest::SyntheticBytes(25629);
  struct Case {
    const char* name;
    std::vector<u8> content;
    std::string message;   // after "*** " and the directory
  };
  std::vector<u8> damagedHeader = tbtest::WriteCompressed(bytes).bytes;
  damagedHeader[71] = 23;
  tbtest::FixHeaderChecksum(damagedHeader, static_cast<u32>(tbtest::WriteCompressed(bytes).headerSize));
  std::vector<u8> shortHeader = tbtest::WriteCompressed(bytes).bytes;
  shortHeader.resize(81);
  tbtest::CompressedWriterOptions shift12;
  shift12.blockShift = 12;
  std::vector<u8> shorter = bytes;
  shorter.pop_back();
  const std::vector<Case> cases = {
      {"kqk.nbw", shorter, "/kqk.nbw corrupted 25629 25629 25628\n"},
      {"kqk.nbw.emd", tbtest::WriteCompressed(shorter).bytes, "/kqk.nbw.emd corrupted 25629 25629 25628\n"},
      {"kqk.nbw.emd", damagedHeader, "/kqk.nbw.emd - archivo roto\n"},
      {"kqk.nbw.emd", shortHeader, "/kqk.nbw.emd - error de lectura\n"},
      {"kqk.nbw.emd", std::vector<u8>(100, 'x'), "/kqk.nbw.emd - error de lectura\n"},
      {"kqk.nbw.emd", tbtest::WriteCompressed(bytes, shift12).bytes, "/kqk.nbw.emd: Unsupported block size 4096\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFileBytes(dir.File(c.name), c.content);
    const tbtest::ChildResult result = ScanInChild(dir.path());
    EXPECT_EQ(result.exitCode, 1) << c.message;
    std::string expected = "*** " + dir.path() + c.message;
    if (c.message.find(" - ") == 0 || c.message.find("/kqk.nbw.emd - ") == 0)
      expected = "*** Imposible leer " + dir.path() + c.message;
    EXPECT_EQ(result.output, expected);
  }
  // A sound file: no message, and the child goes on.
  TempDir good;
  WriteFileBytes(good.File("kqk.nbw.emd"), tbtest::WriteCompressed(bytes).bytes);
  const tbtest::ChildResult result = ScanInChild(good.path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");
}

}  // namespace
