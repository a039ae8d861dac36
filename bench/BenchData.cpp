/*
 * Builds the benchmark inputs in one folder and answers where they are and how large their entries
 * came out. Generate makes synthetic photos, encodes them as JPEG, wraps them in archives through
 * BoundFile, and finishes with a text file of sizes. The path methods build the same names for
 * writer and readers, so both sides agree without passing state. Sizes reads that text file back,
 * which lets Generate run in a child process while the parent asks for the numbers. Fixed seeds
 * make the pictures and padding repeatable from run to run.
 */
#include "bench/BenchData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "archive/ArchiveWriter.h"
#include "picture/jpeg/JpegEncoder.h"
#include "platform/Format.h"
#include "platform/Streams.h"

namespace ssaver::bench {

namespace {

constexpr int kLargeWidth = 6000, kLargeHeight = 4000;  // 24 megapixels
constexpr int kSmallWidth = 3000, kSmallHeight = 2000;
constexpr int kJpegQuality = 90;
constexpr std::int64_t kMiB = 1 << 20;
// Also the length of the noise buffer that Generate hands to PadTo, so one piece can never exceed
// the buffer.
constexpr std::int64_t kPaddingPiece = 16 * kMiB;
// Stands for the executable in front of the archive.
constexpr std::size_t kExecutableSize = 256 * 1024;

// The state must not start at zero: shifts and xors of zero stay zero, and every draw would be 0.
struct XorShift {
  std::uint32_t state;
  std::uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

// Fills whole 4-byte words only; when size is not a multiple of 4, the last one to three bytes
// stay zero.
std::vector<std::byte> RandomBytes(std::size_t size, std::uint32_t seed) {
  std::vector<std::byte> bytes(size);
  XorShift rng{seed};
  for (std::size_t i = 0; i + 4 <= size; i += 4) {
    const std::uint32_t v = rng.Next();
    std::memcpy(bytes.data() + i, &v, 4);
  }
  return bytes;
}

std::span<const std::byte> AsBytes(const std::vector<std::uint8_t>& v) {
  return {reinterpret_cast<const std::byte*>(v.data()), v.size()};
}

void WriteFile(const std::string& path, std::span<const std::byte> bytes) {
  TFileStream file(path, FileOpen::Create, FileShare::Exclusive);
  file.WriteBuffer(bytes);
}

// A file that starts with a stand-in executable; the archive follows.
class BoundFile {
 public:
  explicit BoundFile(const std::string& path)
      : file_(path, FileOpen::Create, FileShare::Exclusive) {
    file_.WriteBuffer(RandomBytes(kExecutableSize, 7));
    writer_ = std::make_unique<TArchiveWriter>(file_);  // the body starts here
  }

  TArchiveWriter& Writer() { return *writer_; }
  std::int64_t BodySize() { return file_.Size() - static_cast<std::int64_t>(kExecutableSize); }
  // Adds padding entries until the body holds about target bytes.
  void PadTo(std::int64_t target, const std::vector<std::byte>& noise, int& padIndex) {
    // The size is read again for each piece, so whatever the writer adds around an entry counts
    // towards the target. Noise must hold at least kPaddingPiece bytes, as first(piece) reads from
    // its start. padIndex belongs to the caller and runs on across archives, so padding names
    // don't repeat. A body already at the target gets nothing.
    while (BodySize() < target) {
      const auto piece =
          static_cast<std::size_t>(std::min<std::int64_t>(target - BodySize(), kPaddingPiece));
      writer_->AddStoredEntry(FormatText("padding-%03d.bin", padIndex++), 0,
                              std::span(noise).first(piece), static_cast<std::int32_t>(piece));
    }
  }

