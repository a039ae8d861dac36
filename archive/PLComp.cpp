#include "archive/PLComp.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "archive/PLConst.h"
#include "platform/Format.h"

namespace ssaver {

namespace {

// zlib's state is allocated zero-filled.
voidpf ZAlloc(voidpf, uInt items, uInt size) {
  return std::calloc(items, size);
}
void ZFree(voidpf, voidpf address) {
  std::free(address);
}

[[noreturn]] void RaiseZlibError(std::string reason = {}) {
  throw EDecompressionError(kZlibError, std::move(reason));
}

// One call of inflate on what z holds, and the failures every reader of a
// zlib stream shares: what zlib refuses, and a stream that can make no
// progress (a preset dictionary asked for: calling again would spin
// forever). Answers true at the end of the zlib stream.
bool InflateStep(z_stream& z) {
  const uInt inputBefore = z.avail_in;
  const uInt outputBefore = z.avail_out;
  const int status = inflate(&z, Z_NO_FLUSH);
  if (status < 0) RaiseZlibError(z.msg != nullptr ? z.msg : "");
  if (status == Z_STREAM_END) return true;
  if (status == Z_NEED_DICT) RaiseZlibError("a preset dictionary is needed");
  if (z.avail_in == inputBefore && z.avail_out == outputBefore) RaiseZlibError();
  return false;
}

}  // namespace

// ---- TCustomZlibStream -----------------------------------------------------

TCustomZlibStream::TCustomZlibStream(TStream& source)
    : Source(source),
      SourcePosition(source.Position()),
      ZStream(std::make_unique<z_stream>()),
      InputBuffer(new std::byte[kZlibChunkSize]) {
  ZStream->zalloc = ZAlloc;
  ZStream->zfree = ZFree;
  ZStream->opaque = Z_NULL;
  ZStream->next_in = reinterpret_cast<Bytef*>(InputBuffer.get());
  ZStream->avail_in = 0;
}

TCustomZlibStream::~TCustomZlibStream() = default;

// ---- TDecompressionStream --------------------------------------------------

TDecompressionStream::TDecompressionStream(TStream& source) : TCustomZlibStream(source) {
  if (inflateInit(ZStream.get()) < 0) RaiseZlibError();
}

TDecompressionStream::~TDecompressionStream() {
  // Give back the input zlib has not consumed, so Source ends just after
  // the zlib stream.
  if (ZStream->avail_in > 0) {
    try {
      Source.Seek(-static_cast<std::int64_t>(ZStream->avail_in), SeekOrigin::Current);
    } catch (...) {
      // A destructor cannot report; Source's position is all that is lost.
    }
  }
  inflateEnd(ZStream.get());
}

std::int64_t TDecompressionStream::Read(void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  z_stream& z = *ZStream;
  auto* out = static_cast<Bytef*>(buffer);
  std::int64_t room = count;
  // Another user of Source may have moved it.
  if (Source.Position() != SourcePosition) Source.SetPosition(SourcePosition);
  while (room > 0) {
    if (z.avail_in == 0) {
      const std::int64_t n = Source.Read(InputBuffer.get(), kZlibChunkSize);
      if (n <= 0) return count - room;
      z.next_in = reinterpret_cast<Bytef*>(InputBuffer.get());
      z.avail_in = static_cast<uInt>(n);
      SourcePosition = Source.Position();
      if (AfterChunkRead) AfterChunkRead(*this);
    }
    const uInt offered = static_cast<uInt>(std::min<std::int64_t>(room, INT_MAX));
    z.next_out = out + (count - room);
    z.avail_out = offered;
    const bool ended = InflateStep(z);
    room -= offered - z.avail_out;
    if (ended) return count - room;
  }
  return count;
}

std::int64_t TDecompressionStream::Write(const void*, std::int64_t) {
  throw EDecompressionError(kInvalidStreamOperation);
}

void TDecompressionStream::SetSize(std::int64_t) {
  throw EDecompressionError(kInvalidStreamOperation);
}

std::int64_t TDecompressionStream::Seek(std::int64_t offset, SeekOrigin origin) {
  z_stream& z = *ZStream;
  const auto produced = static_cast<std::int64_t>(z.total_out);
  if (offset == 0 && origin == SeekOrigin::Begin) {
    if (inflateReset(&z) < 0) RaiseZlibError();
    z.next_in = reinterpret_cast<Bytef*>(InputBuffer.get());
    z.avail_in = 0;
    Source.SetPosition(0);
    SourcePosition = 0;
  } else if ((origin == SeekOrigin::Current && offset >= 0) ||
             (origin == SeekOrigin::Begin && offset > produced)) {
    const std::int64_t distance = origin == SeekOrigin::Current ? offset : offset - produced;
    std::byte skip[4096];
    for (std::int64_t i = 0; i < distance / 4096; ++i) ReadBuffer(skip, sizeof skip);
    ReadBuffer(skip, distance % 4096);
  } else {
    throw EDecompressionError(kInvalidStreamOperation);
  }
  return static_cast<std::int64_t>(z.total_out);
}

// ---- InflateEntry ----------------------------------------------------------

namespace {

constexpr std::int64_t kPlausibleSlack = 1 << 20;

// zlib's state for one call, ended however the call ends.
class TInflater {
 public:
  TInflater() {
    z_.zalloc = ZAlloc;
    z_.zfree = ZFree;
    z_.opaque = Z_NULL;
    if (inflateInit(&z_) < 0) RaiseZlibError();
  }
  ~TInflater() { inflateEnd(&z_); }
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;
  z_stream& Z() { return z_; }

