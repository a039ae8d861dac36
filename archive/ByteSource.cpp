#include "archive/ByteSource.h"

#include <cstring>

#include "platform/Exception.h"

namespace ssaver {

namespace {

bool Inside(std::int64_t offset, std::size_t count, std::int64_t size) {
  return offset >= 0 && offset <= size && static_cast<std::int64_t>(count) <= size - offset;
}

}  // namespace

void TMemoryByteSource::ReadAt(std::int64_t offset, std::span<std::byte> out) {
  if (!Inside(offset, out.size(), Size())) throw EReadError();
  if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
}

void TStreamByteSource::ReadAt(std::int64_t offset, std::span<std::byte> out) {
  // A short read past the end raises in ReadBuffer; a seek before the start
  // would be refused and read the wrong bytes.
  if (offset < 0) throw EReadError();
  stream_.SetPosition(offset);
  stream_.ReadBuffer(out.data(), static_cast<std::int64_t>(out.size()));
}

}  // namespace ssaver
