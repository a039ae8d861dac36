/*
 * Opens a show file, settles its settings and loads its catalogue on construction, then serves
 * entries by index. The built-in password is in force from the start; TryPassword replaces it only
 * after a test against stored bytes, and later ReadEntry calls use the replacement.
 */
#include "web/WebShow.h"

#include <utility>

#include "app/CaptionText.h"
#include "archive/ArchivePassword.h"
#include "archive/EntryEncryption.h"
#include "picture/DateTaken.h"
#include "platform/SecureWipe.h"

namespace ssaver {

namespace {

// Zeroes before clearing, since clear() alone resets the length and can leave the characters in
// the buffer.
void Wipe(std::string& secret) noexcept {
  SecureZero(secret.data(), secret.size());
  secret.clear();
}

}  // namespace

std::string BuiltInArchivePassword() {
  SecretString chosen = ChooseArchivePassword(nullptr, std::string());
  return chosen.str();
}

TWebShow::TWebShow(std::string path) : password_(BuiltInArchivePassword()) {
  reader_.ExeFileName = std::move(path);
  TShowSettings showsOwn;
  try {
    showsOwn = reader_.ReadSettings();
  } catch (const ESettingsError&) {
    throw;
  } catch (const Exception&) {
    // A file the catalogue cannot be read from either: its load reports it.
  }
  // A page is a show standing alone: pictures at their own size by default.
  settings_ = ResolveShow(false, showsOwn, {});
  reader_.LoadCatalogue();
}

TWebShow::~TWebShow() {
  Wipe(password_);
}

std::vector<std::uint8_t> TWebShow::ReadEntry(std::int32_t index) {
  TMemoryStream bytes;
  reader_.ExtractFile(Name(index), bytes, password_);
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.Memory());
  // Copied out because bytes is local and is destroyed on return.
  std::vector<std::uint8_t> out(data, data + bytes.Size());
  return out;
}

bool TWebShow::Opens(const std::string& password) {
  for (std::int32_t i = 0; i < Count(); ++i) {
    const TFileEntry& entry = reader_.FileList()[i];
    if (!entry.IsEncrypted()) continue;
    TMemoryStream stored;
    reader_.CopyStoredBytes(entry, stored);
    return PasswordOpensEntry(password, {stored.Memory(), static_cast<std::size_t>(stored.Size())});
  }
  // With no encrypted entry there is nothing to test, so NeedsPassword gives false and TryPassword
  // accepts whatever is not empty.
  return true;
}

bool TWebShow::NeedsPassword() {
  return !Opens(password_);
}

bool TWebShow::TryPassword(const std::string& password) {
  if (password.empty() || !Opens(password)) return false;
  // Must come before the assignment, which may free the old buffer or overwrite only part of it.
  Wipe(password_);
  password_ = password;
  return true;
}

std::string WebCaptionText(TCaption caption, const std::string& name, const std::string& takenAt) {
  return CaptionText(caption, name, DayOfDateTaken(takenAt));
}

}  // namespace ssaver
