/*
 * Takes the range from mmap as a private anonymous mapping and turns MAP_FAILED, which is not
 * null, into null.
 */
#include <sys/mman.h>

#include "tests/archive/ZeroPages.h"

namespace ssaver::testing {

const void* MapZeroPages(std::size_t size) {
  void* pages =
      ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return pages == MAP_FAILED ? nullptr : pages;
}

void UnmapZeroPages(const void* pages, std::size_t size) {
  if (pages != nullptr) ::munmap(const_cast<void*>(pages), size);
}

}  // namespace ssaver::testing
