// Opens compressed extents written by the tests and expands their blocks
// through the engine's reader.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tablebases/compressed_extent.h"
#include "tablebases/support/temp_dir.h"

namespace tbtest {

struct OpenedExtent {
  PlatformFile* file = nullptr;
  u32 error = 0;
  std::unique_ptr<CompressedExtent> extent;
  ~OpenedExtent() { CloseFile(file); }
};

inline void OpenExtentBytes(const TempDir& dir, const std::vector<u8>& bytes, OpenedExtent& opened,
                            const std::string& name = "extent.emd") {
  const std::string path = dir.File(name);
  WriteFileBytes(path, bytes);
  opened.file = OpenFileForReading(path.c_str());
  HeaderScratch scratch;
  opened.error = OpenCompressedExtent(opened.file, opened.extent, scratch);
}

// Expands one block into out (resized to the block's size); the reader's error code.
inline u32 ExpandBlock(const OpenedExtent& opened, u32 block, std::vector<u8>& out) {
  auto buffer = std::make_unique<DecodeBuffer>();
  std::vector<u8> area(8192, 0xEE);
  PrepareDecodeBuffer(*buffer, area.data());
  u32 error = ReadCompressedBlock(*buffer, *opened.extent, opened.file, block);
  if (error == 0) error = DecodeBlock(*buffer, *opened.extent, buffer->expectedSize);
  out.assign(area.begin(), area.begin() + buffer->expectedSize);
  return error;
}

// The whole extent expanded, or an error code.
inline u32 ExpandAll(const OpenedExtent& opened, std::vector<u8>& out) {
  out.clear();
  for (i32 b = 0; b < opened.extent->blockCount; ++b) {
    std::vector<u8> block;
    if (u32 error = ExpandBlock(opened, static_cast<u32>(b), block)) return error;
    out.insert(out.end(), block.begin(), block.end());
  }
  return 0;
}

}  // namespace tbtest
