// Any bytes appended to a small executable: load the catalogue, then extract
// every entry with the default password and with a wrong one, by name from
// the file and as resolved bytes from the same bytes in memory: both give
// the same bytes or both fail.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "archive/ArchivePassword.h"
#include "archive/ByteSource.h"
#include "archive/Pelican.h"
#include "platform/Exception.h"
#include "platform/Streams.h"

namespace {

// The process id keeps fuzzers running side by side off each other's file: without TMPDIR, process
// 42 uses /tmp/ssaver-fuzz-archive-42.bin.
const std::string& ScratchPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/ssaver-fuzz-archive-" +
           std::to_string(::getpid()) + ".bin";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char kExecutable[] =
      "\x7f"
      "ELF not really an executable, just its stand-in";
  {
    // The inner scope ends the writer, and its exclusive hold on the file, before the reader is
    // given the path.
    ssaver::TFileStream file(ScratchPath(), ssaver::FileOpen::Create, ssaver::FileShare::Exclusive);
    // The minus 1 drops the literal's terminating zero, here and in the memory image alike.
    file.WriteBuffer(kExecutable, sizeof kExecutable - 1);
    file.WriteBuffer(data, static_cast<std::int64_t>(size));
  }
  ssaver::TExtractFromEXE reader;
  reader.ExeFileName = ScratchPath();
  try {
    reader.LoadCatalogue();
  } catch (const ssaver::Exception&) {
    // A refused catalogue must leave no entries behind.
    if (reader.FileList().Count() != 0) __builtin_trap();
    return 0;
  }
  // Rebuilds the file's exact bytes, prefix included, because entries listed from the file are
  // read out of this copy.
  std::vector<std::byte> image(sizeof kExecutable - 1);
  std::memcpy(image.data(), kExecutable, image.size());
  image.insert(image.end(), reinterpret_cast<const std::byte*>(data),
               reinterpret_cast<const std::byte*>(data) + size);
  ssaver::TMemoryByteSource memory(image);
  ssaver::TArchiveBody body = ssaver::TArchiveBody::Bound(memory);
  const std::vector<std::int32_t> first = reader.FileList().FirstEntriesByName();
  if (first.size() != static_cast<std::size_t>(reader.FileList().Count())) __builtin_trap();
  const std::string passwords[] = {ssaver::ArchivePassword(), "wrong password"};
  for (std::int32_t i = 0; i < reader.FileList().Count(); ++i) {
    const std::int32_t found = first[static_cast<std::size_t>(i)];
    // Extraction by name is compared with the first entry of that name, which cannot lie after
    // entry i: names A, B, A give 0, 1, 0.
    if (found < 0 || found > i) __builtin_trap();
    for (const std::string& password : passwords) {
      const auto given = [&]() -> const std::string& { return password; };
      ssaver::TMemoryStream out;
      bool extracted = false;
      try {
        reader.ExtractFile(reader.FileList()[i].Name, out, password);
        // A successful extraction must leave the stream rewound to its start.
        if (out.Position() != 0) __builtin_trap();
        extracted = true;
      } catch (const ssaver::Exception&) {
      }
      try {
        const std::vector<std::byte> bytes = body.ReadEntry(reader.FileList()[found], given);
        // Reading succeeded here, so the extraction by name must have succeeded too, with equal
        // bytes. The empty case skips memcmp, since an empty vector's data may be null. A trap
        // ends the process and throws nothing, so the handler below cannot swallow it.
        if (!extracted || bytes.size() != out.Bytes().size() ||
            (!bytes.empty() && std::memcmp(bytes.data(), out.Memory(), bytes.size()) != 0)) {
          __builtin_trap();
        }
      } catch (const ssaver::Exception&) {
        // A refusal is accepted only if the file path refused this entry and password as well.
        if (extracted) __builtin_trap();
      }
    }
  }
  return 0;
}
