// TByteSource: where an archive's bytes are read from. Two operations, its
// size and a read at an offset, so that a file, bytes in memory or a
// browser's Blob are each one small class; the reader asks for nothing else
// and reads only the trailer, the end record, the catalogue and the data
// blocks it needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/Streams.h"

namespace ssaver {

class TByteSource {
 public:
  virtual ~TByteSource() = default;
  TByteSource() = default;
  TByteSource(const TByteSource&) = delete;
  TByteSource& operator=(const TByteSource&) = delete;

  // The number of bytes; the same on every call for the source's lifetime.
  virtual std::int64_t Size() = 0;
  // Fills out with the bytes from offset on. Raises EReadError ("Stream read
  // error") when they do not all lie in the source.
  virtual void ReadAt(std::int64_t offset, std::span<std::byte> out) = 0;
};

// Bytes in memory, not owned.
class TMemoryByteSource final : public TByteSource {
 public:
  explicit TMemoryByteSource(std::span<const std::byte> bytes) : bytes_(bytes) {}
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
  void ReadAt(std::int64_t offset, std::span<std::byte> out) override;

 private:
  std::span<const std::byte> bytes_;
};

// A seekable stream (a file, a memory stream), not owned; reads move its
// position.
class TStreamByteSource final : public TByteSource {
 public:
  explicit TStreamByteSource(TStream& stream) : stream_(stream) {}
  std::int64_t Size() override { return stream_.Size(); }
  void ReadAt(std::int64_t offset, std::span<std::byte> out) override;

 private:
  TStream& stream_;
};

}  // namespace ssaver
