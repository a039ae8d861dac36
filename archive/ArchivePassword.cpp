#include "archive/ArchivePassword.h"

#include <cstdlib>

#include "archive/ArchivePasswordDefault.h"
#include "platform/SecureWipe.h"

namespace ssaver {

std::string ChooseArchivePassword(const char* environmentValue) {
  if (environmentValue != nullptr && *environmentValue != '\0') return environmentValue;
  return std::string(kDefaultArchivePasswordBytes, kDefaultArchivePasswordLength);
}

const std::string& ArchivePassword() {
  static const SecretString password(ChooseArchivePassword(std::getenv("SSAVER_ARCHIVE_PASSWORD")));
  return password.str();
}

}  // namespace ssaver
