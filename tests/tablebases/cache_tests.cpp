// The block cache: entry reading and its scale, least-recently-used
// eviction, short files, failed blocks, and running out of file descriptors.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>

#include "tablebases/block_cache.h"
#include "tablebases/nalimov.h"
#include "tablebases/support/child_process.h"
#include "tablebases/support/synthetic_tables.h"

namespace {

using tbtest::TableId;

class CacheTest : public ::testing::Test {
 protected:
  void TearDown() override { theNalimov.SetPathAndCache("", 1); }
  void Scan(int expectedMen = -1) {
    const i32 men = theNalimov.SetPathAndCache(dir_.path().c_str(), 1);
    if (expectedMen >= 0) {
      ASSERT_EQ(men, expectedMen);
    }
  }
  TempDir dir_;
};

TEST_F(CacheTest, ByteEntriesOnTheEntryScale) {
  std::vector<u8> bytes = tbtest::SyntheticBytes(25629);
  const std::pair<u64, i8> fixed[] = {{0, 0}, {1, 1}, {2, 126}, {3, 127}, {4, -1}, {5, -126}, {6, -127}, {7, -128}};
  for (auto [index, byte] : fixed) bytes[index] = static_cast<u8>(byte);
  WriteFileBytes(dir_.File("kqk.nbw"), bytes);
  Scan(3);
  const int id = TableId("kqk");
  const i32 expected[] = {0, 32641, 32766, 32767, -32641, -32766, -32640, 32640};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ReadTableEntry(id, 0, i), expected[i]) << i;
  // The whole file, its short last block included.
  for (u64 i = 0; i < bytes.size(); ++i) ASSERT_EQ(ReadTableEntry(id, 0, i), tbtest::ByteEntryValue(bytes[i])) << i;
  // Past the last entry, and the side without a file.
  EXPECT_EQ(ReadTableEntry(id, 0, 25629), ENTRY_UNAVAILABLE);
  EXPECT_EQ(ReadTableEntry(id, 0, ~u64{0}), ENTRY_UNAVAILABLE);
  EXPECT_EQ(ReadTableEntry(id, 1, 0), ENTRY_UNAVAILABLE);
  EXPECT_EQ(ReadTableEntry(id, 0, 25628), tbtest::ByteEntryValue(bytes[25628]));
}

// Two-byte entries of a symmetric table: both sides read the one file; a
// file shorter than the side reads as not available past its end, and stays
// in use.
TEST_F(CacheTest, WideEntriesAndAShortFile) {
  const int id = TableId("kppkpp");
  ASSERT_TRUE(tablebaseDescriptors[id].Is(TB_WIDE_ENTRIES));
  std::vector<u8> bytes;
  auto value = [](u64 i) { return static_cast<i16>(i * 7919 - 30000); };
  for (u64 i = 0; i < 5000; ++i) {
    const u16 v = static_cast<u16>(value(i));
    bytes.push_back(static_cast<u8>(v & 255));
    bytes.push_back(static_cast<u8>(v >> 8));
  }
  WriteFileBytes(dir_.File("kppkpp.nbw"), bytes);
  Scan(6);
  EXPECT_TRUE(IsSideRegistered(id, 1));
  for (u64 i = 0; i < 5000; ++i) {
    ASSERT_EQ(ReadTableEntry(id, 0, i), value(i)) << i;
    ASSERT_EQ(ReadTableEntry(id, 1, i), value(i)) << i;
  }
  EXPECT_EQ(ReadTableEntry(id, 0, 5000), ENTRY_UNAVAILABLE);
  EXPECT_EQ(ReadTableEntry(id, 0, 8191), ENTRY_UNAVAILABLE);
  EXPECT_EQ(ReadTableEntry(id, 0, 8192), ENTRY_UNAVAILABLE);   // a block of no bytes
  EXPECT_TRUE(IsSideRegistered(id, 0));
  EXPECT_EQ(ReadTableEntry(id, 0, 4999), value(4999));
}

// kppkp with the second side to move: seven entries read as a loss in one,
// whatever the file holds.
TEST_F(CacheTest, KppkpCorrectedEntries) {
  const int id = TableId("kppkp");
  ASSERT_EQ(id, 36);
  tbtest::WriteZeroFile(dir_.File("kppkp.nbb"), tablebaseDescriptors[id].entryCount[1]);
  tbtest::WriteZeroFile(dir_.File("kppkp.nbw"), tablebaseDescriptors[id].entryCount[0]);
  Scan(5);
  for (u64 index : {56802428u, 56811076u, 56849992u, 56858640u, 59592489u, 67775659u, 71071628u}) {
    EXPECT_EQ(ReadTableEntry(id, 1, index), -32639) << index;
    EXPECT_EQ(ReadTableEntry(id, 0, index), 0) << index;
  }
  EXPECT_EQ(ReadTableEntry(id, 1, 56802429), 0);
}

