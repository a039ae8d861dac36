/*
 * Gathers a picture's facts from memory or from a file, choosing the route by the recognised kind.
 * JPEG goes to its own header readers, while the other kinds are opened by a decoder that is
 * discarded once its facts are copied. A decoder's refusal becomes a result with unreadable set,
 * whereas unrecognised bytes give no result.
 */
#include "picture/PictureFactsReading.h"

#include <algorithm>
#include <vector>

#include "picture/PictureDecoder.h"
#include "picture/PictureError.h"
#include "picture/jpeg/JpegFacts.h"
#include "platform/Streams.h"

namespace ssaver {
namespace {

// A picture of another kind, opened by its decoder.
TPictureFacts DecoderFacts(std::span<const std::uint8_t> data, TPictureKind kind) {
  try {
    // The facts are copied into the return value before the temporary decoder that owns them is
    // destroyed.
    return OpenPicture(data)->Facts();
  } catch (const EPicture& e) {
    TPictureFacts facts;
    facts.kind = kind;
    facts.unreadable = e.Message();
    return facts;
  }
}

}  // namespace

std::optional<TPictureFacts> ReadPictureFacts(std::span<const std::byte> bytes) {
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           bytes.size());
  const std::optional<TPictureKind> kind = RecognisePicture(data);
  if (!kind) return std::nullopt;
  if (*kind != TPictureKind::Jpeg) return DecoderFacts(data, *kind);
  return jpeg_detail::JpegHeaderFacts(data);
}

std::optional<TPictureFacts> ReadPictureFileFacts(const std::string& path) {
  TFileStream file(path, FileOpen::Read, FileShare::DenyNone);
  std::vector<std::uint8_t> start(std::size_t{1} << 16);
  const std::int64_t got = file.Read(start.data(), static_cast<std::int64_t>(start.size()));
  // A negative count is treated as zero bytes read, which then match no kind.
  start.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
  const std::optional<TPictureKind> kind = RecognisePicture(start);
  if (!kind) return std::nullopt;
  if (*kind != TPictureKind::Jpeg) {
    // The decoders read from memory: the whole file, as the binder then reads it.
    const std::int64_t size = file.Size();
    // Tested before the vector is sized, so an oversized file is reported without memory being
    // taken for it.
    if (size > kMaxPictureFileSize) {
      TPictureFacts facts;
      facts.kind = *kind;
      facts.unreadable = "the file is larger than 2 GiB";
      return facts;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // The first read moved the position, and the decoder needs the file from its first byte.
    file.SetPosition(0);
    file.ReadBuffer(bytes.data(), size);
    return DecoderFacts(bytes, *kind);
  }
  return jpeg_detail::JpegStreamHeaderFacts(file, start);
}

}  // namespace ssaver
