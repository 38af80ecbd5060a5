// 64-bit inode numbers in 32-bit builds too: without them readdir fails on
// file systems with large ones.
#define _FILE_OFFSET_BITS 64

#include "platform/directory.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>

bool EndsWithPathSeparator(const std::string& directory) { return !directory.empty() && directory.back() == '/'; }

DirectoryListing ListDirectory(const std::string& directory, std::vector<std::string>& names) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) {
    // Anything but a missing directory (unreadable but perhaps searchable,
    // out of descriptors) may still hold what a caller looks for.
    return errno == ENOENT || errno == ENOTDIR ? DirectoryListing::MISSING : DirectoryListing::UNLISTABLE;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) break;
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  // A listing cut short by an error is no proof that a name is absent.
  const bool complete = errno == 0;
  ::closedir(dir);
  if (complete) return DirectoryListing::LISTED;
  names.clear();
  return DirectoryListing::UNLISTABLE;
}
