// Scans at successive search starts: files that appear are found, files that
// go or change are never read through an old handle or an old cached block,
// unchanged files keep their cached blocks, and a new cache size applies.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tablebases/block_cache.h"
#include "tablebases/nalimov.h"
#include "tablebases/support/compressed_writer.h"
#include "tablebases/support/synthetic_tables.h"

namespace {

using tbtest::TableId;

constexpr u64 KQK_ENTRIES = 25629;   // kqk side 0: four blocks, the last short

class RescanTest : public ::testing::Test {
 protected:
  void TearDown() override { theNalimov.SetPathAndCache("", 1); }
  i32 Scan(u32 cacheMegabytes = 1) { return theNalimov.SetPathAndCache(dir_.path().c_str(), cacheMegabytes); }
  // Entry index of kqk side 0 read through the cache, and whether that read
  // loaded a block from the file.
  i32 Read(u64 index, bool* loaded = nullptr) {
    const u64 before = CacheBlockLoads();
    const i32 value = ReadTableEntry(TableId("kqk"), 0, index);
    if (loaded) *loaded = CacheBlockLoads() != before;
    return value;
  }
  static i32 Expected(u64 index, u32 seed) { return tbtest::ByteEntryValue(tbtest::SyntheticByte(index, seed)); }
  // The file's modification time moved by whole seconds, as a copy from
  // elsewhere would have it.
  void ShiftTime(const std::string& name, int seconds) {
    const std::string path = dir_.File(name);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(seconds));
  }
  TempDir dir_;
};

TEST_F(RescanTest, FileAddedBetweenSearchesIsFoundAtTheNext) {
  EXPECT_EQ(Scan(), 0);
  WriteFileBytes(dir_.File("kqk.nbw"), tbtest::SyntheticBytes(KQK_ENTRIES, 1));
  ASSERT_EQ(Scan(), 3);
  EXPECT_EQ(Read(100), Expected(100, 1));
  // A larger set, and the other side of the table, in the same directory.
  tbtest::WriteZeroFile(dir_.File("kqkr.nbb"), tablebaseDescriptors[TableId("kqkr")].entryCount[1]);
  WriteFileBytes(dir_.File("kqk.nbb"), tbtest::SyntheticBytes(tablebaseDescriptors[TableId("kqk")].entryCount[1], 2));
  ASSERT_EQ(Scan(), 4);
  EXPECT_TRUE(IsSideRegistered(TableId("kqkr"), 1));
  EXPECT_EQ(ReadTableEntry(TableId("kqk"), 1, 5000), Expected(5000, 2));
  EXPECT_EQ(Read(100), Expected(100, 1));
  // A compressed spelling added later does not displace the plain file.
  WriteFileBytes(dir_.File("kqk.nbw.emd"), tbtest::WriteCompressed(tbtest::SyntheticBytes(KQK_ENTRIES, 3)).bytes);
  ASSERT_EQ(Scan(), 4);
  EXPECT_EQ(Read(100), Expected(100, 1));
}

TEST_F(RescanTest, UnchangedFilesKeepTheirCachedBlocks) {
  WriteFileBytes(dir_.File("kqk.nbw"), tbtest::SyntheticBytes(KQK_ENTRIES, 1));
  ASSERT_EQ(Scan(), 3);
  bool loaded = false;
  EXPECT_EQ(Read(9000, &loaded), Expected(9000, 1));
  EXPECT_TRUE(loaded);
  ASSERT_EQ(Scan(), 3);
  EXPECT_EQ(Read(9001, &loaded), Expected(9001, 1));
  EXPECT_FALSE(loaded);
  // Another file in the directory: blocks may be dropped, values stay right.
  WriteFileBytes(dir_.File("kpk.nbw"), tbtest::SyntheticBytes(tablebaseDescriptors[TableId("kpk")].entryCount[0], 4));
  ASSERT_EQ(Scan(), 3);
  EXPECT_EQ(Read(9002), Expected(9002, 1));
  EXPECT_EQ(ReadTableEntry(TableId("kpk"), 0, 70000), Expected(70000, 4));
}

