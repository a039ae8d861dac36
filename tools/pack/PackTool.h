// ssaver-pack: binds pictures into a screen saver executable as an archive,
// edits and lists the archive's catalogue and extracts its entries. Each
// command lives in its own *Command.cpp and registers itself there.
#pragma once

namespace ssaver::tools {

inline constexpr const char* kPackToolName = "ssaver-pack";

// The order of the commands and sections in the tool's help.
enum PackHelpOrder : int {
  kBindHelpOrder = 10,
  kAddHelpOrder = 20,
  kRemoveHelpOrder = 30,
  kPictureOptionsHelpOrder = 35,
  kListHelpOrder = 40,
  kExtractHelpOrder = 50,
  kInstallSaverHelpOrder = 60,
};

}  // namespace ssaver::tools
