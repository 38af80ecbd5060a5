// Opening and closing the three book files.
#include <cctype>
#include <limits>
#include <string>
#include "book/book.h"
#include "book/book_io.h"
#include "platform/file.h"

cBook::~cBook() = default;   // the files are closed by the quit routine, not here

std::size_t ReadAt(std::ifstream& file, u64 offset, u8* buffer, std::size_t size) {
  if (!file.is_open() || offset > static_cast<u64>(std::numeric_limits<std::streamoff>::max())) return 0;
  file.clear();
  file.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
  if (!file) {
    file.clear();
    return 0;
  }
  file.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(size));
  std::size_t got = static_cast<std::size_t>(file.gcount());
  file.clear();
  return got;
}

namespace {

// The companion file: the last character replaced, upper case kept upper.
std::string CompanionPath(const std::string& path, char letter) {
  std::string companion = path;
  char& last = companion.back();
  last = std::isupper(static_cast<unsigned char>(last)) ? static_cast<char>(std::toupper(letter)) : letter;
  return companion;
}

}  // namespace

void cBook::CloseFiles() {
  if (ctgFile.is_open()) ctgFile.close();
  if (ctoFile.is_open()) ctoFile.close();
  ctgFile.clear();
  ctoFile.clear();
}

void cBook::Close() { CloseFiles(); }

bool cBook::IsOpen() const { return ctgFile.is_open() && ctoFile.is_open(); }

bool cBook::Open(const char* path) {
  CloseFiles();
  if (path == nullptr) return false;
  std::size_t length = 0;
  while (length < BOOK_PATH_SIZE && path[length] != '\0') ++length;
  if (length == 0 || length >= BOOK_PATH_SIZE) return false;
  const std::string pagePath(path, length);
  const std::string indexPath = CompanionPath(pagePath, 'o');
  const std::string boundsPath = CompanionPath(pagePath, 'b');
  // Only regular files: a FIFO in a book's place would block the open until
  // some writer came, and with it the engine.
  if (!IsRegularFile(pagePath.c_str()) || !IsRegularFile(indexPath.c_str()) || !IsRegularFile(boundsPath.c_str()))
    return false;

  // The bounds first: a book without its 12 bytes of bounds is no book.
  u8 bounds[12];
  {
    std::ifstream ctbFile(boundsPath, std::ios::binary);
    if (!ctbFile.is_open() || ReadAt(ctbFile, 0, bounds, sizeof bounds) != sizeof bounds) return false;
  }
  ctgFile.open(pagePath, std::ios::binary);
  ctoFile.open(indexPath, std::ios::binary);
  if (!IsOpen()) {
    CloseFiles();
    return false;
  }
  ctbHeader = ReadBigEndian(bounds, 4);
  lowerBound = ReadBigEndian(bounds + 4, 4);
  upperBound = ReadBigEndian(bounds + 8, 4);
  return true;
}
