// Files read by the engine (tablebases, books, the configuration file):
// opened for reading only, read at 64-bit offsets from any thread, and told
// apart from their replacements without being read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// An open file. Opaque: the system's handle lives behind it.
struct PlatformFile;

// What tells one file apart from its replacement: a rewrite changes the
// size or the times, a copy moved into place the file number.
struct FileIdentity {
  std::uint64_t volume = 0;    // device or volume serial number
  std::uint64_t number = 0;    // inode or file index
  std::uint64_t size = 0;      // bytes
  std::int64_t modified = 0;   // last write, in the system's finest unit
  std::int64_t changed = 0;    // status change where the system keeps one, else 0

  bool operator==(const FileIdentity&) const = default;
};

// Opens path for reading; null when it cannot be opened or is not a regular
// file (a directory, a FIFO, a device). Others may rename, replace or delete
// the file while it is open.
PlatformFile* OpenFileForReading(const char* path);
void CloseFile(PlatformFile* file);   // null is ignored

// Reads up to length bytes at offset, without moving any shared position,
// so threads may read one file at once. Returns the bytes read: fewer than
// length only at the end of the file; -1 on a read error.
std::int64_t ReadFileAt(PlatformFile* file, std::uint64_t offset, void* buffer, std::size_t length);

// Size and identity of an open file; false when the system cannot tell.
bool IdentifyFile(PlatformFile* file, FileIdentity& identity);
// The same for the regular file at path; false when there is none.
bool IdentifyPath(const char* path, FileIdentity& identity);
// True when path names a regular file.
bool IsRegularFile(const char* path);

// The whole of a regular file of at most maxBytes into contents. False when
// the file is missing, not regular (a FIFO in its place never blocks the
// caller), larger, or unreadable.
bool ReadSmallFile(const char* path, std::size_t maxBytes, std::string& contents);

// Lets the process keep as many files open as the system allows (tablebase
// sets have thousands of extent files).
void AllowManyOpenFiles();
