#include <cerrno>
#include <cstring>

#include "platform/Exception.h"

namespace ssaver {

std::string LastSystemErrorText() {
  const int error = errno;
  // Opening a directory as a file is refused in the same words however it is found.
  if (error == EISDIR) return "is a directory";
  char buffer[256];
  // The GNU strerror_r answers its text, which may not be the buffer.
  return ::strerror_r(error, buffer, sizeof buffer);
}

}  // namespace ssaver
