// The order of a show: its catalogue order. Every order is stable: pictures
// that compare equal keep the order they were given in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ssaver::tools {

enum class ShowOrder {
  Given,     // as given, folders sorted by path bytes
  Name,      // by entry name, byte for byte
  Mtime,     // by the file's modification time, oldest first
  ExifDate,  // by the EXIF date taken, oldest first; pictures without one last
  Shuffle,   // a random permutation; the same for the same seed
};

// "name", "mtime", "exif-date", "shuffle"; raises UsageError otherwise.
ShowOrder ParseShowOrder(const std::string& text);

struct OrderKey {
  std::string name;
  std::filesystem::file_time_type mtime{};
  std::string takenAt;  // "YYYY:MM:DD HH:MM:SS" or empty
};

// The permutation that puts keys in order: result[k] is the index of the
// picture that comes k-th.
std::vector<std::size_t> SortOrder(const std::vector<OrderKey>& keys, ShowOrder order,
                                   std::uint64_t seed);

}  // namespace ssaver::tools