// Each kind of change between two scans, after the old file's block was
// cached and its handle opened: the next read sees the new file.
TEST_F(RescanTest, RemovedOrReplacedFileIsNotReadFromAnOldHandleOrBlock) {
  const std::string name = "kqk.nbw";
  const std::string path = dir_.File(name);
  WriteFileBytes(path, tbtest::SyntheticBytes(KQK_ENTRIES, 1));
  ASSERT_EQ(Scan(), 3);
  EXPECT_EQ(Read(300), Expected(300, 1));

  // Rewritten in place (same inode and size), dated as a copy would be.
  WriteFileBytes(path, tbtest::SyntheticBytes(KQK_ENTRIES, 2));
  ShiftTime(name, 10);
  ASSERT_EQ(Scan(), 3);
  EXPECT_EQ(Read(301), Expected(301, 2));

  // Replaced by another file moved over it (new inode), even with the old
  // file's time.
  const auto time = std::filesystem::last_write_time(path);
  WriteFileBytes(path + ".new", tbtest::SyntheticBytes(KQK_ENTRIES, 3));
  std::filesystem::last_write_time(path + ".new", time);
  std::filesystem::rename(path + ".new", path);
  ASSERT_EQ(Scan(), 3);
  EXPECT_EQ(Read(302), Expected(302, 3));

  // Removed: nothing is read, neither from the cache nor the open handle.
  ASSERT_EQ(std::remove(path.c_str()), 0);
  EXPECT_EQ(Scan(), 0);
  EXPECT_FALSE(IsSideRegistered(TableId("kqk"), 0));
  EXPECT_EQ(Read(302), ENTRY_UNAVAILABLE);

  // Back as a compressed file of other content: its own header is read.
  WriteFileBytes(dir_.File("kqk.nbw.emd"), tbtest::WriteCompressed(tbtest::SyntheticBytes(KQK_ENTRIES, 5)).bytes);
  ASSERT_EQ(Scan(), 3);
  EXPECT_EQ(Read(303), Expected(303, 5));
  WriteFileBytes(dir_.File("kqk.nbw.emd"), tbtest::WriteCompressed(tbtest::SyntheticBytes(KQK_ENTRIES, 6)).bytes);
  ShiftTime("kqk.nbw.emd", 20);
  ASSERT_EQ(Scan(), 3);
  EXPECT_EQ(Read(304), Expected(304, 6));
  EXPECT_EQ(Read(20000), Expected(20000, 6));
}

// The same files in another directory order are other files: the first
// directory's copy is read.
TEST_F(RescanTest, ReorderedPathReadsTheFirstDirectorysFile) {
  TempDir other;
  WriteFileBytes(dir_.File("kqk.nbw"), tbtest::SyntheticBytes(KQK_ENTRIES, 1));
  WriteFileBytes(other.File("kqk.nbw"), tbtest::SyntheticBytes(KQK_ENTRIES, 2));
  ASSERT_EQ(theNalimov.SetPathAndCache((dir_.path() + ";" + other.path()).c_str(), 1), 3);
  EXPECT_EQ(Read(400), Expected(400, 1));
  ASSERT_EQ(theNalimov.SetPathAndCache((other.path() + ";" + dir_.path()).c_str(), 1), 3);
  EXPECT_EQ(Read(400), Expected(400, 2));
}

TEST_F(RescanTest, ChangedCacheSizeTakesEffect) {
  WriteFileBytes(dir_.File("kqk.nbw"), tbtest::SyntheticBytes(KQK_ENTRIES, 1));
  for (u32 megabytes : {1u, 4u, 4u, 128u, 1u}) {
    ASSERT_EQ(Scan(megabytes), 3);
    EXPECT_EQ(CacheEntryCount(), (u64{megabytes} << 20) / CACHE_ENTRY_BYTES) << megabytes;
    EXPECT_EQ(Read(8192 + 7), Expected(8192 + 7, 1));
  }
  // A new size lays the cache out anew: the block is loaded again.
  bool loaded = false;
  ASSERT_EQ(Scan(1), 3);
  Read(0, &loaded);
  ASSERT_EQ(Scan(2), 3);
  Read(1, &loaded);
  EXPECT_TRUE(loaded);
}

}  // namespace
