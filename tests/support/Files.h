// Files for tests: a scratch folder of their own and whole-file reads and
// writes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ssaver::testing {

// Whether a file's name may be given to another file (renamed over) or
// removed while the file is open for reading, as on POSIX. Windows refuses
// both while a reader has the file open, which is how it keeps a running
// show's file from being rebound.
inline constexpr bool kNamesOfOpenFilesAreFree = SSAVER_TEST_OPEN_FILES_NAMES_FREE != 0;

std::string ReadWholeFile(const std::filesystem::path& path);
// Creates or replaces the file.
void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

// A fresh, empty folder of its own under the temporary folder, removed with
// everything in it when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The path of name inside the folder.
  std::string File(std::string_view name) const { return (path_ / name).string(); }
  // Writes name in the folder and gives its path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  std::string Read(std::string_view name) const { return ReadWholeFile(path_ / name); }

 private:
  std::filesystem::path path_;
};

}  // namespace ssaver::testing
