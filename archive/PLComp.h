// zlib inflation of compressed archive entries: TDecompressionStream, a
// read-only stream that inflates a zlib-format source on demand, and
// InflateEntry, which gives the bytes an entry's zlib data inflates to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "archive/PLExcept.h"
#include "platform/Streams.h"

struct z_stream_s;

namespace ssaver {

// The decompression stream reads its input, and InflateEntry hands zlib the
// stored bytes, in chunks of this size.
inline constexpr std::int64_t kZlibChunkSize = 65536;

// The most bytes one entry may inflate to. An entry that claims more is
// refused with "error" before anything is inflated, so a few hostile bytes
// cannot make us allocate gigabytes.
inline constexpr std::int32_t kMaxInflatedEntrySize = std::int32_t{1} << 30;  // 1 GiB

// Base of the zlib streams: the source, where in it the next input chunk
// begins, zlib's state and the current input chunk.
class TCustomZlibStream : public TStream {
 public:
  ~TCustomZlibStream() override;

  // Called after each input chunk is read.
  std::function<void(TCustomZlibStream&)> AfterChunkRead;

 protected:
  // Remembers source's current position as the place of the first chunk.
  explicit TCustomZlibStream(TStream& source);

  TStream& Source;  // not owned
  std::int64_t SourcePosition;
  std::unique_ptr<z_stream_s> ZStream;
  std::unique_ptr<std::byte[]> InputBuffer;  // kZlibChunkSize bytes
};

// Inflates a zlib stream (RFC 1950, 15-bit window) read from Source. Its
// position is the number of bytes produced; it can restart from the beginning
// or skip forward, nothing else. On destruction Source is left just after the
// input zlib actually used.
class TDecompressionStream : public TCustomZlibStream {
 public:
  // Raises EDecompressionError "error" when zlib cannot be initialised.
  explicit TDecompressionStream(TStream& source);
  ~TDecompressionStream() override;

  // Up to count inflated bytes; fewer only at the end of the zlib stream or
  // of the source. Corrupt data, and data that can never make progress (a
  // preset dictionary is asked for), raise EDecompressionError "error".
  std::int64_t Read(void* buffer, std::int64_t count) override;
  // Always "Invalid stream operation".
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  // Offset 0 from the beginning restarts (Source goes back to its very
  // beginning); forward moves skip inflated bytes; anything else is
  // "Invalid stream operation".
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  // Always "Invalid stream operation".
  void SetSize(std::int64_t size) override;
};

// The first u bytes an entry's zlib data (stored) inflates to; zlib is never
// asked for more than u bytes. u <= 0 gives no bytes without examining the
// data. u above kMaxInflatedEntrySize, every zlib failure, data that ends
// before its zlib stream does (cut short) and a zlib stream that ends before
// u bytes raise EDecompressionError "error" (the cause as its reason). The
// result is sized at once for min(u, 4 x the stored bytes + 1 MiB), as far as
// a claimed u is believed before inflating; beyond that it grows with what
// zlib gives.
std::vector<std::byte> InflateEntry(std::int32_t u, std::span<const std::byte> stored);

}  // namespace ssaver
