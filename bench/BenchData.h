// The benchmarks' inputs, generated at run time into a temporary folder: a
// photo-like picture (a smooth gradient plus noise, JPEG quality 90), bound
// archives of 10 and 200 MiB padded with other entries, archives whose
// catalogues hold 10, 1000, 30000 and 65535 entries, and a 16 MiB entry to inflate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ssaver::bench {

// Every encrypted entry of the benchmarks uses it.
inline constexpr const char* kBenchPassword = "bench password";

// The four kinds of stored entry.
enum class EntryKind { Plain, Compressed, Encrypted, EncryptedCompressed };
inline constexpr EntryKind kEntryKinds[] = {EntryKind::Plain, EntryKind::Compressed,
                                            EntryKind::Encrypted, EntryKind::EncryptedCompressed};
const char* EntryKindLabel(EntryKind kind);
// The entry's name inside the archives.
std::string EntryName(EntryKind kind, bool large);

inline constexpr int kCatalogueSizes[] = {10, 1000, 65535};
// The large show whose ticks are measured: its catalogue archive is made too.
inline constexpr int kResolvedShowSize = 30000;
inline constexpr std::int32_t kInflateEntrySize = 16 << 20;
std::string CatalogueEntryName(int index);

// What a memory bound needs to know of an entry.
struct EntrySizes {
  std::int64_t stored = 0;
  std::int64_t entry = 0;
  std::int64_t decodedPicture = 0;
};

class BenchData {
 public:
  explicit BenchData(std::string dir) : dir_(std::move(dir)) {}

  const std::string& Dir() const { return dir_; }
  // The picture as a file (the floor reads it from the page cache).
  std::string Picture(bool large) const;
  // 200 MiB: every kind of entry of both pictures; 10 MiB: one entry of the large picture.
  std::string Archive(int mebibytes, EntryKind kind) const;
  std::string CatalogueArchive(int entries) const;
  // A zlib stream (level 9) of kInflateEntrySize bytes of a picture's
  // pixels with little noise; it is about half their size.
  std::string InflateInput() const { return dir_ + "/inflate.z"; }

  // Writes every file; run it in a process of its own, its memory is large.
  void Generate() const;
  // Sizes noted by Generate.
  EntrySizes Sizes(EntryKind kind, bool large) const;

 private:
  std::string dir_;
};

// Photo-like RGB pixels, deterministic: smooth fields plus noise of
// noiseBits bits per channel.
std::vector<std::uint8_t> MakePhotoPixels(int width, int height, std::uint32_t seed,
                                          int noiseBits = 4);

std::vector<std::byte> ReadWholeFile(const std::string& path);

}  // namespace ssaver::bench
