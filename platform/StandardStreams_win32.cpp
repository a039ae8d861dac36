#include <io.h>
#include <windows.h>
// Needs the declarations of windows.h before it.
#include <shellapi.h>

#include <cstdio>

#include "platform/StandardStreams.h"
#include "platform/WideText_win32.h"

namespace ssaver {

namespace {

// A duplicate of the standard handle, so that closing the stream leaves the
// handle itself open. Reading and writing the handle directly bypasses the C
// runtime's text mode: no "\r\n" for "\n", no end of input at a 0x1A byte.
TFileStream* Adopt(DWORD which, const char* name) {
  HANDLE process = ::GetCurrentProcess();
  HANDLE copy = INVALID_HANDLE_VALUE;
  HANDLE original = ::GetStdHandle(which);
  if (original == nullptr || original == INVALID_HANDLE_VALUE ||
      !::DuplicateHandle(process, original, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    copy = INVALID_HANDLE_VALUE;
  }
  return new TFileStream(reinterpret_cast<TNativeFile>(copy), name);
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

TStream& StandardInput() {
  static TFileStream* const stream = Adopt(STD_INPUT_HANDLE, "standard input");
  return *stream;
}

TStream& StandardOutput() {
  static TFileStream* const stream = Adopt(STD_OUTPUT_HANDLE, "standard output");
  return *stream;
}

bool StandardInputIsRegularFile() {
  return ::GetFileType(::GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_DISK;
}

bool StandardErrorIsTerminal() {
  return _isatty(_fileno(stderr)) != 0;
}

std::size_t StandardErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info)) {
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (columns > 0) return static_cast<std::size_t>(columns);
  }
  return 80;
}

}  // namespace ssaver
