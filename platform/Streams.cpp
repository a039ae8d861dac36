/*
 * Builds exact-count reads, writes and copies on the virtual Read, Write and Seek, and implements
 * the stream kept in one heap block. The exact forms turn a short transfer into an exception that
 * carries the stream's own reason. In the memory stream size_ never exceeds capacity_, but
 * position_ may lie past size_. Its writes and copies therefore raise the size first, then zero
 * any gap and fill in the new bytes.
 */
#include "platform/Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/Exception.h"

namespace ssaver {

// ---- TStream ---------------------------------------------------------------

std::int64_t TStream::Size() {
  // The size is found by seeking to the end, so the position is saved here and restored before
  // answering.
  const std::int64_t position = Seek(0, SeekOrigin::Current);
  const std::int64_t size = Seek(0, SeekOrigin::End);
  Seek(position, SeekOrigin::Begin);
  return size;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  if (count < 0) throw EReadError();
  if (count > 0 && Read(buffer, count) != count) throw EReadError(FailureReason());
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count < 0) throw EWriteError();
  if (count > 0 && Write(buffer, count) != count) throw EWriteError(FailureReason());
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  if (count < 0) throw EReadError();
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  constexpr std::int64_t kChunk = 1 << 16;
  // A count of 150000 passes through one buffer as 65536, 65536 and 18928 bytes. If the source
  // runs out midway, the pieces already written stay in this stream.
  std::vector<std::byte> chunk(static_cast<std::size_t>(std::min(count, kChunk)));
  for (std::int64_t left = count; left > 0;) {
    const std::int64_t n = std::min(left, kChunk);
    source.ReadBuffer(chunk.data(), n);
    WriteBuffer(chunk.data(), n);
    left -= n;
  }
  return count;
}

// ---- TMemoryStream ---------------------------------------------------------

TMemoryStream::~TMemoryStream() {
  std::free(data_);
}

TMemoryStream& TMemoryStream::operator=(TMemoryStream&& other) noexcept {
  if (this != &other) {
    // Clearing before the swap leaves other empty instead of holding the old block; on
    // self-assignment it would destroy the content.
    Clear();
    Swap(other);
  }
  return *this;
}

void TMemoryStream::Swap(TMemoryStream& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
  std::swap(position_, other.position_);
}

void TMemoryStream::Clear() {
  std::free(data_);
  data_ = nullptr;
  size_ = capacity_ = position_ = 0;
}

void TMemoryStream::Reserve(std::int64_t capacity) {
  if (capacity <= capacity_) return;
  if (static_cast<std::uint64_t>(capacity) > SIZE_MAX / 2) throw std::bad_alloc();
  // The result stays apart from data_ until checked, because a failed realloc leaves the old block
  // valid and still owned here.
  void* grown = std::realloc(data_, static_cast<std::size_t>(capacity));
  if (grown == nullptr) throw std::bad_alloc();
  data_ = static_cast<std::byte*>(grown);
  capacity_ = capacity;
}

void TMemoryStream::Grow(std::int64_t newSize) {
  if (newSize > capacity_) {
    // Geometric growth keeps a stream written piece by piece linear.
    std::int64_t capacity = std::max<std::int64_t>(capacity_ + capacity_ / 2, 256);
    // With a capacity of 1000, a new size of 1001 reserves 1500 bytes and one of 4000 reserves
    // exactly 4000.
    Reserve(std::max(capacity, newSize));
  }
  if (newSize > size_) size_ = newSize;
}

void TMemoryStream::SetSize(std::int64_t size) {
  if (size < 0) size = 0;
  if (size == 0) {
    size_ = 0;
    return;
  }
  const std::int64_t old = size_;
  if (size > capacity_) Reserve(size);
  // Shrinking leaves old bytes in the block: going from 100 to 40 and then to 60 must zero bytes
  // 40 to 59.
  if (size > old) std::memset(data_ + old, 0, static_cast<std::size_t>(size - old));
  size_ = size;
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
  if (count <= 0 || position_ >= size_) return 0;
  const std::int64_t n = std::min(count, size_ - position_);
  std::memcpy(buffer, data_ + position_, static_cast<std::size_t>(n));
  position_ += n;
  return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  const std::int64_t end = position_ + count;
  // Taken before Grow raises size_, as it marks where a gap starts: with size 10, writing 4 bytes
  // at position 15 zeroes bytes 10 to 14 and ends at size 19.
  const std::int64_t old = size_;
  Grow(end);
  // A write past the end leaves a gap; it reads as zeros.
  if (position_ > old) std::memset(data_ + old, 0, static_cast<std::size_t>(position_ - old));
  std::memmove(data_ + position_, buffer, static_cast<std::size_t>(count));
  position_ = end;
  return count;
}

std::int64_t SeekWithin(std::int64_t position, std::int64_t size, std::int64_t offset,
                        SeekOrigin origin) {
  std::int64_t base = 0;
  switch (origin) {
    case SeekOrigin::Begin:
      base = 0;
      break;
    case SeekOrigin::Current:
      base = position;
      break;
    case SeekOrigin::End:
      base = size;
      break;
  }
  const std::int64_t target = base + offset;
  // Only the start is a limit: with size 10, End plus 5 gives 15, while Current minus 8 from
  // position 5 stays at 5.
  return target >= 0 ? target : position;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
  position_ = SeekWithin(position_, size_, offset, origin);
  return position_;
}

std::int64_t TMemoryStream::CopyFrom(TStream& source, std::int64_t count) {
  if (count < 0) throw EReadError();
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  if (count == 0) return 0;
  // Never grow for bytes the source cannot have: a hostile size field must not
  // make us allocate more than the source holds.
  const std::int64_t available = source.Size() - source.Position();
  if (count > available) throw EReadError();
  const std::int64_t start = position_;
  const std::int64_t old = size_;
  Grow(start + count);
  if (start > old) std::memset(data_ + old, 0, static_cast<std::size_t>(start - old));
  std::int64_t done = 0;
  while (done < count) {
    const std::int64_t n = source.Read(data_ + start + done, count - done);
    if (n <= 0) break;
    done += n;
  }
  if (done != count) {
    // Grow has already counted bytes that never arrived, so the size is taken back. If 30 of 50
    // bytes arrive at the end of a 100-byte stream, size and position become 130; older content
    // beyond that point is kept.
    size_ = std::max(old, start + done);
    position_ = start + done;
    throw EReadError(source.FailureReason());
  }
  position_ = start + count;
  return count;
}

}  // namespace ssaver
