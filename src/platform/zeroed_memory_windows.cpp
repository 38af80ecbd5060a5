#include "platform/zeroed_memory.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/windows_api.h"
// After <windows.h>, which it needs.
#include <psapi.h>

#include "platform/address_range.h"

namespace {

constexpr std::size_t ALIGNMENT = std::size_t{2} << 20;
constexpr std::size_t PAGE = 4096;

// Large pages exist only for a process whose user may lock memory in RAM
// (granted by an administrator); they are committed whole at once and
// cannot be decommitted, so Free and Clear must know them. The list is
// never destroyed: tables may be freed by static destructors at exit.
struct LargeBlock {
  char* start;
  std::size_t bytes;
};
SRWLOCK largeLock = SRWLOCK_INIT;
std::vector<LargeBlock>* largeBlocks = nullptr;

bool EnableLockMemoryPrivilege() {
  HANDLE token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // AdjustTokenPrivileges succeeds without granting anything; only the
  // last error tells that the privilege is missing.
  const bool granted = ::LookupPrivilegeValueA(nullptr, "SeLockMemoryPrivilege", &privileges.Privileges[0].Luid) &&
                       ::AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                       ::GetLastError() == ERROR_SUCCESS;
  ::CloseHandle(token);
  return granted;
}

void* AllocateLarge(std::size_t bytes) {
  const std::size_t large = ::GetLargePageMinimum();
  if (large == 0 || bytes < large || bytes > SIZE_MAX - large) return nullptr;
  static const bool granted = EnableLockMemoryPrivilege();
  if (!granted) return nullptr;
  const std::size_t rounded = (bytes + large - 1) / large * large;
  char* memory = static_cast<char*>(
      ::VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE));
  if (!memory) return nullptr;
  bool listed = false;
  ::AcquireSRWLockExclusive(&largeLock);
  try {
    if (!largeBlocks) largeBlocks = new std::vector<LargeBlock>;
    largeBlocks->push_back({memory, rounded});
    listed = true;
  } catch (const std::bad_alloc&) {
  }
  ::ReleaseSRWLockExclusive(&largeLock);
  if (!listed) {
    ::VirtualFree(memory, 0, MEM_RELEASE);
    return nullptr;
  }
  return memory;
}

