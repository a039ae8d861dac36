// The bind's assembly line: pictures are read, fitted, compressed and
// encrypted on several threads at once, and written to the archive strictly
// in catalogue order, so the result is the same whatever the number of
// threads. Only a few pictures beyond the next one to write are in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "tools/pack/BindProgress.h"
#include "tools/pack/PictureFitting.h"

namespace ssaver::tools {

struct BindPicture {
  std::string path;                          // for reading (unless bytes is set) and for messages
  std::string name;                          // the entry name
  std::shared_ptr<const std::string> bytes;  // read already (standard input, pipes)
};

struct BindSettings {
  PictureProcessing processing;
  TEntryCompression compression = TEntryCompression::None;
  bool encrypt = false;
  const std::string* password = nullptr;  // held by the caller, wiped by it
  unsigned jobs = 1;
};

struct BindTotals {
  std::size_t pictures = 0;
  std::size_t scaled = 0;
  std::size_t turned = 0;
  std::int64_t bytesIn = 0;
  std::int64_t bytesOut = 0;  // stored bytes of the entries
};

// Adds the pictures to writer in their order. The first failure (a file that
// cannot be read, a picture that cannot be decoded, an entry the format cannot
// hold) stops the work and is raised; what was written is then incomplete.
BindTotals AddPictures(TArchiveWriter& writer, const std::vector<BindPicture>& pictures,
                       const BindSettings& settings, BindProgress& progress);

// Threads to use by default: one per core.
unsigned DefaultJobs();

}  // namespace ssaver::tools
