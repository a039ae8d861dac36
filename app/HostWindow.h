// The window a screen-saver host gives us to show the slideshow in, when the
// command line names one. On Windows that is the settings dialog's preview:
// "/p HWND" or "/p:HWND" (the letter in either case, the handle in decimal).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ssaver {

// The host window's native handle, or none for a standalone run.
std::optional<std::uint64_t> HostWindowFromArguments(const std::vector<std::string>& arguments);

// A whole decimal number that fits 64 bits; none for anything else.
std::optional<std::uint64_t> ParseWindowHandle(const std::string& text);

}  // namespace ssaver
