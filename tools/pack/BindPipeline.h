// The bind's assembly line: pictures are read, fitted, compressed and
// encrypted on several threads at once, and written to the archive strictly
// in catalogue order, so the result is the same whatever the number of
// threads. Only a few pictures beyond the next one to write are in memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "picture/PictureDecoder.h"
#include "tools/pack/BindProgress.h"
#include "tools/pack/PictureFitting.h"

namespace ssaver::tools {

struct BindPicture {
  std::string path;                          // for reading (unless bytes is set) and for messages
  std::string name;                          // the entry name
  std::shared_ptr<const std::string> bytes;  // read already (standard input, pipes)
  TPictureKind kind = TPictureKind::Jpeg;
  // Found in a folder: skipped when its decoder refuses it, where a picture
  // named directly stops the work.
  bool inFolder = false;
  std::int64_t pixels = 0;  // as its facts give them
};

// A number for each picture kind, indexed by TPictureKind.
using KindCounts = std::array<std::size_t, kPictureKindCount>;

struct BindSettings {
  PictureProcessing processing;
  TEntryCompression compression = TEntryCompression::None;
  bool encrypt = false;
  const std::string* password = nullptr;  // held by the caller, wiped by it
  unsigned jobs = 1;
};

struct BindTotals {
  std::size_t pictures = 0;
  KindCounts taken{};       // of pictures, by kind
  KindCounts unreadable{};  // pictures found in folders that their decoder refused, skipped
  std::size_t scaled = 0;
  std::size_t turned = 0;
  std::int64_t bytesIn = 0;
  std::int64_t bytesOut = 0;  // stored bytes of the entries
};

// Adds the pictures to writer in their order. The first failure (a file that
// cannot be read, a picture named directly that cannot be decoded, an entry
// the format cannot hold) stops the work and is raised ("Cannot read picture
// PATH: REASON" for a picture); what was written is then incomplete.
BindTotals AddPictures(TArchiveWriter& writer, const std::vector<BindPicture>& pictures,
                       const BindSettings& settings, BindProgress& progress);

// Threads to use by default: one per core.
unsigned DefaultJobs();

// Memory one job may take to decode and encode a picture of that many
// pixels again (measured: a 121-megapixel picture turned upright takes
// 1.4 GB).
inline constexpr std::int64_t kJobBytesPerPixel = 12;

// How many of the requested jobs fit in available memory when each may
// prepare a picture of largestPixels pixels by decoding it (decodes false:
// pictures are stored as they are, which takes no more than their bytes);
// never fewer than one.
unsigned JobsWithinMemory(unsigned requested, std::int64_t largestPixels, bool decodes,
                          std::optional<std::uint64_t> available);

}  // namespace ssaver::tools
