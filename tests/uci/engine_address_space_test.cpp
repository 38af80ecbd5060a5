// The address space the engine holds on Windows, where a 32-bit build has
// 2-4 GB of it: the default options, and the largest table with every
// thread searching. Each test prints what it measured.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

constexpr std::uint64_t MB = std::uint64_t{1} << 20;

struct AddressSpace {
  std::uint64_t held = 0;            // reserved or committed, all kinds
  std::uint64_t privateHeld = 0;     // of it, the process's own memory (not images or mappings)
  std::uint64_t largestPrivate = 0;  // the largest private allocation
  std::vector<std::uint64_t> privateAllocations;   // each one's size

  bool HasAllocationOf(std::uint64_t bytes) const {
    return std::find(privateAllocations.begin(), privateAllocations.end(), bytes) != privateAllocations.end();
  }
};

AddressSpace AddressSpaceOf(HANDLE process) {
  AddressSpace space;
  MEMORY_BASIC_INFORMATION info;
  const char* address = nullptr;
  void* allocation = nullptr;
  while (VirtualQueryEx(process, address, &info, sizeof info) == sizeof info) {
    if (info.State != MEM_FREE) {
      space.held += info.RegionSize;
      if (info.Type == MEM_PRIVATE) {
        space.privateHeld += info.RegionSize;
        if (info.AllocationBase != allocation) {
          allocation = info.AllocationBase;
          space.privateAllocations.push_back(0);
        }
        std::uint64_t& allocationSize = space.privateAllocations.back();
        allocationSize += info.RegionSize;
        if (allocationSize > space.largestPrivate) space.largestPrivate = allocationSize;
      }
    }
    const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
    if (next <= address) break;
    address = next;
  }
  return space;
}

// What the engine holds after a search beside what it held at start, before
// its tables were made (under Wine the start holds much of Wine's own).
void Report(const char* what, const AddressSpace& atStart, const AddressSpace& space) {
  std::printf("[ figures  ] %s: %llu MB held (%llu MB more than at start), %llu MB private, "
              "largest private block %llu MB\n",
              what, static_cast<unsigned long long>(space.held / MB),
              static_cast<unsigned long long>((space.held - atStart.held) / MB),
              static_cast<unsigned long long>(space.privateHeld / MB),
              static_cast<unsigned long long>(space.largestPrivate / MB));
}

AddressSpace AtStart(EngineProcess& engine) {
  engine.Send("isready\n");
  EXPECT_TRUE(engine.ReadUntil("readyok"));
  return AddressSpaceOf(engine.NativeHandle());
}

// Searches with the option lines given and measures after the answer.
AddressSpace SearchAndMeasure(EngineProcess& engine, const std::string& options, const char* go) {
  engine.Send("uci\n" + options + "setoption name OwnBook value false\nposition startpos moves e2e4\n" + go + "\n");
  EXPECT_TRUE(engine.ReadUntil("bestmove "));
  return AddressSpaceOf(engine.NativeHandle());
}

TEST(EngineAddressSpace, DefaultOptions) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Started());
  const AddressSpace atStart = AtStart(engine);
  const AddressSpace space = SearchAndMeasure(engine, "", "go depth 8");
  Report("default options", atStart, space);
  // The table whole, and no more address space than it uses.
  EXPECT_TRUE(space.HasAllocationOf(64 * MB));
  engine.Send("quit\n");
  EXPECT_EQ(engine.WaitForExit(), 0);
}

TEST(EngineAddressSpace, LargestTableWithEightThreads) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Started());
  const AddressSpace atStart = AtStart(engine);
  // A smaller table first: the large one must replace it, not sit beside it.
  engine.Send("uci\nsetoption name OwnBook value false\nposition startpos\ngo depth 4\n");
  ASSERT_TRUE(engine.ReadUntil("bestmove "));
  const AddressSpace space = SearchAndMeasure(
      engine, "setoption name Hash value 1024\nsetoption name Max CPUs value 8\n", "go depth 10");
  Report("Hash 1024, 8 threads", atStart, space);
  EXPECT_TRUE(space.HasAllocationOf(1024 * MB));
  engine.Send("quit\n");
  EXPECT_EQ(engine.WaitForExit(), 0);
}

}  // namespace
#endif
