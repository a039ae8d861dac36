// Writes each broken archive of the shared table as a file into a folder,
// so that the reader's verdicts on them can be compared between the native
// and the WebAssembly builds.
#include <cstdio>
#include <string>

#include "platform/Streams.h"
#include "tests/support/BrokenArchives.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ssaver-write-broken-archives FOLDER\n");
    return 2;
  }
  int number = 0;
  for (const ssaver::testing::BrokenArchive& c : ssaver::testing::BrokenArchives()) {
    const std::string bytes = c.file();
    char name[32];
    std::snprintf(name, sizeof name, "/%03d", number++);
    ssaver::TFileStream file(std::string(argv[1]) + name, ssaver::FileOpen::Create,
                             ssaver::FileShare::Exclusive);
    file.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  }
  return 0;
}
