// Files as the tablebases and the book read them: positioned reads from many
// threads, the end of a file, offsets past 4 GB, and telling a file from its
// replacement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "platform/platform_test_util.h"
#include "support/temp_directory.h"

namespace {

std::string Pattern(std::size_t bytes) {
  std::string text(bytes, '\0');
  // Byte i is (7i + i/251) & 0xFF. The i/251 term stops the pattern from repeating every 256
  // bytes: i = 0 gives 0 but i = 256 gives 1793 & 0xFF = 1. A read from a wrong offset therefore
  // shows up as different bytes.
  for (std::size_t i = 0; i < bytes; ++i) text[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return text;
}

TEST(FileRead, PositionedReadsStopAtTheEnd) {
  testsupport::TempDirectory dir("vorna_platform_");
  ASSERT_FALSE(dir.path().empty());
  const std::string path = dir.File("data.bin");
  const std::string contents = Pattern(10000);
  ASSERT_TRUE(WriteWholeFile(path, contents));
  PlatformFile* file = OpenFileForReading(path.c_str());
  ASSERT_NE(file, nullptr);
  struct Case {
    std::uint64_t offset;
    std::size_t length;
    std::int64_t expected;
  };
  // Each case is {offset, length, bytes returned}. Reads are clipped at the 10000-byte end: 9995 +
  // 10 returns 5. Offsets at or past the end, and a zero length, return 0. A request for 20000
  // bytes from offset 0 returns the whole file.
  const Case cases[] = {
      {0, 10, 10},      {4095, 3, 3},    {0, 10000, 10000}, {9990, 10, 10}, {9995, 10, 5},
      {10000, 4, 0},    {20000, 4, 0},   {0, 0, 0},         {0, 20000, 10000},
  };
  for (const Case& c : cases) {
    // The extra sentinel byte of 0x5A sits just past the requested length. If it changes, the read
    // wrote more than it reported.
    std::string buffer(c.length + 1, '\x5A');
    ASSERT_EQ(ReadFileAt(file, c.offset, buffer.data(), c.length), c.expected) << c.offset << "+" << c.length;
    const std::size_t got = static_cast<std::size_t>(c.expected);
    // The offset is clamped to the file size because std::string::substr throws when the start is
    // past the end, as it is for the case at offset 20000.
    const std::size_t from = std::min(static_cast<std::size_t>(c.offset), contents.size());
    EXPECT_EQ(buffer.substr(0, got), contents.substr(from, got)) << c.offset;
    EXPECT_EQ(buffer[got], '\x5A') << "wrote past what it read at " << c.offset;
  }
  CloseFile(file);
}

TEST(FileRead, ThreadsReadOneFileAtOnce) {
  testsupport::TempDirectory dir("vorna_platform_");
  ASSERT_FALSE(dir.path().empty());
  const std::string path = dir.File("shared.bin");
  const std::string contents = Pattern(1 << 20);
  ASSERT_TRUE(WriteWholeFile(path, contents));
  PlatformFile* file = OpenFileForReading(path.c_str());
  ASSERT_NE(file, nullptr);
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // All four threads read through the same handle at once. Any interference between their reads
    // shows up as a wrong count or wrong bytes.
    threads.emplace_back([&, t] {
      // Each thread is seeded with its own index, so the same offsets and lengths repeat on every
      // run.
      std::mt19937 random(static_cast<unsigned>(t));
      std::string buffer(8192, '\0');
      for (int read = 0; read < 2000; ++read) {
        const std::size_t offset = random() % contents.size();
        const std::size_t length = 1 + random() % buffer.size();
        // The offset is always inside the file, because it is taken modulo the size. The expected
        // count is therefore the requested length clipped at the end of the file, and never zero.
        const std::size_t expected = std::min(length, contents.size() - offset);
        if (ReadFileAt(file, offset, buffer.data(), length) != static_cast<std::int64_t>(expected) ||
            buffer.compare(0, expected, contents, offset, expected) != 0)
          ++mismatches[static_cast<std::size_t>(t)];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
  CloseFile(file);
}

// The same low 32 bits at two offsets 4 GB apart, in a file that the
// system keeps sparse; skipped where it would not.
TEST(FileRead, OffsetsPastFourGigabytes) {
  testsupport::TempDirectory dir("vorna_platform_");
  ASSERT_FALSE(dir.path().empty());
  const std::string path = dir.File("large.bin");
  constexpr std::uint64_t LOW = 12345;
  // HIGH is 2^32 + 12345. Its low 32 bits equal LOW, so a read that dropped the high bits would
  // return "low!" in place of "HIGH".
  constexpr std::uint64_t HIGH = (std::uint64_t{1} << 32) + LOW;
  ASSERT_TRUE(WriteWholeFile(path, ""));
  std::error_code error;
  // Resizing to HIGH + 4 bytes makes the large file without writing it. Systems that refuse the
  // size skip the test.
  std::filesystem::resize_file(path, HIGH + 4, error);
  if (error) GTEST_SKIP() << "no file of " << HIGH + 4 << " bytes here: " << error.message();
  {
    std::fstream io(path, std::ios::in | std::ios::out | std::ios::binary);
    io.seekp(static_cast<std::streamoff>(LOW));
    io.write("low!", 4);
    io.seekp(static_cast<std::streamoff>(HIGH));
    io.write("HIGH", 4);
    if (!io.flush()) GTEST_SKIP() << "cannot write past 4 GB here";
  }
  PlatformFile* file = OpenFileForReading(path.c_str());
  ASSERT_NE(file, nullptr);
  FileIdentity identity;
  ASSERT_TRUE(IdentifyFile(file, identity));
  EXPECT_EQ(identity.size, HIGH + 4);
  char buffer[8] = {};
  // At HIGH only 4 of the 8 requested bytes remain, so the read is clipped at the end just as it
  // is below 4 GB.
  ASSERT_EQ(ReadFileAt(file, HIGH, buffer, 8), 4);
  EXPECT_EQ(std::string(buffer, 4), "HIGH");
  // This read starts 2 bytes before HIGH, in the unwritten part of the file. That part reads as
  // zero bytes, followed by the first two letters written at HIGH.
  ASSERT_EQ(ReadFileAt(file, HIGH - 2, buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), std::string("\0\0HI", 4));
  ASSERT_EQ(ReadFileAt(file, LOW, buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "low!");
  EXPECT_EQ(ReadFileAt(file, HIGH + 4, buffer, 8), 0);
  CloseFile(file);
}

TEST(FileIdentity, TellsAFileFromItsReplacements) {
  testsupport::TempDirectory dir("vorna_platform_");
  ASSERT_FALSE(dir.path().empty());
  const std::string path = dir.File("table.bin");
  const std::string other = dir.File("other.bin");
  ASSERT_TRUE(WriteWholeFile(path, std::string(1000, 'a')));
  FileIdentity first, again, open;
  ASSERT_TRUE(IdentifyPath(path.c_str(), first));
  ASSERT_TRUE(IdentifyPath(path.c_str(), again));
  // Two lookups of the same unchanged path give equal identities, and the identity from the open
  // handle must equal them as well.
  EXPECT_EQ(first, again);
  EXPECT_EQ(first.size, 1000u);
  PlatformFile* file = OpenFileForReading(path.c_str());
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(IdentifyFile(file, open));
  EXPECT_EQ(open, first);

  // While it is open it is moved aside and another of the same size takes
  // its place, as a user replaces a table; the open one still reads as
  // before, and can even be deleted.
  const std::string aside = dir.File("table.old");
  ASSERT_TRUE(WriteWholeFile(other, std::string(1000, 'b')));
  std::error_code error;
  std::filesystem::rename(path, aside, error);
  ASSERT_FALSE(error) << error.message();
  std::filesystem::rename(other, path, error);
  ASSERT_FALSE(error) << error.message();
  FileIdentity moved;
  ASSERT_TRUE(IdentifyPath(path.c_str(), moved));
  // The replacement has the same size as the original, so the identities differ for some reason
  // other than the size.
  EXPECT_NE(moved, first);
  EXPECT_TRUE(std::filesystem::remove(aside, error)) << error.message();
  char letter = 0;
  // After its name was moved away and then deleted, the open handle still reads the original 'a'
  // bytes.
  EXPECT_EQ(ReadFileAt(file, 999, &letter, 1), 1);
  EXPECT_EQ(letter, 'a');
  CloseFile(file);

  // Another file moved over the path.
  ASSERT_TRUE(WriteWholeFile(other, std::string(1000, 'd')));
  std::filesystem::rename(other, path, error);
  ASSERT_FALSE(error) << error.message();
  FileIdentity replaced;
  ASSERT_TRUE(IdentifyPath(path.c_str(), replaced));
  // Both files are 1000 bytes and sit under the same path, yet moving another file over the path
  // must change the identity.
  EXPECT_NE(replaced, moved);

  // Rewritten in place with another size.
  ASSERT_TRUE(WriteWholeFile(path, std::string(1001, 'c')));
  FileIdentity rewritten;
  ASSERT_TRUE(IdentifyPath(path.c_str(), rewritten));
  // Writing the file again in place under the same name gives a new identity, and the new size of
  // 1001 shows in it.
  EXPECT_NE(rewritten, replaced);
  EXPECT_EQ(rewritten.size, 1001u);
}

#ifdef _WIN32
// A device name exists on the system but is not a regular file.
constexpr const char* DEVICE = "NUL";
#else
constexpr const char* DEVICE = "/dev/null";
#endif

TEST(FileOpen, OnlyRegularFilesOpen) {
  testsupport::TempDirectory dir("vorna_platform_");
  ASSERT_FALSE(dir.path().empty());
  const std::string missing = dir.File("missing.bin");
  // Each path, whether a directory, a missing file, an empty string or a device, must be rejected
  // by open, identify, the regular-file check and the small-file read alike.
  for (const std::string& path : {dir.path(), missing, std::string(), std::string(DEVICE)}) {
    PlatformFile* file = OpenFileForReading(path.c_str());
    EXPECT_EQ(file, nullptr) << path;
    CloseFile(file);
    FileIdentity identity;
    EXPECT_FALSE(IdentifyPath(path.c_str(), identity)) << path;
    EXPECT_FALSE(IsRegularFile(path.c_str())) << path;
    std::string contents;
    EXPECT_FALSE(ReadSmallFile(path.c_str(), 1000, contents)) << path;
  }
}

TEST(FileOpen, SmallFilesWholeUpToTheirLimit) {
  testsupport::TempDirectory dir("vorna_platform_");
  ASSERT_FALSE(dir.path().empty());
  const std::string path = dir.File("small.txt");
  // The CRLF and lone LF line ends must come back byte for byte, so the read translates no
  // newlines.
  const std::string text = "line one\r\nline two\n" + Pattern(5000);
  ASSERT_TRUE(WriteWholeFile(path, text));
  EXPECT_TRUE(IsRegularFile(path.c_str()));
  std::string contents;
  // A limit equal to the file size is accepted; one byte less rejects the file. A zero limit is
  // enough for an empty file.
  ASSERT_TRUE(ReadSmallFile(path.c_str(), text.size(), contents));
  EXPECT_EQ(contents, text);
  std::string tooSmall;
  EXPECT_FALSE(ReadSmallFile(path.c_str(), text.size() - 1, tooSmall));
  const std::string empty = dir.File("empty.txt");
  ASSERT_TRUE(WriteWholeFile(empty, ""));
  std::string nothing;
  EXPECT_TRUE(ReadSmallFile(empty.c_str(), 0, nothing));
  EXPECT_EQ(nothing, "");
}

}  // namespace
