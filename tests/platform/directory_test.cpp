// Directories as the tablebase scan sees them: listings, path separators and
// drives that are not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/directory.h"
#include "platform/drives.h"
#include "platform/platform_test_util.h"
#include "support/temp_directory.h"

#ifdef _WIN32
#include "platform/windows_api.h"
#endif

namespace {

// Sorting makes each comparison independent of the order in which ListDirectory returns the names.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// The three expected names show that the listing includes a subdirectory as well as files, and
// leaves out any "." or ".." entries.
TEST(ListDirectory, NamesEveryEntryWhateverTheSpelling) {
  testsupport::TempDirectory dir("vorna_platform_");
  ASSERT_FALSE(dir.path().empty());
  ASSERT_TRUE(WriteWholeFile(dir.File("kqk.nbw"), "x"));
  ASSERT_TRUE(WriteWholeFile(dir.File("b.txt"), ""));
  ASSERT_TRUE(std::filesystem::create_directory(dir.File("sub")));
  // Each spelling names the same directory, so each must give the same listing, with or without a
  // trailing separator. The backslash ending is tried only on Windows.
  std::vector<std::string> spellings = {dir.path(), dir.path() + "/"};
#ifdef _WIN32
  spellings.push_back(dir.path() + "\\");
#endif
  for (const std::string& spelling : spellings) {
    std::vector<std::string> names;
    EXPECT_EQ(ListDirectory(spelling, names), DirectoryListing::LISTED) << spelling;
    EXPECT_EQ(Sorted(names), (std::vector<std::string>{"b.txt", "kqk.nbw", "sub"})) << spelling;
  }
}

// A path that is not a listable directory gives MISSING whether the path is absent, lies under an
// absent directory, or is a regular file. Only an existing directory counts as LISTED, even when
// it is empty.
TEST(ListDirectory, EmptyListedMissingNot) {
  testsupport::TempDirectory dir("vorna_platform_");
  ASSERT_FALSE(dir.path().empty());
  ASSERT_TRUE(std::filesystem::create_directory(dir.File("empty")));
  ASSERT_TRUE(WriteWholeFile(dir.File("plain.txt"), "not a directory"));
  const struct {
    std::string path;
    DirectoryListing expected;
  } cases[] = {
      {dir.File("empty"), DirectoryListing::LISTED},
      {dir.File("missing"), DirectoryListing::MISSING},
      {dir.File("missing") + "/deeper", DirectoryListing::MISSING},
      {dir.File("plain.txt"), DirectoryListing::MISSING},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names;
    EXPECT_EQ(ListDirectory(c.path, names), c.expected) << c.path;
    // In every case, including LISTED for the empty directory, the output vector must stay empty.
    EXPECT_TRUE(names.empty()) << c.path;
  }
}

TEST(ListDirectory, EmptyPathIsTheCurrentDirectory) {
  testsupport::TempDirectory dir("vorna_platform_");
  ASSERT_FALSE(dir.path().empty());
  ASSERT_TRUE(WriteWholeFile(dir.File("here.txt"), ""));
  const std::filesystem::path saved = std::filesystem::current_path();
  // The working directory is restored right after the call and before any check, so the tests that
  // follow run from where they started.
  std::filesystem::current_path(dir.path());
  std::vector<std::string> names;
  const DirectoryListing result = ListDirectory("", names);
  std::filesystem::current_path(saved);
  EXPECT_EQ(result, DirectoryListing::LISTED);
  EXPECT_EQ(names, std::vector<std::string>{"here.txt"});
}

TEST(PathSeparator, EndingsThatNeedNoSeparator) {
  const struct {
    const char* directory;
    bool ends;
  } cases[] = {
    {"", false}, {"tb", false}, {"tb/", true}, {"/", true},
#ifdef _WIN32
    {"tb\\", true}, {"C:\\", true},
    {"C:", false},   // the drive's root: "C:" + separator + name
#else
    {"tb\\", false},
#endif
  };
  // The backslash counts as a separator only on Windows; elsewhere "tb\\" is an ordinary name that
  // still needs one.
  for (const auto& c : cases) EXPECT_EQ(EndsWithPathSeparator(c.directory), c.ends) << c.directory;
}

TEST(DriveCheck, AbsentDrivesAreSkipped) {
  DriveCheck drives;
  drives.StartScan();
  // Paths with no drive prefix are always usable, and so is "1:/tb", because a digit is not a
  // drive letter.
  EXPECT_TRUE(drives.Usable(""));
  EXPECT_TRUE(drives.Usable("tb"));
  EXPECT_TRUE(drives.Usable("1:/tb"));   // no drive letter
#ifdef _WIN32
  // GetLogicalDrives returns one bit per letter, with A at bit 0. For example, Q is tested at bit
  // 'Q' - 'A' = 16.
  const DWORD present = ::GetLogicalDrives();
  char absent = 0;
  // An unused letter is looked for first among Q to Z, then among D to P. A, B and C are never
  // chosen.
  for (char letter = 'Q'; letter <= 'Z' && !absent; ++letter)
    if (!(present & (DWORD{1} << (letter - 'A')))) absent = letter;
  for (char letter = 'D'; letter < 'Q' && !absent; ++letter)
    if (!(present & (DWORD{1} << (letter - 'A')))) absent = letter;
  ASSERT_NE(absent, 0) << "every drive letter is taken";
  const std::string upper = std::string(1, absent) + ":\\tb";
  // The same absent drive is written with a lowercase letter and a forward slash, so the check
  // must ignore case and separator style.
  const std::string lower = std::string(1, static_cast<char>(absent - 'A' + 'a')) + ":/tb";
  const std::string here = std::filesystem::current_path().string();
  ASSERT_GE(here.size(), 2u);
  ASSERT_EQ(here[1], ':');
  // The second pass repeats the checks after the first has filled in what DriveCheck knows about
  // each drive, so cached answers must match the first ones.
  for (int pass = 0; pass < 2; ++pass) {   // the second from what the first learnt
    EXPECT_FALSE(drives.Usable(upper)) << upper;
    EXPECT_FALSE(drives.Usable(lower)) << lower;
    EXPECT_TRUE(drives.Usable(here)) << here;
    // A directory that does not exist on a present drive is still usable: only the drive is
    // judged, not the directory.
    EXPECT_TRUE(drives.Usable(here.substr(0, 2) + "no such directory")) << here;
  }
#else
  // Outside Windows a drive-like prefix is plain path text, so every one of these paths is usable.
  for (const char* directory : {"Q:\\tb", "q:/tb", "/tmp", "C:"}) EXPECT_TRUE(drives.Usable(directory)) << directory;
#endif
}

}  // namespace
