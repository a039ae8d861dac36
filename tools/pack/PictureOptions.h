// The options that choose pictures and say what to do with them, shared by
// bind and add, and what the two commands do alike with them.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/SecureWipe.h"
#include "tools/common/CommandLine.h"
#include "tools/pack/BindPipeline.h"
#include "tools/pack/PictureChoice.h"

namespace ssaver::tools {

// The picture options and more of a command's own.
std::vector<CommandOption> WithPictureOptions(std::initializer_list<CommandOption> more);

// The pictures named (files, folders, "-") and those of --from-list.
PictureRequest PictureRequestOf(const CommandArguments& arguments, std::vector<std::string> named);

// Settings without the password, which ChooseEncryptionPassword adds.
BindSettings BindSettingsOf(const CommandArguments& arguments);

// The password new entries are encrypted with: --password-file's, else the
// archive password setting, asked only when encrypting so that a broken
// setting never stops a plain bind. A password for pictures then stored in
// the clear is a mistake; an empty one never encrypts. fromFile holds a
// password read from a file for as long as settings points at it.
void ChooseEncryptionPassword(const CommandArguments& arguments, const std::string& command,
                              SecretString& fromFile, BindSettings& settings);

// One line of what was done, on a terminal or when asked for (--verbose).
void Summarise(const CommandArguments& arguments, const BindTotals& totals,
               const ChosenPictures& chosen);

}  // namespace ssaver::tools
