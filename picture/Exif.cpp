/*
 * Reads the orientation and date from an EXIF block through libexif, whose allocations are charged
 * to a per-thread budget. ReadExifFacts fills the budget, adds the header if the block lacks it,
 * loads the block and asks OrientationOf and DateOf for the values. The allocator callbacks keep
 * each block's size in front of it, so that freeing and resizing can settle the budget. A block
 * must therefore be freed on the thread that allocated it.
 */
#include "picture/Exif.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <libexif/exif-data.h>

#include "picture/PictureError.h"

namespace ssaver {
namespace picture_detail {

namespace {

// libexif copies every entry's value, and entries may all name the same
// bytes: a small block could ask for memory in proportion to the square of
// its size. Its allocations go through this budget of the reading thread;
// past it they fail, and libexif drops what it could not allocate.
thread_local std::size_t exifBudget = 0;

// A full alignment unit, though the size needs less, so that the pointer handed out stays aligned
// for any type.
constexpr std::size_t kHeader = alignof(std::max_align_t);

extern "C" {
static void* BudgetedAlloc(ExifLong size) {
  // The second test catches a sum that wraps where size_t has 32 bits.
  if (size > exifBudget || size + kHeader < size) return nullptr;
  // Zeroed, as libexif's default allocator also uses calloc.
  auto* block = static_cast<unsigned char*>(std::calloc(1, size + kHeader));
  if (block == nullptr) return nullptr;
  exifBudget -= size;
  std::memcpy(block, &size, sizeof size);
  return block + kHeader;
}
static void BudgetedFree(void* data) {
  if (data == nullptr) return;
  auto* block = static_cast<unsigned char*>(data) - kHeader;
  ExifLong size = 0;
  std::memcpy(&size, block, sizeof size);
  exifBudget += size;
  std::free(block);
}
static void* BudgetedRealloc(void* data, ExifLong size) {
  if (data == nullptr) return BudgetedAlloc(size);
  auto* block = static_cast<unsigned char*>(data) - kHeader;
  ExifLong old = 0;
  std::memcpy(&old, block, sizeof old);
  // Only growth is charged: 100 to 150 bytes needs 50 left. On refusal the old block stays valid,
  // as with realloc.
  if (size > old && size - old > exifBudget) return nullptr;
  auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
  if (grown == nullptr) return nullptr;
  // Adding the old size first keeps the sum from going below zero: with 10 left, 100 to 105 gives
  // 110 - 105 = 5.
  exifBudget = exifBudget + old - size;
  std::memcpy(grown, &size, sizeof size);
  return grown + kHeader;
}
}

TOrientation OrientationOf(ExifData* exif) {
  ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  // exif_get_short reads two bytes unasked, so type and size are checked before it.
  if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 ||
      entry->data == nullptr || entry->size < 2) {
    return TOrientation::Normal;
  }
  // The block states its byte order: bytes 0, 6 are 6 in big-endian but 1536 in little-endian.
  const ExifShort value = exif_get_short(entry->data, exif_data_get_byte_order(exif));
  if (value < 1 || value > 8) return TOrientation::Normal;
  return static_cast<TOrientation>(value);
}

std::string DateOf(ExifData* exif, ExifIfd ifd, ExifTag tag) {
  ExifEntry* entry = exif_content_get_entry(exif->ifd[ifd], tag);
  // 19 is the length of "YYYY:MM:DD HH:MM:SS"; a closing zero byte is not required.
  if (entry == nullptr || entry->format != EXIF_FORMAT_ASCII || entry->data == nullptr ||
      entry->size < 19) {
    return {};
  }
  std::string text(reinterpret_cast<const char*>(entry->data), 19);
  if (text[0] < '1' || text[0] > '9') return {};
  return text;
}

}  // namespace

ExifFacts ReadExifFacts(std::span<const std::uint8_t> payload) {
  ExifFacts facts;
  if (payload.empty()) return facts;
  // libexif finds the block by its header; a bare TIFF structure gets one.
  static constexpr std::uint8_t kHeader[] = {'E', 'x', 'i', 'f', 0, 0};
  std::vector<std::uint8_t> prefixed;
  // The size test keeps the comparison from reading past a short payload.
  if (payload.size() < sizeof kHeader ||
      !std::equal(kHeader, kHeader + sizeof kHeader, payload.data())) {
    prefixed.assign(kHeader, kHeader + sizeof kHeader);
    prefixed.insert(prefixed.end(), payload.begin(), payload.end());
    // The span now points into prefixed, which has to live until the load is done.
    payload = prefixed;
  }
  struct Unref {
    void operator()(ExifData* data) const noexcept { exif_data_unref(data); }
  };
  struct UnrefMem {
    void operator()(ExifMem* mem) const noexcept { exif_mem_unref(mem); }
  };
  // Set before exif_mem_new, which already allocates through the callbacks.
  exifBudget = kMaxPictureMetadata;
  const std::unique_ptr<ExifMem, UnrefMem> mem(
      exif_mem_new(BudgetedAlloc, BudgetedRealloc, BudgetedFree));
  if (!mem) return facts;
  std::unique_ptr<ExifData, Unref> exif(exif_data_new_mem(mem.get()));
  if (!exif) return facts;
  // Read only: libexif is not to add, fix or drop anything.
  exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
  // Returns no status; a block that cannot be read shows as missing entries.
  exif_data_load_data(exif.get(), payload.data(), static_cast<unsigned int>(payload.size()));
  facts.orientation = OrientationOf(exif.get());
  for (const auto& [ifd, tag] : {std::pair{EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL},
                                 std::pair{EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_DIGITIZED},
                                 std::pair{EXIF_IFD_0, EXIF_TAG_DATE_TIME}}) {
    facts.takenAt = DateOf(exif.get(), ifd, tag);
    if (!facts.takenAt.empty()) break;
  }
  return facts;
}

}  // namespace picture_detail

TOrientation ExifOrientation(std::span<const std::uint8_t> app1) {
  return picture_detail::ReadExifFacts(app1).orientation;
}

}  // namespace ssaver