// Whether [memory, memory + bytes) lies in a large-page block; the block is
// taken off the list when forget is set.
bool InLargeBlock(void* memory, std::size_t bytes, bool forget) {
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(memory);
  bool found = false;
  ::AcquireSRWLockExclusive(&largeLock);
  if (largeBlocks) {
    for (std::size_t i = 0; i < largeBlocks->size(); ++i) {
      const LargeBlock& block = (*largeBlocks)[i];
      if (!RangeWithin(start, bytes, reinterpret_cast<std::uintptr_t>(block.start), block.bytes)) continue;
      found = true;
      if (forget) largeBlocks->erase(largeBlocks->begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  ::ReleaseSRWLockExclusive(&largeLock);
  return found;
}

char* AlignUp(char* address) {
  const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(address);
  return address + (ALIGNMENT - value % ALIGNMENT) % ALIGNMENT;
}

// From 2 MB on, aligned to 2 MB and holding no more address space than it
// uses (a 32-bit process has little of it): a reservation one alignment
// unit larger shows where an aligned block fits; it is released and the
// block alone taken there. Another thread may take the gap in between, so
// a few tries, then the larger reservation is kept (FreeZeroed finds its
// start by VirtualQuery).
void* AllocatePlain(std::size_t bytes) {
  if (bytes < ALIGNMENT) return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (bytes > SIZE_MAX - ALIGNMENT) return nullptr;
  for (int attempt = 0; attempt < 8; ++attempt) {
    char* raw = static_cast<char*>(::VirtualAlloc(nullptr, bytes + ALIGNMENT, MEM_RESERVE, PAGE_NOACCESS));
    if (!raw) return nullptr;
    ::VirtualFree(raw, 0, MEM_RELEASE);
    if (void* memory = ::VirtualAlloc(AlignUp(raw), bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)) return memory;
  }
  char* raw = static_cast<char*>(::VirtualAlloc(nullptr, bytes + ALIGNMENT, MEM_RESERVE, PAGE_NOACCESS));
  if (!raw) return nullptr;
  char* aligned = AlignUp(raw);
  if (!::VirtualAlloc(aligned, bytes, MEM_COMMIT, PAGE_READWRITE)) {
    ::VirtualFree(raw, 0, MEM_RELEASE);
    return nullptr;
  }
  return aligned;
}

// Pages out of the working set are cleared in place too: decommitted, they
// would come back as fresh zero pages, but the commit charge given back
// with them might not come back, and the table would be lost. Their
// contents are declared worthless first, so that pages in the paging file
// are not read back only to be overwritten.
void ClearOutside(char* start, std::size_t bytes) {
  ::VirtualAlloc(start, bytes, MEM_RESET, PAGE_READWRITE);
  std::memset(start, 0, bytes);
}

// Whole pages: those in the working set are zeroed where they are, the
// others once their contents are dropped.
void ClearPages(char* start, std::size_t bytes) {
  constexpr std::size_t WINDOW_PAGES = 1024;
  PSAPI_WORKING_SET_EX_INFORMATION pages[WINDOW_PAGES];
  const HANDLE process = ::GetCurrentProcess();
  for (std::size_t offset = 0; offset < bytes; offset += WINDOW_PAGES * PAGE) {
    const std::size_t length = bytes - offset < WINDOW_PAGES * PAGE ? bytes - offset : WINDOW_PAGES * PAGE;
    char* const window = start + offset;
    const std::size_t count = length / PAGE;
    for (std::size_t i = 0; i < count; ++i) pages[i].VirtualAddress = window + i * PAGE;
    if (!::QueryWorkingSetEx(process, pages, static_cast<DWORD>(count * sizeof pages[0]))) {
      ClearOutside(window, length);
      continue;
    }
    for (std::size_t first = 0; first < count;) {
      const bool resident = pages[first].VirtualAttributes.Valid;
      std::size_t end = first + 1;
      while (end < count && static_cast<bool>(pages[end].VirtualAttributes.Valid) == resident) ++end;
      if (resident)
        std::memset(window + first * PAGE, 0, (end - first) * PAGE);
      else
        ClearOutside(window + first * PAGE, (end - first) * PAGE);
      first = end;
    }
  }
}

}  // namespace

void* AllocateZeroed(std::size_t bytes) { return AllocatePlain(bytes == 0 ? 1 : bytes); }

void* AllocateZeroedLargePages(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (void* memory = AllocateLarge(bytes)) return memory;
  return AllocatePlain(bytes);
}

// Large pages are taken at allocation, by the one table that asks for them.
void PreferHugePages(void*, std::size_t) {}

void FreeZeroed(void* memory, std::size_t bytes) {
  if (!memory) return;
  if (InLargeBlock(memory, bytes == 0 ? 1 : bytes, true)) {
    ::VirtualFree(memory, 0, MEM_RELEASE);
    return;
  }
  MEMORY_BASIC_INFORMATION info;
  if (::VirtualQuery(memory, &info, sizeof info) == sizeof info && info.AllocationBase)
    ::VirtualFree(info.AllocationBase, 0, MEM_RELEASE);
}

void ClearZeroed(void* memory, std::size_t bytes) {
  if (!memory || bytes == 0) return;
  char* const start = static_cast<char*>(memory);
  if (InLargeBlock(memory, bytes, false)) {
    std::memset(start, 0, bytes);
    return;
  }
  // Pages shared with bytes outside the range are zeroed only in part.
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t first = (address + PAGE - 1) & ~std::uintptr_t{PAGE - 1};
  const std::uintptr_t last = (address + bytes) & ~std::uintptr_t{PAGE - 1};
  if (first >= last) {
    std::memset(start, 0, bytes);
    return;
  }
  std::memset(start, 0, first - address);
  std::memset(reinterpret_cast<char*>(last), 0, address + bytes - last);
  ClearPages(reinterpret_cast<char*>(first), last - first);
}
