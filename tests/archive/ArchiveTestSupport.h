// Building blocks for archives laid out by hand, byte by byte, and a
// scratch folder for files that carry them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "platform/Streams.h"

namespace ssaver::testing {

inline std::string I32(std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

inline std::string U16(std::uint16_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8)};
}

// Data block: reserved byte, s, u, stored bytes (s is given apart so that
// it can lie).
inline std::string DataBlock(std::int32_t s, std::int32_t u, std::string_view stored) {
  return std::string(1, '\x00') + I32(s) + I32(u) + std::string(stored);
}
inline std::string DataBlock(std::string_view stored) {
  const auto size = static_cast<std::int32_t>(stored.size());
  return DataBlock(size, size, stored);
}

inline std::string Record(std::int32_t dataOffset, std::uint8_t flags, std::string_view name,
                          std::int32_t extra = 0) {
  return I32(dataOffset) + std::string(1, static_cast<char>(flags)) + I32(extra) +
         U16(static_cast<std::uint16_t>(name.size())) + std::string(name);
}

inline std::string EndRecord(std::uint16_t count, std::int32_t catalogueOffset,
                             std::string_view reserved = std::string_view("\0\0\0\0", 4)) {
  return std::string("PL\x05\x06", 4) + U16(count) + std::string(reserved) + I32(catalogueOffset);
}

inline std::string Trailer(std::int32_t length) {
  return I32(length) + std::string("PL\x08\x07", 4);
}

// An executable image followed by body and its trailer.
inline std::string Bound(std::string_view body, std::string_view image =
                                                    "\x7F"
                                                    "ELF image") {
  return std::string(image) + std::string(body) + Trailer(static_cast<std::int32_t>(body.size()));
}

inline TMemoryStream StreamOf(std::string_view bytes) {
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  s.SetPosition(0);
  return s;
}

inline std::string Text(const TMemoryStream& s) {
  const std::span<const std::byte> bytes = s.Bytes();
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A fresh folder, removed with everything in it.
class ScratchFolder {
 public:
  // A name nobody has yet, made by the creation itself (create_directory
  // answers false for one that exists), on every platform.
  ScratchFolder() {
    std::random_device random;
    for (;;) {
      path_ = std::filesystem::temp_directory_path() /
              ("ssaver-test-" + std::to_string(random()) + std::to_string(random()));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

  std::string Write(const std::string& name, std::string_view bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.string();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace ssaver::testing
