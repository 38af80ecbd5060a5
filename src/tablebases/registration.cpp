#include "tablebases/registration.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/directory.h"
#include "platform/drives.h"
#include "platform/fatal_error.h"
#include "platform/file.h"
#include "tablebases/block_cache.h"
#include "tablebases/compressed_extent.h"
#include "tablebases/descriptors.h"
#include "tablebases/index_tables.h"
#include "tablebases/material_tree.h"

namespace {

constexpr std::size_t MAX_PATH_LENGTH = 1027;

// One registered extent file, kept from scan to scan while the same file is
// found in the same place: its checks and block index are done once.
struct RegisteredFile {
  std::string path;   // the name text handed to the block cache
  FileIdentity identity;
  std::unique_ptr<CompressedExtent> blockIndex;   // null for a plain file
  u32 scan = 0;                                   // the last scan that found it
};

// [record][file side][extent]. The texts and block indexes are released only
// by a scan that no longer finds their file (no search runs then).
RegisteredFile* registry[TABLEBASE_COUNT][2][MAX_EXTENTS] = {};
u32 scanNumber = 0;
bool registryChanged = false;
u64 compressedFiles = 0;
HeaderScratch headerScratch;   // for the headers of one scan, released at its end
DriveCheck drives;             // drive letters found absent or not ready in this scan

// The names in one directory of the path, read once per scan. A directory
// that exists but cannot be listed is searched by trying every name.
struct NamesInDirectory {
  std::string directory;
  bool listed = false;
  std::vector<std::string> names;
  std::unordered_set<std::string_view> index;

  bool MayHold(std::string_view name) const { return !listed || index.count(name) != 0; }
};

void ReadDirectory(const std::string& directory, NamesInDirectory& listing) {
  listing.directory = directory;
  std::vector<std::string> names;
  const DirectoryListing result = ListDirectory(directory, names);
  listing.listed = result != DirectoryListing::UNLISTABLE;
  for (std::string& name : names) {
    // Table names are looked up in lower case.
    if (FILE_NAMES_IGNORE_CASE)
      for (char& letter : name) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    // Only names that can be table files ("k..." and short) matter.
    if (name.empty() || name[0] != 'k' || name.size() > 24) continue;
    listing.names.push_back(std::move(name));
  }
  listing.index.reserve(listing.names.size());
  for (const std::string& name : listing.names) listing.index.insert(name);
}

// With thousands of extent files, let the process open as many as it may.
void RaiseFileLimit() {
  static bool raised = false;
  if (raised) return;
  raised = true;
  AllowManyOpenFiles();
}

// A registration differs from the last scan's: open files and cached blocks
// may belong to files that are gone or replaced, so the cache lets go of all
// of them before anything is released.
void NoteChange() {
  if (registryChanged) return;
  registryChanged = true;
  DetachBlockCache();
}

const char* ErrorKindText(u32 code) {
  switch (CompressedErrorKindOf(code)) {
    case ERROR_READ: return "error de lectura";
    case ERROR_MEMORY: return "fuera de memoria";
    case ERROR_DAMAGED: return "archivo roto";
    default: return nullptr;
  }
}

// Opens the file that was found at path, checks it and makes its record;
// null when it cannot be opened as a regular file (the next spelling is
// tried then). A file that fails its checks ends the program.
RegisteredFile* ReadNewFile(int id, int fileSide, const std::string& path, bool compressed) {
  PlatformFile* file = OpenFileForReading(path.c_str());
  if (!file) return nullptr;
  FileIdentity info;
  if (!IdentifyFile(file, info)) {
    CloseFile(file);
    return nullptr;
  }
  const TablebaseDescriptor& record = tablebaseDescriptors[id];
  auto registered = std::make_unique<RegisteredFile>();
  registered->path = path;
  registered->identity = info;
  const u64 entryCount = record.entryCount[fileSide];
  if (!compressed) {
    if (!record.Is(TB_WIDE_ENTRIES) && entryCount >= 1 && entryCount < EXTENT_BYTES)
      CheckExtentSize(id, fileSide, info.size, path.c_str());
  } else {
    const u32 error = OpenCompressedExtent(file, registered->blockIndex, headerScratch);
    if (error != 0) {
      const char* kind = ErrorKindText(error);
      if (kind) FatalError("Imposible leer %s - %s", path.c_str(), kind);
      FatalError("Imposible leer %s - error %d", path.c_str(), static_cast<int>(error));
    }
    const CompressedExtent& index = *registered->blockIndex;
    if (index.blockSize != static_cast<i32>(CACHE_BLOCK_BYTES))
      FatalError("%s: Unsupported block size %d", path.c_str(), index.blockSize);
    if (entryCount != 0) {
      const u64 blocks = static_cast<u64>(index.blockCount);
      const u64 last = static_cast<u64>(index.lastBlockSize);
      const u64 size = record.Is(TB_WIDE_ENTRIES) ? (blocks - 1) * (CACHE_BLOCK_BYTES / 2) + last / 2
                                                  : (blocks - 1) * CACHE_BLOCK_BYTES + last;
      CheckExtentSize(id, fileSide, size, path.c_str());
    }
  }
  CloseFile(file);
  return registered.release();
}

// The file of the slot at path when it is a regular file: the one registered
// before when nothing about it changed, else a newly read one.
RegisteredFile* FindFile(int id, int fileSide, int extent, const std::string& path, bool compressed) {
  FileIdentity info;
  if (!IdentifyPath(path.c_str(), info)) return nullptr;
  RegisteredFile*& slot = registry[id][fileSide][extent];
  if (slot && slot->path == path && slot->identity == info) return slot;
  RegisteredFile* fresh = ReadNewFile(id, fileSide, path, compressed);
  if (!fresh) return nullptr;
  NoteChange();
  delete slot;
  slot = fresh;
  return slot;
}

bool RegisterExtentFrom(const NamesInDirectory& listing, int id, int side, int extent) {
  TablebaseDescriptor& record = tablebaseDescriptors[id];
  const int fileSide = record.FileSide(side);
  const RegisteredFile* earlier = registry[id][fileSide][extent];
  if (earlier && earlier->scan == scanNumber) return true;   // from an earlier directory of this scan
  if (!drives.Usable(listing.directory)) return false;

  const bool split = record.Is(TB_SPLIT_INTO_EXTENTS);
  std::string base = record.name;
  const std::size_t sideDot = base.size() + (split ? 2 : 0);   // the "." before the side ending
  if (split) {
    base += '.';
    base += ExtentCharacter(extent);
  }
  base += fileSide == 0 ? ".nbw" : ".nbb";
  std::string prefix = listing.directory;
  if (!prefix.empty() && !EndsWithPathSeparator(prefix)) prefix += PATH_SEPARATOR;
  if (prefix.size() + base.size() + 4 > MAX_PATH_LENGTH) return false;

  // The spellings in the order they are tried; the first is a plain file.
  std::string names[5] = {base, base + ".emd"};
  int nameCount = 2;
  if (!split) {
    std::string underscored = base + ".emd";
    underscored[sideDot] = '_';
    names[nameCount++] = underscored;
    underscored[underscored.size() - 4] = '_';
    names[nameCount++] = underscored;
  }
  if (id <= 145) names[nameCount++] = base.substr(0, sideDot) + base.substr(sideDot + 1) + ".emd";

  for (int which = 0; which < nameCount; ++which) {
    if (!listing.MayHold(names[which])) continue;
    const bool compressed = which > 0;
    RegisteredFile* file = FindFile(id, fileSide, extent, prefix + names[which], compressed);
    if (!file) continue;
    if (compressed) ++compressedFiles;
    file->scan = scanNumber;
    // Built once, when the first file is found: a scan that finds nothing
    // (no tables at all) needs neither.
    BuildIndexTables();
    BuildMaterialTree();
    RegisterMaterialKey(record, file->path.c_str());
    return true;
  }
  return false;
}

void RegisterDirectory(const NamesInDirectory& listing, int& highest) {
  if (listing.listed && listing.names.empty()) return;
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    const TablebaseDescriptor& record = tablebaseDescriptors[id];
    for (int side = 0; side < 2; ++side) {
      if (side == 1 && record.Is(TB_SYMMETRIC)) break;
      bool registered = false;
      const int extents = ExtentCount(id, side);
      for (int extent = 0; extent < extents; ++extent) {
        if (!RegisterExtentFrom(listing, id, side, extent)) break;
        registered = true;
      }
      if (registered && id > highest) highest = id;
    }
  }
}

