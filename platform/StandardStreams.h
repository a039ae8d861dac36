// The process's command line and standard streams as bytes: UTF-8 arguments
// and binary (untranslated) input and output on every platform.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ssaver {

// The arguments after the program's own path, in UTF-8. On Windows they are
// taken from the wide command line, so no character is lost to a code page.
std::vector<std::string> CommandLineArguments(int argc, const char* const* argv);

// Reads up to size bytes of standard input; 0 at its end. Raises EReadError.
std::size_t ReadStandardInput(void* buffer, std::size_t size);
// Writes all bytes to standard output. Raises EWriteError.
void WriteStandardOutput(const void* data, std::size_t size);
// True when standard error is shown on a terminal (a console on Windows).
bool StandardErrorIsTerminal();

}  // namespace ssaver