TEST_F(CacheTest, LeastRecentlyUsedBlockIsEvicted) {
  const std::vector<u8> bytes = tbtest::SyntheticBytes(81664);   // kpk side 0: ten blocks
  WriteFileBytes(dir_.File("kpk.nbw"), bytes);
  Scan(3);
  const int id = TableId("kpk");
  // A cache of two blocks.
  std::vector<u8> memory(2 * CACHE_ENTRY_BYTES + 100);
  InitBlockCache(memory.data(), memory.size());
  ASSERT_EQ(CacheEntryCount(), 2u);
  auto read = [&](u32 block) {
    const u64 before = CacheBlockLoads();
    const u64 index = u64{block} * 8192 + 17;
    EXPECT_EQ(ReadTableEntry(id, 0, index), tbtest::ByteEntryValue(bytes[index]));
    return CacheBlockLoads() - before;
  };
  EXPECT_EQ(read(0), 1u);
  EXPECT_EQ(read(1), 1u);
  EXPECT_EQ(read(0), 0u);   // a hit makes block 0 the most recent
  EXPECT_EQ(read(2), 1u);   // evicts block 1
  EXPECT_EQ(read(0), 0u);
  EXPECT_EQ(read(1), 1u);   // evicts block 2
  EXPECT_EQ(read(0), 0u);
  EXPECT_EQ(read(2), 1u);   // evicts block 1 again
  EXPECT_EQ(read(1), 1u);   // and block 0, now the least recent
  EXPECT_EQ(read(0), 1u);
  theNalimov.SetPathAndCache("", 1);   // before memory goes
}

// A split symmetric table in tiny extent files: each extent's first blocks
// are read from its own file; an extent whose file cannot be opened is taken
// out of use, and the others go on.
TEST_F(CacheTest, FailedBlockDropsOnlyItsExtent) {
  const int id = TableId("krpkrp");
  const TablebaseDescriptor& record = tablebaseDescriptors[id];
  ASSERT_TRUE(record.Is(TB_SPLIT_INTO_EXTENTS) && record.Is(TB_SYMMETRIC));
  const int extents = ExtentCount(id, 0);
  ASSERT_EQ(extents, 7);
  for (int e = 0; e < extents; ++e)
    WriteFileBytes(dir_.File(std::string("krpkrp.") + ExtentCharacter(e) + ".nbw"),
                           tbtest::SyntheticBytes(2 * 8192, static_cast<u32>(e)));
  Scan(6);
  auto expected = [](int e, u64 k) { return tbtest::ByteEntryValue(tbtest::SyntheticByte(k, static_cast<u32>(e))); };
  ASSERT_EQ(std::remove(dir_.File("krpkrp.2.nbw").c_str()), 0);
  for (int e = 0; e < extents; ++e) {
    if (e == 2) continue;
    for (u64 k : {0u, 5u, 8191u, 8192u, 16383u}) ASSERT_EQ(ReadTableEntry(id, 1, e * EXTENT_BYTES + k), expected(e, k));
  }
  EXPECT_TRUE(IsExtentRegistered(id, 0, 2));
  EXPECT_EQ(ReadTableEntry(id, 0, 2 * EXTENT_BYTES + 5), ENTRY_UNAVAILABLE);
  EXPECT_FALSE(IsExtentRegistered(id, 0, 2));
  // Back in place, the file is still out of use until the next scan.
  WriteFileBytes(dir_.File("krpkrp.2.nbw"), tbtest::SyntheticBytes(2 * 8192, 2));
  EXPECT_EQ(ReadTableEntry(id, 0, 2 * EXTENT_BYTES + 8192), ENTRY_UNAVAILABLE);
  EXPECT_EQ(ReadTableEntry(id, 0, 1 * EXTENT_BYTES + 5), expected(1, 5));
  EXPECT_TRUE(IsSideRegistered(id, 0));
  Scan(6);
  EXPECT_EQ(ReadTableEntry(id, 0, 2 * EXTENT_BYTES + 8192), expected(2, 8192));
}

// With too few file descriptors for all extents, opening one closes every
// table file and tries again.
TEST_F(CacheTest, OutOfDescriptorsClosesAllFilesAndRetries) {
  const int id = TableId("krpkrp");
  for (int e = 0; e < 7; ++e)
    WriteFileBytes(dir_.File(std::string("krpkrp.") + ExtentCharacter(e) + ".nbw"),
                           tbtest::SyntheticBytes(8192, static_cast<u32>(e)));
  const std::string path = dir_.path();
  const tbtest::ChildResult result = tbtest::RunInChild([&] {
    theNalimov.SetPathAndCache(path.c_str(), 1);
    int highest = 0;
    for (int fd = 0; fd < 1024; ++fd)
      if (::fcntl(fd, F_GETFD) != -1) highest = fd;
    struct rlimit limit = {static_cast<rlim_t>(highest + 4), static_cast<rlim_t>(highest + 4)};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(3);
    // Fill every free descriptor, then give back exactly three.
    std::vector<int> fillers;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) fillers.push_back(fd);
    if (fillers.size() < 3) ::_exit(5);
    for (int i = 0; i < 3; ++i) ::close(fillers[fillers.size() - 1 - i]);
    for (int round = 0; round < 2; ++round)
      for (int e = 0; e < 7; ++e)
        for (u64 k : {7u, 4000u})
          if (ReadTableEntry(id, 0, e * EXTENT_BYTES + k + round) !=
              tbtest::ByteEntryValue(tbtest::SyntheticByte(k + round, static_cast<u32>(e))))
            ::_exit(2);
    ::_exit(IsSideRegistered(id, 0) && IsExtentRegistered(id, 0, 6) ? 0 : 4);
  });
  EXPECT_EQ(result.exitCode, 0);
}

}  // namespace
