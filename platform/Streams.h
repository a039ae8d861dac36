// Seekable byte streams: the abstract TStream, a growable TMemoryStream and a
// TFileStream over the operating system's file handle.
//
// Read answers the count it delivered and never fails for a short read;
// ReadBuffer and CopyFrom are the exact forms and raise EReadError
// ("Stream read error") when the source holds fewer bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace ssaver {

enum class SeekOrigin { Begin, Current, End };

// The position after a seek in a stream whose bytes are all at hand: offset
// from the start, the position or the size; a target before the start is
// refused and the position kept, as the file system does for a file.
std::int64_t SeekWithin(std::int64_t position, std::int64_t size, std::int64_t offset,
                        SeekOrigin origin);

class TStream {
 public:
  virtual ~TStream() = default;
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Reads up to count bytes at the position; answers how many were read.
  virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
  // Writes count bytes at the position; answers how many were written.
  virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
  // Moves the position; answers the new position. A target before the start
  // is refused and the position kept.
  virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
  virtual std::int64_t Size();
  virtual void SetSize(std::int64_t size) = 0;

  std::int64_t Position() { return Seek(0, SeekOrigin::Current); }
  void SetPosition(std::int64_t position) { Seek(position, SeekOrigin::Begin); }

  std::int64_t Read(std::span<std::byte> buffer) {
    return Read(buffer.data(), static_cast<std::int64_t>(buffer.size()));
  }

  // Exactly count bytes or EReadError / EWriteError.
  void ReadBuffer(void* buffer, std::int64_t count);
  void WriteBuffer(const void* buffer, std::int64_t count);
  void WriteBuffer(std::span<const std::byte> bytes) {
    WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  }

  // Copies count bytes from source's position to this stream's position and
  // answers count. count == 0 copies the whole source from its beginning.
  // Raises EReadError when the source holds fewer than count bytes, or for a
  // negative count.
  virtual std::int64_t CopyFrom(TStream& source, std::int64_t count);

  // Why the last Read or Write came up short, when the system said so
  // ("No space left on device"); empty otherwise. Rides along with the
  // EReadError or EWriteError of ReadBuffer, WriteBuffer and CopyFrom.
  virtual std::string FailureReason() const { return {}; }
};

// A stream over one contiguous block of memory that grows on demand.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  ~TMemoryStream() override;
  TMemoryStream(TMemoryStream&& other) noexcept { Swap(other); }
  TMemoryStream& operator=(TMemoryStream&& other) noexcept;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::int64_t Size() override { return size_; }
  // Grows (new bytes are zero) or shrinks; 0 empties the stream. The
  // position is kept, also when it is now past the end.
  void SetSize(std::int64_t size) override;
  // Straight into this stream's memory when copying from any source.
  std::int64_t CopyFrom(TStream& source, std::int64_t count) override;

  // Empties the stream and releases its memory.
  void Clear();
  // Makes room for at least capacity bytes without changing size or content.
  void Reserve(std::int64_t capacity);
  // Exchanges content, size, capacity and position with another stream.
  void Swap(TMemoryStream& other) noexcept;

  std::byte* Memory() noexcept { return data_; }
  const std::byte* Memory() const noexcept { return data_; }
  std::span<std::byte> Bytes() noexcept { return {data_, static_cast<std::size_t>(size_)}; }
  std::span<const std::byte> Bytes() const noexcept {
    return {data_, static_cast<std::size_t>(size_)};
  }

 private:
  // Makes size at least newSize; bytes between the old and new size are undefined.
  void Grow(std::int64_t newSize);

  std::byte* data_ = nullptr;
  std::int64_t size_ = 0;
  std::int64_t capacity_ = 0;
  std::int64_t position_ = 0;
};

// A POSIX descriptor or a Windows HANDLE, held as an integer so that this
// header needs no system header.
using TNativeFile = std::intptr_t;
inline constexpr TNativeFile kNoNativeFile = -1;

enum class FileOpen {
  Read,       // an existing file, read only
  ReadWrite,  // an existing file, read and write
  Create,     // created anew or truncated, read and write
};

// Readers that deny writers may share a file with each other; an exclusive
// user shares it with nobody. An open that meets a conflicting user fails at
// once, as for any file that cannot be opened. On POSIX this is advisory
// (flock: shared and exclusive locks); on Windows it is the share mode.
enum class FileShare { DenyNone, DenyWrite, Exclusive };

class TFileStream : public TStream {
 public:
  // Raises EFOpenError ("Cannot open file %s") or, for Create, EFCreateError
  // ("Cannot create file %s").
  TFileStream(const std::string& path, FileOpen mode, FileShare share);
  // Adopts an open handle, which the stream closes.
  TFileStream(TNativeFile handle, std::string path) noexcept
      : path_(std::move(path)), handle_(handle) {}
  ~TFileStream() override;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  // 0 for what has no size (a pipe, a terminal, a device). Raises EReadError
  // with the system's reason when the size cannot be learnt.
  std::int64_t Size() override;
  void SetSize(std::int64_t size) override;

  std::string FailureReason() const override;

  const std::string& FileName() const noexcept { return path_; }
  TNativeFile Handle() const noexcept { return handle_; }

 private:
  std::string path_;
  TNativeFile handle_ = kNoNativeFile;
  std::string failure_;
};

}  // namespace ssaver
