#include "tools/pack/ShowOrder.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "tools/common/ToolSupport.h"

namespace ssaver::tools {
namespace {

// splitmix64: a small generator whose output is fixed by its definition, so
// a seed gives the same shuffle with every compiler and library (the
// standard distributions and std::shuffle may differ between them).
struct SeededRandom {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, bound), by rejection of the short last stretch.
  std::uint64_t Below(std::uint64_t bound) {
    const std::uint64_t limit = -bound % bound;  // 2^64 mod bound
    for (;;) {
      const std::uint64_t value = Next();
      if (value >= limit) return value % bound;
    }
  }
};

}  // namespace

ShowOrder ParseShowOrder(const std::string& text) {
  if (text == "name") return ShowOrder::Name;
  if (text == "mtime") return ShowOrder::Mtime;
  if (text == "exif-date") return ShowOrder::ExifDate;
  if (text == "shuffle") return ShowOrder::Shuffle;
  throw UsageError("--order takes name, mtime, exif-date or shuffle, not " + text);
}

std::vector<std::size_t> SortOrder(const std::vector<OrderKey>& keys, ShowOrder order,
                                   std::uint64_t seed) {
  std::vector<std::size_t> result(keys.size());
  std::iota(result.begin(), result.end(), std::size_t{0});
  const auto by = [&](auto key) {
    std::stable_sort(result.begin(), result.end(),
                     [&](std::size_t a, std::size_t b) { return key(keys[a]) < key(keys[b]); });
  };
  switch (order) {
    case ShowOrder::Given:
      break;
    case ShowOrder::Name:
      by([](const OrderKey& k) { return std::string_view(k.name); });
      break;
    case ShowOrder::Mtime:
      by([](const OrderKey& k) { return k.mtime; });
      break;
    case ShowOrder::ExifDate:
      by([](const OrderKey& k) {
        return std::tuple(k.takenAt.empty(), std::string_view(k.takenAt));
      });
      break;
    case ShowOrder::Shuffle: {
      // Fisher-Yates from the end.
      SeededRandom random{seed};
      for (std::size_t i = result.size(); i > 1; --i) {
        std::swap(result[i - 1], result[random.Below(i)]);
      }
      break;
    }
  }
  return result;
}

}  // namespace ssaver::tools
