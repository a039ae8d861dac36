/*
 * Reserves and commits the range in one VirtualAlloc call; MEM_RELEASE requires a size of 0, so
 * size goes unused.
 */
#include <windows.h>

#include "tests/archive/ZeroPages.h"

namespace ssaver::testing {

const void* MapZeroPages(std::size_t size) {
  return ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY);
}

void UnmapZeroPages(const void* pages, std::size_t) {
  if (pages != nullptr) ::VirtualFree(const_cast<void*>(pages), 0, MEM_RELEASE);
}

}  // namespace ssaver::testing
