#include <cerrno>
#include <cstring>

#include "platform/Exception.h"

namespace ssaver {

namespace {

// GNU's strerror_r answers its text, which may not be the buffer; the XSI one
// (musl, as in emscripten) fills the buffer and answers a status.
[[maybe_unused]] const char* ErrorText(const char* text, const char*) {
  return text;
}
[[maybe_unused]] const char* ErrorText(int, const char* buffer) {
  return buffer;
}

}  // namespace

std::string LastSystemErrorText() {
  const int error = errno;
  // Opening a directory as a file is refused in the same words however it is found.
  if (error == EISDIR) return "is a directory";
  char buffer[256];
  buffer[0] = '\0';
  return ErrorText(::strerror_r(error, buffer, sizeof buffer), buffer);
}

}  // namespace ssaver
