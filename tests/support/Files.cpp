#include "tests/support/Files.h"

#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace ssaver::testing {

namespace fs = std::filesystem;

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteWholeFile(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

ScratchFolder::ScratchFolder() {
  // A name nobody has yet, taken by the creation itself (create_directory
  // answers false for one that exists) on every platform.
  std::random_device random;
  for (;;) {
    path_ = fs::temp_directory_path() /
            ("ssaver-test-" + std::to_string(random()) + std::to_string(random()));
    if (fs::create_directory(path_)) break;
  }
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string ScratchFolder::Write(std::string_view name, std::string_view bytes) const {
  const fs::path file = path_ / name;
  WriteWholeFile(file, bytes);
  return file.string();
}

}  // namespace ssaver::testing
