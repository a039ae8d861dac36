// How many pictures the binder prepares at once when memory is short.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "tools/pack/BindPipeline.h"

namespace ssaver::tools {
namespace {

// Each row caps the requested count by free memory, but the result never drops below one, even
// when 100 MiB is less than a byte per pixel.
TEST(JobsWithinMemory, EachJobMustHoldTheLargestPictureDecoded) {
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  constexpr std::int64_t k121Megapixels = 121'000'000;
  const struct {
    const char* what;
    unsigned requested;
    std::int64_t largest;
    // When false, the request stands however little memory is free.
    bool decodes;
    std::optional<std::uint64_t> available;
    // 4 GiB over 121 million pixels is about 35 bytes per pixel: some 17 each for two jobs, but
    // under 12 for three.
    unsigned jobs;
  } cases[] = {
      {"121 MP turned upright, 4 GiB free", 8, k121Megapixels, true, 4 * kGiB, 2},
      {"121 MP, plenty free", 8, k121Megapixels, true, 64 * kGiB, 8},
      {"121 MP, almost nothing free: one job still", 8, k121Megapixels, true, 100 << 20, 1},
      {"stored as they are: no decoding to bound", 8, k121Megapixels, false, 100 << 20, 8},
      {"the system does not say", 8, k121Megapixels, true, std::nullopt, 8},
      {"zero asked is one", 0, 1000, true, 64 * kGiB, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JobsWithinMemory(c.requested, c.largest, c.decodes, c.available), c.jobs) << c.what;
  }
}

}  // namespace
}  // namespace ssaver::tools
