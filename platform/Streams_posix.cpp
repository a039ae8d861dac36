// TFileStream over a POSIX descriptor; sharing through advisory flock locks.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/Exception.h"
#include "platform/Streams.h"
#include "platform/SystemCallPieces.h"

namespace ssaver {

// ---- TFileStream -----------------------------------------------------------

TFileStream::TFileStream(const std::string& path, FileOpen mode, FileShare share) : path_(path) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case FileOpen::Read:
      flags |= O_RDONLY;
      break;
    case FileOpen::ReadWrite:
      flags |= O_RDWR;
      break;
    case FileOpen::Create:
      // O_TRUNC is left out because an existing file must keep its content until the lock has been
      // obtained.
      flags |= O_RDWR | O_CREAT;
      break;
  }
  const bool creating = mode == FileOpen::Create;
  // A signal can interrupt the open before it completes; that is no failure of the file, so the
  // call is repeated.
  do {
    handle_ = ::open(path.c_str(), flags, 0666);
  } while (handle_ < 0 && errno == EINTR);
  // The destructor does not run when a constructor throws, so the descriptor has to be closed
  // here. Callers build the reason before the call, while errno still belongs to the step that
  // failed and close cannot have changed it.
  const auto fail = [&](std::string reason) {
    if (handle_ >= 0) ::close(handle_);
    handle_ = -1;
    if (creating) throw EFCreateError(path, std::move(reason));
    throw EFOpenError(path, std::move(reason));
  };
  if (handle_ < 0) fail(LastSystemErrorText());
  struct stat info {};
  if (::fstat(handle_, &info) != 0) fail(LastSystemErrorText());
  // Opening a directory read only succeeds on POSIX, so it has to be caught after the open.
  if (S_ISDIR(info.st_mode)) fail("is a directory");
  if (share != FileShare::DenyNone) {
    // LOCK_NB makes a conflicting lock fail at once instead of waiting for the other holder.
    const int op = (share == FileShare::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (::flock(handle_, op) != 0) fail("in use by another program");
  }
  // Truncate only once the lock is ours, so a shared reader is never cut short.
  if (creating && ::ftruncate(handle_, 0) != 0) fail(LastSystemErrorText());
}

TFileStream::~TFileStream() {
  // Closing also gives up the flock lock, unless a duplicate of the descriptor is still open.
  if (handle_ >= 0) ::close(handle_);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  failure_.clear();
  auto* out = static_cast<char*>(buffer);
  // A short read is followed by another, so on a pipe this waits until count bytes have come or
  // the writer closes. A failure after some bytes still answers the number moved, and only
  // failure_ tells it from the end.
  return TransferInPieces(count, [&](std::int64_t done, std::int64_t chunk) -> std::int64_t {
    ssize_t n;
    do n = ::read(handle_, out + done, static_cast<std::size_t>(chunk));
    while (n < 0 && errno == EINTR);
    if (n < 0) failure_ = LastSystemErrorText();
    return n;
  });
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  failure_.clear();
  const auto* in = static_cast<const char*>(buffer);
  return TransferInPieces(count, [&](std::int64_t done, std::int64_t chunk) -> std::int64_t {
    ssize_t n;
    do n = ::write(handle_, in + done, static_cast<std::size_t>(chunk));
    while (n < 0 && errno == EINTR);
    if (n < 0) failure_ = LastSystemErrorText();
    return n;
  });
}

std::int64_t TFileStream::Seek(std::int64_t offset, SeekOrigin origin) {
  // In the order of SeekOrigin.
  constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  const off_t result =
      ::lseek(handle_, static_cast<off_t>(offset), kWhence[static_cast<int>(origin)]);
  if (result < 0) {
    // A position before the start is refused; the position stays.
    return ::lseek(handle_, 0, SEEK_CUR);
  }
  return result;
}

std::int64_t TFileStream::Size() {
  struct stat info {};
  // An answer of 0 would pass for a pipe, which has no size.
  if (::fstat(handle_, &info) != 0) throw EReadError(LastSystemErrorText());
  // Asking fstat leaves the position alone, unlike the seeking default in TStream, and also works
  // where seeking is impossible.
  return info.st_size;
}

void TFileStream::SetSize(std::int64_t size) {
  if (size < 0) size = 0;
  // The position does not move, even when it is now past the end; bytes added by growing read as
  // zeros.
  if (::ftruncate(handle_, static_cast<off_t>(size)) != 0) throw EWriteError(LastSystemErrorText());
}

std::string TFileStream::FailureReason() const {
  // Describes the latest Read or Write only, since each clears it on entry; the other methods
  // report failures by throwing or by their answer.
  return failure_;
}

}  // namespace ssaver
