// A show as the browser's page plays it: the file the page was given (a
// path in the WebAssembly module's file system, read in slices where it
// lies), its settings decided as a show standing alone decides them, its
// catalogue, and each entry's bytes, decrypted and inflated. Everything
// here is the native reader's: this class only keeps the page's state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/Pelican.h"
#include "archive/ShowSettings.h"

namespace ssaver {

class TWebShow {
 public:
  // Reads the show's own settings and its catalogue, as the show does at
  // start: a damaged settings record raises ESettingsError, a file the
  // catalogue cannot be read from raises the reader's exception.
  explicit TWebShow(std::string path);
  ~TWebShow();
  TWebShow(const TWebShow&) = delete;
  TWebShow& operator=(const TWebShow&) = delete;

  const TResolvedSettings& Settings() const noexcept { return settings_; }
  std::int32_t Count() const noexcept { return reader_.FileList().Count(); }
  const std::string& Name(std::int32_t index) const { return reader_.FileList()[index].Name; }

  // The entry's bytes, decrypted with the password in force and inflated as
  // the entry is marked. Raises what the reader raises for it; a wrong
  // password raises EPLIncorrectPassword.
  std::vector<std::uint8_t> ReadEntry(std::int32_t index);

  // Whether the show needs a password other than the built-in one: the
  // first encrypted entry's marker does not open with it.
  bool NeedsPassword();
  // Makes password the one in force when it opens the first encrypted
  // entry; false (the one in force kept) when it does not.
  bool TryPassword(const std::string& password);

 private:
  bool Opens(const std::string& password);

  TExtractFromEXE reader_;
  TResolvedSettings settings_;
  std::string password_;  // wiped when replaced and at the end
};

// The built-in password: the one baked in at build time (a page has no
// environment and no password file).
std::string BuiltInArchivePassword();

// The caption of a picture: its entry name without the extension, the day it
// was taken (takenAt as EXIF writes it, "YYYY:MM:DD hh:mm:ss", shown as
// YYYY-MM-DD; nothing for anything else), or both.
std::string WebCaptionText(TCaption caption, const std::string& name, const std::string& takenAt);

}  // namespace ssaver
