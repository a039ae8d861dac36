// A large read-only range of zero bytes that costs address space only: the
// system hands out its pages as they are read, all sharing one zero page.
#pragma once

#include <cstddef>

namespace ssaver::testing {

// Null when the range cannot be had.
const void* MapZeroPages(std::size_t size);
void UnmapZeroPages(const void* pages, std::size_t size);

}  // namespace ssaver::testing
