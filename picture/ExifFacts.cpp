/*
 * Takes the orientation and the date from an EXIF block, with or without its "Exif" header.
 * ReadExifFacts first brings the block to the form with the header, gets the orientation from
 * ExifOrientation, then loads the block itself and tries three date fields through TextOf.
 */
#include "picture/ExifFacts.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <libexif/exif-data.h>

namespace ssaver {
namespace {

constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

std::string TextOf(ExifData* data, ExifIfd ifd, ExifTag tag) {
  ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
  if (entry == nullptr || entry->format != EXIF_FORMAT_ASCII || entry->size < 19 ||
      entry->data == nullptr) {
    return {};
  }
  // Cameras without a clock write blanks or zeros.
  std::string text(reinterpret_cast<const char*>(entry->data), 19);
  if (text[0] < '1' || text[0] > '9') return {};
  return text;
}

}  // namespace

TExifFacts ReadExifFacts(std::span<const std::uint8_t> exif) {
  TExifFacts facts;
  // libexif finds the block by its header; a bare TIFF structure gets one.
  std::vector<std::uint8_t> prefixed;
  // An empty block also comes here and becomes the six header bytes alone.
  if (exif.size() < sizeof kExifHeader ||
      !std::equal(kExifHeader, kExifHeader + sizeof kExifHeader, exif.data())) {
    prefixed.assign(kExifHeader, kExifHeader + sizeof kExifHeader);
    prefixed.insert(prefixed.end(), exif.begin(), exif.end());
    // From here on the span refers to prefixed, which must not change or go away before the load.
    exif = prefixed;
  }
  // Set before libexif's data is created, so it is kept if that fails.
  facts.Orientation = ExifOrientation(exif);
  struct Unref {
    void operator()(ExifData* data) const noexcept { exif_data_unref(data); }
  };
  std::unique_ptr<ExifData, Unref> data(exif_data_new());
  if (!data) return facts;
  // With this option on, libexif would alter the entries to suit the specification while loading.
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(data.get(), exif.data(), static_cast<unsigned int>(exif.size()));
  for (const auto& [ifd, tag] : {std::pair{EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL},
                                 std::pair{EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_DIGITIZED},
                                 std::pair{EXIF_IFD_0, EXIF_TAG_DATE_TIME}}) {
    facts.TakenAt = TextOf(data.get(), ifd, tag);
    if (!facts.TakenAt.empty()) break;
  }
  return facts;
}

}  // namespace ssaver
