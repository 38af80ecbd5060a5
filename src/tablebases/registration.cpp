#include "tablebases/registration.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/fatal_error.h"
#include "tablebases/block_cache.h"
#include "tablebases/checked_alloc.h"
#include "tablebases/compressed_extent.h"
#include "tablebases/descriptors.h"
#include "tablebases/index_tables.h"
#include "tablebases/material_tree.h"

namespace {

constexpr std::size_t MAX_PATH_LENGTH = 1027;

u64 compressedFiles = 0;
// Every file-name text of the current registration. The block cache may drop
// a name from its record while another thread still uses the text, so the
// texts are released only by the next scan.
std::vector<char*> registeredNames;

// With thousands of extent files, let the process open as many as it may.
void RaiseFileLimit() {
  static bool raised = false;
  if (raised) return;
  raised = true;
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

void ForgetRegisteredFiles() {
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    TablebaseDescriptor& record = tablebaseDescriptors[id];
    for (int side = 0; side < 2; ++side) {
      DeleteBucketArray(record.blockCache[side]);
      record.blockCache[side] = nullptr;
      for (int extent = 0; extent < MAX_EXTENTS; ++extent) {
        record.fileName[side][extent].store(nullptr, std::memory_order_relaxed);
        delete record.blockIndex[side][extent];
        record.blockIndex[side][extent] = nullptr;
      }
    }
  }
  for (char* name : registeredNames) std::free(name);
  registeredNames.clear();
  ReleaseDecodePool();
}

// Opens a regular file for reading; null for anything else.
std::FILE* OpenTableFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  struct stat info;
  if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

const char* ErrorKindText(u32 code) {
  switch (CompressedErrorKindOf(code)) {
    case ERROR_READ: return "error de lectura";
    case ERROR_MEMORY: return "fuera de memoria";
    case ERROR_DAMAGED: return "archivo roto";
    default: return nullptr;
  }
}

}  // namespace

u64 CompressedFilesRegistered() { return compressedFiles; }

void CheckExtentSize(int id, int side, u64 size, const char* filePath) {
  const TablebaseDescriptor& record = tablebaseDescriptors[id];
  u64 first = record.entryCount[side];
  u64 second = first;
  if (record.Is(TB_SPLIT_INTO_EXTENTS)) {
    first = record.Is(TB_WIDE_ENTRIES) ? EXTENT_BYTES / 2 : EXTENT_BYTES;
    second = record.entryCount[side] % first;
  }
  if (size == first || size == second) return;
  FatalError("%s corrupted %llu %llu %llu", filePath, static_cast<unsigned long long>(first),
                 static_cast<unsigned long long>(second), static_cast<unsigned long long>(size));
}

