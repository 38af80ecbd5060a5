// The configuration-file reader, with the markers the engine uses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "uci/config_reader.h"

namespace {

using Table = std::map<std::string, std::string>;

// Streams the text through the reader's input operator instead of opening a file. The markers are
// the same ones the file tests pass to the file constructor: "=" between key and value, ";"
// starting a comment, and a line holding "EndConfig" ending the input.
Table Parse(const std::string& text) {
  cConfigReader reader("=", ";", "EndConfig");
  std::istringstream input(text);
  input >> reader;
  return reader.Table();
}

// The name becomes the instantiated test's name, so it may hold only letters, digits and
// underscores, and each name must be unique in the list.
struct ParseCase {
  const char* name;
  const char* text;
  Table expected;
};

// Each case expects the whole table. A line holding the end marker ends reading even inside a
// value: "xEndConfigx" stops at once, so "B=2" is never read. Continuation lines join the value
// with "\n" and keep their indentation, while a blank line ends the value. Only a line without "="
// starting no value yields nothing.
const ParseCase PARSE_CASES[] = {
    {"CommentAndBlanksTrimmed", "  Hash  =  64 ; a remark\n", {{"Hash", "64"}}},
    {"ValueGoesOnOverIndentedLines", "A=1\n  two\n  three\n", {{"A", "1\n  two\n  three"}}},
    {"BlankLineEndsTheValue", "A=1\n\ntwo\n", {{"A", "1"}}},
    {"CommentOnlyLineDoesNotEndTheValue", "A=1\n; remark\ntwo\n", {{"A", "1\ntwo"}}},
    {"EndMarkerStopsReading", "A=1\nEndConfig\nB=2\n", {{"A", "1"}}},
    {"EndMarkerAsValueStoresNothing", "A=EndConfig\nB=2\n", {}},
    {"EndMarkerAfterCommentIsOrdinary", "A=1 ; EndConfig\nB=2\n", {{"A", "1"}, {"B", "2"}}},
    {"EndMarkerInsideAValue", "A=1\n two\nxEndConfigx\nB=2\n", {{"A", "1\n two"}}},
    {"LastOccurrenceWins", "K=1\nK=2\n", {{"K", "2"}}},
    {"FurtherSeparatorsBelongToTheValue", "K=a=b\n", {{"K", "a=b"}}},
    {"NoSeparatorNoPairs", "just words\nmore words\n", {}},
    {"EmptyKeyIsKept", "=5\n", {{"", "5"}}},
    {"KeysAreCaseSensitive", "hash=1\nHash=2\n", {{"hash", "1"}, {"Hash", "2"}}},
    {"CarriageReturnsGoWithTheirLineEnds", "A=1\r\n  two\r\nB = 2\r\n", {{"A", "1\n  two"}, {"B", "2"}}},
    {"LastLineWithoutLineEnd", "A=1\nB=2", {{"A", "1"}, {"B", "2"}}},
    {"ContinuationOnTheLastLineWithoutLineEnd", "A=1\n more", {{"A", "1\n more"}}},
    {"EmptyInput", "", {}},
};

class ConfigReaderParse : public ::testing::TestWithParam<ParseCase> {};

// The whole map is compared, so a stray extra key fails the case just as a missing one does.
TEST_P(ConfigReaderParse, GivesTheExpectedTable) { EXPECT_EQ(Parse(GetParam().text), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Cases, ConfigReaderParse, ::testing::ValuesIn(PARSE_CASES),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Each test gets a fresh directory made with mkdtemp. mkdtemp and mkfifo tie this fixture to
// POSIX.
class ConfigReaderFile : public ::testing::Test {
 protected:
  // mkdtemp rewrites the X's in place, so pattern then holds the created directory's name. A
  // failed ASSERT here skips the test body.
  void SetUp() override {
    char pattern[] = "/tmp/vorna_cfg_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    path = dir + "/vorna.cfg";
  }
  // rmdir removes only an empty directory. The test that makes a directory at path removes it
  // itself, because unlink cannot remove it.
  void TearDown() override {
    ::unlink(path.c_str());
    ::rmdir(dir.c_str());
  }
  Table Read() const { return cConfigReader(path, "=", ";", "EndConfig").Table(); }
  std::string dir, path;
};

// This covers a CR LF line end, a last line without any line end, and a key with an inner space
// kept whole.
TEST_F(ConfigReaderFile, ReadsARegularFile) {
  std::ofstream(path, std::ios::binary) << "Hash = 128\r\nMax CPUs=1";
  EXPECT_EQ(Read(), (Table{{"Hash", "128"}, {"Max CPUs", "1"}}));
  std::string value;
  cConfigReader reader(path, "=", ";", "EndConfig");
  EXPECT_TRUE(reader.GetValue(value, "Hash", "x"));
  EXPECT_EQ(value, "128");
  // A missing key returns false and still writes the given default into value.
  EXPECT_FALSE(reader.GetValue(value, "Ponder", "false"));
  EXPECT_EQ(value, "false");
}

TEST_F(ConfigReaderFile, MissingFileGivesAnEmptyTable) { EXPECT_TRUE(Read().empty()); }

TEST_F(ConfigReaderFile, FifoIsSkippedWithoutWaiting) {
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_TRUE(Read().empty());   // a blocking open would hang here
}

TEST_F(ConfigReaderFile, DirectoryIsSkipped) {
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  EXPECT_TRUE(Read().empty());
  ::rmdir(path.c_str());
}

// The file is nine bytes plus MAX_FILE_SIZE plus one, so it is over the limit. Even the valid
// first line must be dropped. The inner scope closes the stream so the bytes are on disk before
// Read.
TEST_F(ConfigReaderFile, OversizedFileIsSkippedWhole) {
  {
    std::ofstream out(path, std::ios::binary);
    out << "Hash=128\n";
    out << std::string(cConfigReader::MAX_FILE_SIZE, ';') << "\n";
  }
  EXPECT_TRUE(Read().empty());
}

}  // namespace