// Files of earlier scans that this one did not find are released, and the
// descriptors show this scan's files (again: the block cache drops the name
// of an extent whose block failed until the next scan).
void PublishRegistry() {
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    TablebaseDescriptor& record = tablebaseDescriptors[id];
    for (int side = 0; side < 2; ++side) {
      bool any = false;
      for (int extent = 0; extent < MAX_EXTENTS; ++extent) {
        RegisteredFile*& slot = registry[id][side][extent];
        if (slot && slot->scan != scanNumber) {
          NoteChange();
          delete slot;
          slot = nullptr;
        }
        record.fileName[side][extent].store(slot ? slot->path.data() : nullptr, std::memory_order_release);
        record.blockIndex[side][extent] = slot ? slot->blockIndex.get() : nullptr;
        any = any || slot;
      }
      if (any && !record.blockCache[side]) record.blockCache[side] = NewBucketArray();
      if (!any && record.blockCache[side]) {
        DeleteBucketArray(record.blockCache[side]);
        record.blockCache[side] = nullptr;
      }
    }
  }
}

}  // namespace

u64 CompressedFilesRegistered() { return compressedFiles; }

bool RegistrationChanged() { return registryChanged; }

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
  NamesInDirectory byName;   // not listed: every spelling is tried
  byName.directory = directory;
  byName.listed = false;
  const bool registered = RegisterExtentFrom(byName, id, side, extent);
  headerScratch.Release();
  if (registered) PublishRegistry();
  return registered;
}

i32 ScanTablebases(const char* path) {
  ResetCacheLocks();
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    tablebaseDescriptors[id].fileLock[0].store(0, std::memory_order_relaxed);
    tablebaseDescriptors[id].fileLock[1].store(0, std::memory_order_relaxed);
  }
  ++scanNumber;
  registryChanged = false;
  drives.StartScan();

  int highest = 0;
  if (path) {
    RaiseFileLimit();
    const char* element = path;
    for (;;) {
      const char* end = element;
      while (*end && *end != ',' && *end != ';') ++end;
      const std::string directory(element, end);
      // A drive that is absent or has no medium is not even listed.
      if (directory.size() <= MAX_PATH_LENGTH && drives.Usable(directory)) {
        NamesInDirectory listing;
        ReadDirectory(directory, listing);
        RegisterDirectory(listing, highest);
      }
      if (!*end) break;
      element = end + 1;
    }
  }
  headerScratch.Release();
  PublishRegistry();
  if (!path) return 0;
  if (compressedFiles > 0) FillDecodePool();
  if (highest >= 146) return 6;
  if (highest >= 36) return 5;
  if (highest >= 6) return 4;
  if (highest >= 1) return 3;
  return 0;
}
