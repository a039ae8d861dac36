/*
 * Picks the password for encrypted entries from the environment, a private file or the built-in
 * default, in that order. ArchivePassword gathers the process's real inputs and keeps the outcome
 * for later calls, while the other two functions work from their parameters and the file these
 * name.
 */
#include "archive/ArchivePassword.h"

#include <cstdlib>
#include <optional>

#include "archive/ArchivePasswordDefault.h"
#include "platform/Format.h"
#include "platform/PasswordFile.h"
#include "platform/PrivateFile.h"

namespace ssaver {

std::string ArchivePasswordFilePath(const char* configHome, const std::string& home) {
  if (configHome != nullptr && configHome[0] == '/')
    return std::string(configHome) + "/ssaver/password";
  if (home.empty()) return {};
  return home + "/.config/ssaver/password";
}

SecretString ChooseArchivePassword(const char* environmentValue, const std::string& filePath) {
  if (environmentValue != nullptr && *environmentValue != '\0')
    return SecretString(environmentValue);
  if (!filePath.empty()) {
    TPrivateFile file = ReadPrivateFile(filePath, kMaxPasswordFileSize);
    if (file.status == TPrivateFile::Status::Refused) {
      throw EArchivePasswordFile(
          FormatText("Cannot use the password file %s: %s", filePath.c_str(), file.reason.c_str()));
    }
    // A status other than Refused or Read falls through to the default, as an empty path does.
    if (file.status == TPrivateFile::Status::Read) {
      std::string& bytes = file.content.Edit();
      DropLineEnd(bytes);
      // Tested after the line end is dropped, so a file holding just "\n" is refused too.
      if (bytes.empty()) {
        throw EArchivePasswordFile(
            FormatText("Cannot use the password file %s: it holds no password", filePath.c_str()));
      }
      return std::move(file.content);
    }
  }
  return SecretString(std::string(kDefaultArchivePasswordBytes, kDefaultArchivePasswordLength));
}

const std::string& ArchivePassword() {
  struct TResolved {
    SecretString password;
    std::optional<std::string> refusal;
  };
  // Runs once. The refusal is stored as text because an exception leaving the initialiser would
  // make the next call resolve everything again.
  static const TResolved resolved = [] {
    TResolved out;
    try {
      out.password = ChooseArchivePassword(
          std::getenv("SSAVER_ARCHIVE_PASSWORD"),
          ArchivePasswordFilePath(std::getenv("XDG_CONFIG_HOME"), HomeDirectory()));
    } catch (const EArchivePasswordFile& error) {
      out.refusal = error.Message();
    }
    return out;
  }();
  if (resolved.refusal) throw EArchivePasswordFile(*resolved.refusal);
  return resolved.password.str();
}

}  // namespace ssaver