bool RegisterExtent(const char* directory, int id, int side, int extent) {
  TablebaseDescriptor& record = tablebaseDescriptors[id];
  const int fileSide = record.FileSide(side);
  if (record.fileName[fileSide][extent].load(std::memory_order_relaxed)) return true;
  // (Drive letters do not exist here: nothing to test before opening.)

  const bool split = record.Is(TB_SPLIT_INTO_EXTENTS);
  std::string base = directory;
  if (!base.empty() && base.back() != '/') base += '/';
  base += record.name;
  const std::size_t sideDot = base.size() + (split ? 2 : 0);   // the "." before the side ending
  if (split) {
    base += '.';
    base += ExtentCharacter(extent);
  }
  base += fileSide == 0 ? ".nbw" : ".nbb";
  if (base.size() + 4 > MAX_PATH_LENGTH) return false;

  std::vector<std::string> names = {base, base + ".emd"};
  if (!split) {
    std::string underscored = base + ".emd";
    underscored[sideDot] = '_';
    names.push_back(underscored);
    underscored[underscored.size() - 4] = '_';
    names.push_back(underscored);
  }
  if (id <= 145) names.push_back(base.substr(0, sideDot) + base.substr(sideDot + 1) + ".emd");

  std::FILE* file = nullptr;
  std::size_t which = 0;
  for (; which < names.size() && !file; ++which) file = OpenTableFile(names[which]);
  if (!file) return false;
  const std::string& path = names[which - 1];
  const bool compressed = which > 1;

  std::unique_ptr<CompressedExtent> blockIndex;
  const u64 entryCount = record.entryCount[fileSide];
  if (!compressed) {
    if (!record.Is(TB_WIDE_ENTRIES) && entryCount >= 1 && entryCount < EXTENT_BYTES) {
      struct stat info;
      if (::fstat(::fileno(file), &info) != 0) FatalError("Seek in %s failed", path.c_str());
      CheckExtentSize(id, fileSide, static_cast<u64>(info.st_size), path.c_str());
    }
  } else {
    ++compressedFiles;
    const u32 error = OpenCompressedExtent(::fileno(file), blockIndex);
    if (error != 0) {
      const char* kind = ErrorKindText(error);
      if (kind) FatalError("Imposible leer %s - %s", path.c_str(), kind);
      FatalError("Imposible leer %s - error %d", path.c_str(), static_cast<int>(error));
    }
    if (blockIndex->blockSize != static_cast<i32>(CACHE_BLOCK_BYTES))
      FatalError("%s: Unsupported block size %d", path.c_str(), blockIndex->blockSize);
    if (entryCount != 0) {
      const u64 blocks = static_cast<u64>(blockIndex->blockCount);
      const u64 last = static_cast<u64>(blockIndex->lastBlockSize);
      const u64 size = record.Is(TB_WIDE_ENTRIES) ? (blocks - 1) * (CACHE_BLOCK_BYTES / 2) + last / 2
                                                  : (blocks - 1) * CACHE_BLOCK_BYTES + last;
      CheckExtentSize(id, fileSide, size, path.c_str());
    }
  }
  std::fclose(file);

  RegisterMaterialKey(record, path.c_str());
  char* name = static_cast<char*>(CheckedAlloc(path.size() + 1));
  std::memcpy(name, path.c_str(), path.size() + 1);
  registeredNames.push_back(name);
  record.fileName[fileSide][extent].store(name, std::memory_order_release);
  if (!record.blockCache[fileSide]) record.blockCache[fileSide] = NewBucketArray();
  record.blockIndex[fileSide][extent] = blockIndex.release();
  return true;
}

i32 ScanTablebases(const char* path) {
  // The cache holds blocks of the files about to be forgotten: it is laid
  // out anew after the scan.
  DetachBlockCache();
  ResetCacheLocks();
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    tablebaseDescriptors[id].fileLock[0].store(0, std::memory_order_relaxed);
    tablebaseDescriptors[id].fileLock[1].store(0, std::memory_order_relaxed);
  }
  BuildIndexTables();
  BuildMaterialTree();
  ForgetRegisteredFiles();
  if (!path) return 0;
  RaiseFileLimit();

  int highest = 0;
  const char* element = path;
  for (;;) {
    const char* end = element;
    while (*end && *end != ',' && *end != ';') ++end;
    const std::string directory(element, end);
    if (directory.size() <= MAX_PATH_LENGTH) {
      for (int id = 1; id < TABLEBASE_COUNT; ++id) {
        const TablebaseDescriptor& record = tablebaseDescriptors[id];
        for (int side = 0; side < 2; ++side) {
          if (side == 1 && record.Is(TB_SYMMETRIC)) break;
          bool registered = false;
          const int extents = ExtentCount(id, side);
          for (int extent = 0; extent < extents; ++extent) {
            if (!RegisterExtent(directory.c_str(), id, side, extent)) break;
            registered = true;
          }
          if (registered && id > highest) highest = id;
        }
      }
    }
    if (!*end) break;
    element = end + 1;
  }
  if (compressedFiles > 0) FillDecodePool();
  if (highest >= 146) return 6;
  if (highest >= 36) return 5;
  if (highest >= 6) return 4;
  if (highest >= 1) return 3;
  return 0;
}