 private:
  TFileStream file_;
  // Declared after file_, so it is destroyed before the stream it was built on.
  std::unique_ptr<TArchiveWriter> writer_;
};

void AddKind(TArchiveWriter& writer, EntryKind kind, bool large,
             const std::vector<std::uint8_t>& jpeg) {
  const bool compress = kind == EntryKind::Compressed || kind == EntryKind::EncryptedCompressed;
  const bool encrypt = kind == EntryKind::Encrypted || kind == EntryKind::EncryptedCompressed;
  writer.AddEntry(EntryName(kind, large), AsBytes(jpeg), compress, encrypt, kBenchPassword);
}

std::string SizesFile(const std::string& dir) {
  return dir + "/sizes.txt";
}

}  // namespace

const char* EntryKindLabel(EntryKind kind) {
  switch (kind) {
    case EntryKind::Plain:
      return "plain";
    case EntryKind::Compressed:
      return "zlib";
    case EntryKind::Encrypted:
      return "encrypted";
    case EntryKind::EncryptedCompressed:
      return "encrypted+zlib";
  }
  return "?";
}

std::string EntryName(EntryKind kind, bool large) {
  // Indexed by the enum's value, so the order must follow EntryKind. The names must stay free of
  // spaces, because Sizes splits its lines at whitespace.
  static const char* const names[] = {"plain", "zlib", "enc", "enczlib"};
  return FormatText("%s-%s.jpg", names[static_cast<int>(kind)], large ? "24mp" : "6mp");
}

std::string CatalogueEntryName(int index) {
  return FormatText("picture-%05d.jpg", index);
}

std::string BenchData::Picture(bool large) const {
  return dir_ + (large ? "/photo-24mp.jpg" : "/photo-6mp.jpg");
}

// From 200 up the kind is ignored, since one archive holds them all. Below that each kind has its
// own file, such as bound-10-zlib-24mp.jpg.bin.
std::string BenchData::Archive(int mebibytes, EntryKind kind) const {
  if (mebibytes >= 200) return FormatText("%s/bound-%d.bin", dir_.c_str(), mebibytes);
  return FormatText("%s/bound-%d-%s.bin", dir_.c_str(), mebibytes, EntryName(kind, true).c_str());
}

std::string BenchData::CatalogueArchive(int entries) const {
  return FormatText("%s/catalogue-%d.bin", dir_.c_str(), entries);
}

// Each value is a row term plus a column term, so sines and cosines are computed per row and per
// column, not per pixel. Noise is centred on zero: 4 bits give a mask of 15 and a range of -7.5 to
// 7.5. Above 8 bits the channels would share noise bits.
std::vector<std::uint8_t> MakePhotoPixels(int width, int height, std::uint32_t seed,
                                          int noiseBits) {
  const std::uint32_t noiseMask = (1u << noiseBits) - 1;
  const float noiseMid = static_cast<float>(noiseMask) / 2;
  // Separable smooth fields per channel, plus sensor-like noise.
  std::vector<float> rows(static_cast<std::size_t>(height) * 3);
  std::vector<float> columns(static_cast<std::size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int c = 0; c < 3; ++c) {
      rows[3 * y + c] = 60.0f * std::sin(y / (310.0f + 90.0f * c) + c) + 0.02f * y;
    }
  }
  for (int x = 0; x < width; ++x) {
    for (int c = 0; c < 3; ++c) {
      columns[3 * x + c] = 50.0f * std::cos(x / (420.0f - 70.0f * c) + 2 * c) + 0.01f * x;
    }
  }
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
  // Setting the low bit keeps the state from being zero; seeds 24 and 25 therefore give the same
  // noise.
  XorShift rng{seed | 1};
  std::size_t i = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t noise = rng.Next();
      for (int c = 0; c < 3; ++c) {
        const float v = 110.0f + rows[3 * y + c] + columns[3 * x + c] +
                        static_cast<float>((noise >> (8 * c)) & noiseMask) - noiseMid;
        // Clamping comes before rounding, so the result fits in 8 bits instead of wrapping.
        pixels[i++] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
      }
    }
  }
  return pixels;
}

std::vector<std::byte> ReadWholeFile(const std::string& path) {
  TFileStream file(path, FileOpen::Read, FileShare::DenyNone);
  std::vector<std::byte> bytes(static_cast<std::size_t>(file.Size()));
  file.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return bytes;
}

