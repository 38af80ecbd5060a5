// Finding the table files in the path's directories and registering them.
#pragma once
#include "board/types.h"

// Registers the files found in the directories of path (separated by "," or
// ";"; an empty element is the current directory; null finds nothing), each
// directory listed once. Returns the size of the largest piece set found (3
// to 6) or 0. A file found again where it was, unchanged (same inode, size
// and times), keeps its checks, block index, open handle and cached blocks;
// a new or changed file is checked, and one that fails its checks ends the
// program with a "*** " line. When anything differs from the last scan, the
// block cache is detached first (files closed, blocks forgotten).
i32 ScanTablebases(const char* path);

// True when the last scan detached the block cache.
bool RegistrationChanged();

// Registers one extent of one side from directory; true when it is (or
// already was) registered.
bool RegisterExtent(const char* directory, int id, int side, int extent);

// Ends the program when a file's size (in entries) does not fit the side.
void CheckExtentSize(int id, int side, u64 size, const char* filePath);

// Compressed files registered since start-up.
u64 CompressedFilesRegistered();
