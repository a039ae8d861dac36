// The binder's side of the archive: lays out entries, catalogue, end record
// and trailer behind whatever the output already holds (the executable).
// Used by ssaver-pack and by the tests that need archives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archive/PLExcept.h"
#include "archive/ShowSettings.h"
#include "platform/Streams.h"

namespace ssaver {

// Raises EArchiveLimit "NAME is larger than the 2 GiB an archive entry may
// hold" when size bytes are more than an entry's stored bytes may be.
void CheckEntrySize(const std::string& name, std::int64_t size);

// When an entry's bytes are stored as one zlib stream.
enum class TEntryCompression {
  None,
  Always,
  // Only when the stream is at least 1 % smaller than the bytes: a JPEG
  // deflates by a fraction of a percent, and every tick of the show would pay
  // for inflating it.
  WhenItGains,
};

// An entry as it lies in the archive: flags, stored bytes and u.
struct TStoredEntry {
  std::uint8_t Flags = 0;
  std::vector<std::byte> Stored;
  std::int32_t UncompressedSize = 0;
};

// The stored form of an entry of a file's bytes: compressed as compression
// says (level 9, compression value 1), then encrypted under password when
// encrypt is set (flags bit 7; an empty password is refused). Raises
// EArchiveLimit when the entry does not fit the format, also for a compressed
// entry larger than the reader will inflate. Touches no shared state, so
// entries may be prepared on several threads at once.
TStoredEntry StoreEntry(const std::string& name, std::span<const std::byte> bytes,
                        TEntryCompression compression, bool encrypt, const std::string& password);

class TArchiveWriter {
 public:
  // The body begins at output's current position; data blocks are written
  // as entries are added, the rest by Finish.
  explicit TArchiveWriter(TStream& output);

  // Adds an entry of a file's bytes as StoreEntry stores it (compress set:
  // always compressed). Raises EArchiveLimit before writing anything when
  // the entry does not fit.
  void AddEntry(const std::string& name, std::span<const std::byte> bytes, bool compress,
                bool encrypt, const std::string& password);
  void AddStoredEntry(const std::string& name, const TStoredEntry& entry,
                      std::int32_t extraValue = 0) {
    AddStoredEntry(name, entry.Flags, entry.Stored, entry.UncompressedSize, extraValue);
  }

  // Adds an entry whose stored bytes are final, with any flags, u and extra
  // value (tests lay out unusual archives with it).
  void AddStoredEntry(const std::string& name, std::uint8_t flags,
                      std::span<const std::byte> stored, std::int32_t uncompressedSize,
                      std::int32_t extraValue = 0);

  // Writes catalogue, end record and trailer; the archive is then complete.
  void Finish();

  std::int32_t Count() const noexcept { return count_; }

 private:
  TStream& output_;
  std::vector<std::uint8_t> catalogue_;
  std::int64_t dataSize_ = 0;
  std::int32_t count_ = 0;
  bool finished_ = false;
};

// Writes the record of settings (nothing when none is set) at output's
// position: the binder puts it right after the executable image.
void WriteSettingsRecord(TStream& output, const TShowSettings& settings);

// zlib stream of bytes at level 9, as the binder stores compressed entries.
std::vector<std::byte> CompressEntryBytes(std::span<const std::byte> bytes);

}  // namespace ssaver