 private:
  z_stream z_{};
};

}  // namespace

// The decompression stream's steps without its copies: the input chunks are
// taken where they lie in stored, and zlib writes straight into the result,
// which grows with the output (never ahead of what the input can give).
// zlib is called on the same input chunks, with output room up to u, so it
// produces and refuses exactly what reading the decompression stream in
// chunks would. An entry is whole only when it inflates to exactly u bytes:
// data that ends first is a corrupt entry, not a shorter one.
std::vector<std::byte> InflateEntry(std::int32_t u, std::span<const std::byte> stored) {
  if (u > kMaxInflatedEntrySize) RaiseZlibError("the entry's size is too large");
  std::vector<std::byte> result;
  if (u <= 0) return result;
  TInflater inflater;
  z_stream& z = inflater.Z();
  const auto* input = reinterpret_cast<const Bytef*>(stored.data());
  const auto inputSize = static_cast<std::int64_t>(stored.size());
  std::int64_t consumed = 0;
  std::int64_t produced = 0;
  // Room for u at once when the stored bytes could plausibly inflate to it;
  // a larger claim is not believed, the result then grows with what zlib
  // really gives.
  std::int64_t room = std::min<std::int64_t>(u, 4 * inputSize + kPlausibleSlack);
  result.resize(static_cast<std::size_t>(room));
  while (produced < u) {
    if (z.avail_in == 0) {
      if (consumed == inputSize) RaiseZlibError("the compressed data is cut short");
      const std::int64_t n = std::min(kZlibChunkSize, inputSize - consumed);
      z.next_in = const_cast<Bytef*>(input + consumed);
      z.avail_in = static_cast<uInt>(n);
      consumed += n;
    }
    if (produced == room) {
      room = std::min<std::int64_t>(u, 2 * room);
      result.resize(static_cast<std::size_t>(room));
    }
    const uInt offered = static_cast<uInt>(std::min<std::int64_t>(room - produced, INT_MAX));
    z.next_out = reinterpret_cast<Bytef*>(result.data()) + produced;
    z.avail_out = offered;
    const bool ended = InflateStep(z);
    produced += offered - z.avail_out;
    if (ended) break;
  }
  if (produced < u) {
    RaiseZlibError(FormatText("the data inflates to %lld bytes, not %d",
                              static_cast<long long>(produced), static_cast<int>(u)));
  }
  return result;
}

}  // namespace ssaver
