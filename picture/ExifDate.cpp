/*
 * Loads an APP1 payload with libexif and returns the first of three date fields with a usable
 * text; DayOfDateTaken then cuts the day out of such a text. TextOf answers empty for a missing or
 * blank field, which sends the loop on to the next.
 */
#include "picture/ExifDate.h"

#include <memory>

#include <libexif/exif-data.h>

namespace ssaver {

namespace {

std::string TextOf(ExifData* data, ExifIfd ifd, ExifTag tag) {
  ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
  // The 19 characters are copied by length, so the field needs no closing zero.
  if (entry == nullptr || entry->format != EXIF_FORMAT_ASCII || entry->data == nullptr ||
      entry->size < 19) {
    return {};
  }
  std::string text(reinterpret_cast<const char*>(entry->data), 19);
  if (text[0] < '1' || text[0] > '9') return {};
  return text;
}

}  // namespace

std::string ExifDateTaken(std::span<const std::uint8_t> app1) {
  // The reference is dropped on every return; the texts are copies and outlive it.
  std::unique_ptr<ExifData, void (*)(ExifData*)> data(
      exif_data_new_from_data(app1.data(), static_cast<unsigned int>(app1.size())),
      exif_data_unref);
  if (!data) return {};
  for (const auto& [ifd, tag] : {std::pair{EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL},
                                 std::pair{EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_DIGITIZED},
                                 std::pair{EXIF_IFD_0, EXIF_TAG_DATE_TIME}}) {
    std::string text = TextOf(data.get(), ifd, tag);
    if (!text.empty()) return text;
  }
  return {};
}

std::string DayOfDateTaken(const std::string& takenAt) {
  // The length test must come first, since the others index up to position 9.
  if (takenAt.size() < 10 || takenAt[4] != ':' || takenAt[7] != ':') return {};
  for (const int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (takenAt[i] < '0' || takenAt[i] > '9') return {};
  }
  return takenAt.substr(0, 4) + "-" + takenAt.substr(5, 2) + "-" + takenAt.substr(8, 2);
}

}  // namespace ssaver
