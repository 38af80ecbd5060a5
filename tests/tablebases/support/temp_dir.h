// A directory under the system's temporary directory that lives as long as
// the object.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/types.h"
#include "../../support/temp_directory.h"

class TempDir : public testsupport::TempDirectory {
 public:
  TempDir() : TempDirectory("vorna_tb_") {}
};

// Truncates or creates the file; true only if every byte was written and the close succeeded, so
// an empty vector yields an empty file.
inline bool WriteFileBytes(const std::string& path, const std::vector<u8>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  // An empty vector skips fwrite, whose data pointer may then be null.
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closes even after a failed write, so the handle is never left open.
  return std::fclose(file) == 0 && ok;
}

// Returns an empty vector both for an unopenable file and for an empty one.
inline std::vector<u8> ReadFileBytes(const std::string& path) {
  std::vector<u8> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  u8 chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(file);
  return bytes;
}
