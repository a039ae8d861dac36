// The program's command line and standard streams as bytes: UTF-8 arguments,
// and standard input and output as untranslated streams on every platform.
// Reads fill the buffer unless the input ends; a failed read or write carries
// the system's reason.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Streams.h"

namespace ssaver {

// The arguments after the program's own path, in UTF-8. On Windows they are
// taken from the wide command line, so no character is lost to a code page.
std::vector<std::string> CommandLineArguments(int argc, const char* const* argv);

TStream& StandardInput();
TStream& StandardOutput();

// True when standard input is a regular file (redirected from a file on
// disk), which may be read more than once; false for a pipe, a terminal or a
// device.
bool StandardInputIsRegularFile();

// True when standard error is shown on a terminal (a console on Windows).
bool StandardErrorIsTerminal();
// The width in columns of the terminal standard error is shown on; 80 when
// it is none or does not say.
std::size_t StandardErrorColumns();

}  // namespace ssaver
