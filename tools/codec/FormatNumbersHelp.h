// The table of string format numbers that the codec's help texts end with.
#pragma once

#include <string>

namespace ssaver::tools {

std::string StringFormatNumbersHelp();

}  // namespace ssaver::tools