void BenchData::Generate() const {
  std::ostringstream sizes;
  std::vector<std::uint8_t> jpegs[2];
  for (const bool large : {false, true}) {
    const int w = large ? kLargeWidth : kSmallWidth, h = large ? kLargeHeight : kSmallHeight;
    std::vector<std::uint8_t> pixels = MakePhotoPixels(w, h, large ? 24 : 6);
    const std::string jpeg =
        EncodeJpeg(TRgbView{pixels.data(), w, h, static_cast<std::size_t>(w) * 3}, kJpegQuality);
    jpegs[large].assign(jpeg.begin(), jpeg.end());
    WriteFile(Picture(large), AsBytes(jpegs[large]));
  }
  const std::vector<std::byte> noise = RandomBytes(kPaddingPiece, 99);
  int padIndex = 0;

  // 200 MiB: padding, every entry, padding.
  {
    BoundFile bound(Archive(200, EntryKind::Plain));
    bound.PadTo(100 * kMiB, noise, padIndex);
    for (const bool large : {false, true}) {
      for (const EntryKind kind : kEntryKinds) {
        // Nothing but AddKind may write between the two size readings, or its bytes would be
        // counted as this entry's.
        const std::int64_t before = bound.BodySize();
        AddKind(bound.Writer(), kind, large, jpegs[large]);
        const int w = large ? kLargeWidth : kSmallWidth, h = large ? kLargeHeight : kSmallHeight;
        // The columns are in the order Sizes reads them: name, stored, entry, decodedPicture. The
        // last is the RGB size, 6000 * 4000 * 3 = 72000000 for the large picture.
        sizes << EntryName(kind, large) << ' ' << (bound.BodySize() - before - 9) << ' '
              << jpegs[large].size() << ' ' << std::int64_t{w} * h * 3 << '\n';
      }
    }
    bound.PadTo(200 * kMiB - kMiB, noise, padIndex);
    bound.Writer().Finish();
  }
  // 10 MiB, one per kind: the large picture with padding around it.
  for (const EntryKind kind : kEntryKinds) {
    BoundFile bound(Archive(10, kind));
    bound.PadTo(kMiB / 2, noise, padIndex);
    AddKind(bound.Writer(), kind, true, jpegs[true]);
    bound.PadTo(10 * kMiB - 64 * 1024, noise, padIndex);
    bound.Writer().Finish();
  }
  std::vector<int> catalogueSizes(std::begin(kCatalogueSizes), std::end(kCatalogueSizes));
  catalogueSizes.push_back(kResolvedShowSize);
  for (const int count : catalogueSizes) {
    BoundFile bound(CatalogueArchive(count));
    // One byte per entry keeps the content negligible, so the entry count determines the archive's
    // size.
    const std::byte one[1] = {std::byte{0xFF}};
    for (int i = 0; i < count; ++i) {
      bound.Writer().AddStoredEntry(CatalogueEntryName(i), 0, one, 1);
    }
    bound.Writer().Finish();
  }
  {
    // Rows are rounded up, then the excess is cut: 16777216 / 12288 gives 1365, plus 1 is 1366
    // rows, and resize drops the last 8192 bytes. It thus never pads with zeros.
    std::vector<std::uint8_t> raw =
        MakePhotoPixels(4096, kInflateEntrySize / (4096 * 3) + 1, 16, 1);
    raw.resize(static_cast<std::size_t>(kInflateEntrySize));
    WriteFile(InflateInput(), CompressEntryBytes(AsBytes(raw)));
  }
  // Needs a name because the span only views the string's memory while it is written.
  const std::string text = sizes.str();
  WriteFile(SizesFile(dir_), std::as_bytes(std::span(text)));
}

// Scans the file afresh on each call. A missing file ends in the same exception as a missing name,
// because the first read fails.
EntrySizes BenchData::Sizes(EntryKind kind, bool large) const {
  std::ifstream in(SizesFile(dir_));
  std::string name;
  EntrySizes sizes;
  while (in >> name >> sizes.stored >> sizes.entry >> sizes.decodedPicture) {
    if (name == EntryName(kind, large)) return sizes;
  }
  throw std::runtime_error("no sizes noted for " + EntryName(kind, large));
}

}  // namespace ssaver::bench
