// Listing the names in a directory, and the path conventions of the system.
#pragma once
#include <string>
#include <vector>

// The separator put between a directory and a name; a directory that ends
// with any separator of the system needs none.
// FILE_NAMES_IGNORE_CASE: whether "KQKR.NBW" opens as "kqkr.nbw".
#ifdef _WIN32
constexpr char PATH_SEPARATOR = '\\';
constexpr bool FILE_NAMES_IGNORE_CASE = true;
#else
constexpr char PATH_SEPARATOR = '/';
constexpr bool FILE_NAMES_IGNORE_CASE = false;
#endif
bool EndsWithPathSeparator(const std::string& directory);

enum class DirectoryListing {
  LISTED,      // names holds every entry (maybe none)
  MISSING,     // no such directory: nothing can be found in it
  UNLISTABLE,  // there, perhaps, but it cannot be listed: try names one by one
};

// The names of the entries in directory ("" is the current directory),
// without "." and "..", in the system's order.
DirectoryListing ListDirectory(const std::string& directory, std::vector<std::string>& names);
