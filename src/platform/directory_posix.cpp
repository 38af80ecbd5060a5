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
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return DirectoryListing::LISTED;
}
