#include <fcntl.h>
#include <io.h>
#include <windows.h>
// Needs the declarations of windows.h before it.
#include <shellapi.h>

#include <algorithm>
#include <cstdio>

#include "platform/Exception.h"
#include "platform/StandardStreams.h"
#include "platform/WideText_win32.h"

namespace ssaver {

namespace {

// Text mode would turn "\n" into "\r\n" and stop input at a 0x1A byte.
void UseBinaryMode() {
  static const bool done = [] {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    return true;
  }();
  (void)done;
}

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, const char* const* argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) {
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
  }
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

std::size_t ReadStandardInput(void* buffer, std::size_t size) {
  UseBinaryMode();
  const int n = _read(0, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1 << 30)));
  if (n < 0) throw EReadError();
  return static_cast<std::size_t>(n);
}

void WriteStandardOutput(const void* data, std::size_t size) {
  UseBinaryMode();
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const int n = _write(1, p, static_cast<unsigned>(std::min<std::size_t>(size, 1 << 30)));
    if (n <= 0) throw EWriteError();
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

bool StandardErrorIsTerminal() {
  return _isatty(_fileno(stderr)) != 0;
}

}  // namespace ssaver
