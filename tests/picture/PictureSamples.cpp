/*
 * Makes the pictures and colour profiles that the picture tests decode. A four-colour PPM is the
 * usual source: ImageMagick turns it into most formats, and the writers here add what needs exact
 * control, such as EXIF blocks, strips or a HEIF rotation. FormatSamples gathers the files with
 * their expected kind, colours, orientation, alpha, tolerance and date, and UprightQuadrants
 * computes the colours a decoder should show for one of them. Magick and HeifFile report failure
 * as an empty string, which the caller has to check.
 */
#include "tests/picture/PictureSamples.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include <lcms2.h>
#include <libheif/heif.h>
#include <zlib.h>

#include "picture/Orientation.h"
#include "picture/PixelBuffer.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tests/toolkit/JpegSamples.h"

namespace ssaver::samples {

// The colours are in the order top left, top right, bottom left, bottom right. In a 64 x 32
// picture the pixel at x = 40, y = 20 takes 2 + 1 = 3, the last one. With an odd side the extra
// row or column goes to the bottom or right half.
std::string QuadrantPpm(int width, int height, const Quadrants& colours, bool sixteenBits) {
  std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n" +
                    (sixteenBits ? "65535" : "255") + "\n";
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto& colour = colours[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)];
      for (const std::uint16_t v : colour) {
        // PPM stores 16-bit samples high byte first. At 8 bits only the low byte is written, so
        // colours used that way need the wanted value there, as in 0x2828.
        if (sixteenBits) ppm += static_cast<char>(v >> 8);
        ppm += static_cast<char>(v & 0xFF);
      }
    }
  }
  return ppm;
}

// Writes each input to a scratch file, puts its path in place of {0}, {1} and so on, and returns
// what the command prints. The arguments must therefore send the picture to standard output, as
// "png24:-" does. The folder lives until the function returns, so the files are there while the
// command runs.
std::string Magick(const std::vector<std::string>& inputs, const std::string& args) {
  const testing::ScratchFolder folder;
  std::string command = "convert " + args;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::string path = folder.Write("in" + std::to_string(i) + ".ppm", inputs[i]);
    const std::string mark = "{" + std::to_string(i) + "}";
    // Repeats until the mark is gone, so an input may be named more than once. The closing brace
    // keeps {1} from matching inside {10}.
    for (std::size_t at; (at = command.find(mark)) != std::string::npos;) {
      command.replace(at, mark.size(), path);
    }
  }
  const testing::RunResult result = testing::RunProgram("sh", {"-c", command}, folder.Path());
  return result.status == 0 ? result.out : std::string();
}

// Borrows the JPEG helper: a bare start-of-image marker is all the JPEG it gets, and cutting 12
// bytes leaves the block that PNG, WebP and HEIF carry without the JPEG wrapping.
std::string ExifTiff(int orientation, const std::string& takenAt) {
  // SOI, APP1 marker, length, "Exif\0\0", then the TIFF structure.
  return WithExif("\xFF\xD8", orientation, takenAt).substr(2 + 2 + 2 + 6);
}

namespace {

std::string BigEndian32(std::uint32_t v) {
  return {char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)};
}
std::string LittleEndian32(std::uint32_t v) {
  return {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24)};
}
std::string LittleEndian24(std::uint32_t v) {
  // Drops the top byte, so values must stay below 2^24. WebP stores its canvas sides this way.
  return LittleEndian32(v).substr(0, 3);
}

// The size field leaves out the padding byte: 5 bytes of data are announced as 5 but take 6, so
// that the next chunk starts at an even offset.
std::string RiffChunk(const std::string& fourcc, const std::string& data) {
  std::string chunk = fourcc + LittleEndian32(static_cast<std::uint32_t>(data.size())) + data;
  if (data.size() % 2) chunk += '\0';
  return chunk;
}

}  // namespace

// The checksum covers the type and the data but not the length, which is why those two are joined
// first.
std::string PngChunk(const std::string& type, const std::string& data) {
  const std::string typeAndData = type + data;
  const std::uint32_t crc =
      static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()),
                                       static_cast<uInt>(typeAndData.size())));
  return BigEndian32(static_cast<std::uint32_t>(data.size())) + typeAndData + BigEndian32(crc);
}

// IHDR has to stay the first chunk, so the new one goes right behind it, at byte 33. A shorter
// string makes the last substr throw std::out_of_range.
std::string PngWithExif(const std::string& png, const std::string& exifTiff) {
  // Signature (8) and IHDR (4 + 4 + 13 + 4) come first.
  const std::size_t afterHeader = 8 + 25;
  return png.substr(0, afterHeader) + PngChunk("eXIf", exifTiff) + png.substr(afterHeader);
}

// compress2 takes the room available in `size` and leaves the number of bytes written there.
// compressBound gives enough room for the worst case, and the resize cuts off the rest.
std::string Deflated(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 9);
  out.resize(size);
  return out;
}

// Writes an 8-bit PNG without ImageMagick: one channel is grey (colour type 0), otherwise RGB
// (type 2), so channels must be 1 or 3. `pixels` holds the rows without padding, and `chunks`
// holds finished chunks, as PngChunk makes them, to stand before the image data.
std::string TinyPng(int width, int height, const std::vector<std::uint8_t>& pixels, int channels,
                    const std::string& chunks) {
  const std::string header = BigEndian32(static_cast<std::uint32_t>(width)) +
                             BigEndian32(static_cast<std::uint32_t>(height)) + char(8) +
                             char(channels == 1 ? 0 : 2) + std::string(3, '\0');
  std::string rows;
  const std::size_t rowBytes = std::size_t(width) * channels;
  for (int y = 0; y < height; ++y) {
    rows += '\0';  // no filter
    rows.append(reinterpret_cast<const char*>(pixels.data()) + y * rowBytes, rowBytes);
  }
  return "\x89PNG\r\n\x1A\n" + PngChunk("IHDR", header) + chunks +
         PngChunk("IDAT", Deflated(rows)) + PngChunk("IEND", "");
}

// Writes a little-endian, uncompressed TIFF in the order header, directory, long values, strips.
// The offsets are computed before anything is joined, so the sizes worked out here must match what
// is appended later.
std::string TinyTiff(int width, int height, const std::vector<std::uint8_t>& pixels, int channels,
                     int rowsPerStrip, const std::vector<TiffTag>& extra) {
  const auto u16 = [](unsigned v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
  const auto u32 = [](std::uint32_t v) { return LittleEndian32(v); };
  const std::size_t rowBytes = std::size_t(width) * channels;
  // Rounds up: a height of 5 with 2 rows per strip gives 3 strips.
  const int strips = (height + rowsPerStrip - 1) / rowsPerStrip;
  std::string bits, offsets, counts;
  // One 16-bit entry per channel: grey needs 2 bytes, which fit in the directory entry, while RGB
  // needs 6 and goes to the values area.
  for (int c = 0; c < channels; ++c) bits += u16(8);
  std::vector<TiffTag> tags = {
      {256, 4, 1, u32(width)},
      {257, 4, 1, u32(height)},
      {258, 3, std::uint32_t(channels), bits},
      {259, 3, 1, u16(1) + u16(0)},
      {262, 3, 1, u16(channels == 1 ? 1 : 2) + u16(0)},
      {273, 4, std::uint32_t(strips), ""},  // offsets filled in below
      {277, 3, 1, u16(channels) + u16(0)},
      {278, 4, 1, u32(rowsPerStrip)},
      {279, 4, std::uint32_t(strips), ""},
      {284, 3, 1, u16(1) + u16(0)},
  };
  tags.insert(tags.end(), extra.begin(), extra.end());
  // TIFF wants the directory entries in ascending tag order, and the extra ones may belong
  // anywhere among them.
  std::sort(tags.begin(), tags.end(),
            [](const TiffTag& a, const TiffTag& b) { return a.tag < b.tag; });
  // Header, directory, the values that do not fit in an entry, the strips.
  const std::size_t directorySize = 2 + 12 * tags.size() + 4;
  std::size_t valuesSize = 0;
  for (const TiffTag& t : tags) {
    // The strip tables are still empty at this point, so their size is taken from the number of
    // strips, 4 bytes each.
    const std::size_t size =
        (t.tag == 273 || t.tag == 279) ? 4 * std::size_t(strips) : t.value.size();
    if (size > 4) valuesSize += size + size % 2;
  }
  // For an RGB picture without extra tags the bit depths take 6 bytes, so the first strip starts
  // at 8 + 126 + 6 = 140.
  std::size_t stripAt = 8 + directorySize + valuesSize;
  for (int s = 0; s < strips; ++s) {
    // The last strip may be shorter: with 5 rows in strips of 2, the third has min(2, 5 - 4) = 1.
    const std::size_t rows = std::min(rowsPerStrip, height - s * rowsPerStrip);
    offsets += u32(static_cast<std::uint32_t>(stripAt));
    counts += u32(static_cast<std::uint32_t>(rows * rowBytes));
    stripAt += rows * rowBytes;
  }
  std::string directory = u16(static_cast<unsigned>(tags.size())), values;
  std::size_t valueAt = 8 + directorySize;
  for (TiffTag& t : tags) {
    if (t.tag == 273) t.value = offsets;
    if (t.tag == 279) t.value = counts;
    directory += u16(t.tag) + u16(t.type) + u32(t.count);
    // A value of up to 4 bytes sits in the entry itself, filled up with zeros; a longer one leaves
    // its offset there. The padding below matches the rounding in valuesSize, without which the
    // strip offsets would be off.
    if (t.value.size() <= 4) {
      directory += t.value + std::string(4 - t.value.size(), '\0');
    } else {
      directory += u32(static_cast<std::uint32_t>(valueAt + values.size()));
      values += t.value;
      if (t.value.size() % 2) values += '\0';
    }
  }
  // A next-directory offset of 0 ends the list: the file has one page.
  directory += u32(0);
  return "II" + u16(42) + u32(8) + directory + values +
         std::string(reinterpret_cast<const char*>(pixels.data()), pixels.size());
}

// Rewraps a plain WebP in the extended layout, whose VP8X chunk announces the optional parts by
// flag bits. The profile must come before the image data and the EXIF block after it. Width and
// height must be those of the image; they are stored less 1, so 64 becomes 3F 00 00. The input
// must not already have a VP8X chunk, since its chunks are copied as they are.
std::string WebPWithChunks(const std::string& webp, int width, int height,
                           const std::string& exifTiff, const std::string& icc) {
  const std::string image = webp.substr(12);  // after "RIFF", size, "WEBP"
  const std::uint8_t flags = (icc.empty() ? 0 : 0x20) | (exifTiff.empty() ? 0 : 0x08);
  std::string body =
      "WEBP" + RiffChunk("VP8X", std::string(1, char(flags)) + std::string(3, '\0') +
                                     LittleEndian24(width - 1) + LittleEndian24(height - 1));
  if (!icc.empty()) body += RiffChunk("ICCP", icc);
  body += image;
  if (!exifTiff.empty()) body += RiffChunk("EXIF", exifTiff);
  // The RIFF size counts from "WEBP" on, leaving out the first 8 bytes.
  return "RIFF" + LittleEndian32(static_cast<std::uint32_t>(body.size())) + body;
}

// Encodes RGB rows as HEIF through libheif, with the orientation stored as the picture's own
// transformation and, separately, an optional EXIF block. That lets a sample hold two orientations
// that disagree. `rgb` must hold width * height * 3 bytes.
std::string HeifFile(const std::vector<std::uint8_t>& rgb, int width, int height, int orientation,
                     const std::string& exifTiff) {
  std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                 heif_context_free);
  heif_image* image = nullptr;
  heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
  std::unique_ptr<heif_image, void (*)(const heif_image*)> owned(image, heif_image_release);
  heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < height; ++y) {
    // Copied row by row because libheif may make its rows longer than width * 3.
    std::copy_n(&rgb[std::size_t(y) * width * 3], width * 3, plane + std::size_t(y) * stride);
  }
  heif_encoder* encoder = nullptr;
  // A libheif built without an HEVC encoder ends here with the empty result.
  if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &encoder).code) {
    return {};
  }
  std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> ownedEncoder(encoder,
                                                                      heif_encoder_release);
  heif_encoder_set_lossy_quality(encoder, 90);
  std::unique_ptr<heif_encoding_options, void (*)(heif_encoding_options*)> options(
      heif_encoding_options_alloc(), heif_encoding_options_free);
  // libheif numbers its orientations as EXIF does, so the tag value can be cast directly.
  options->image_orientation = static_cast<heif_orientation>(orientation);
  heif_image_handle* handle = nullptr;
  if (heif_context_encode_image(context.get(), image, encoder, options.get(), &handle).code) {
    return {};
  }
  // The metadata is attached to an image in the context, so this has to wait for the handle that
  // encoding returns.
  if (!exifTiff.empty()) {
    // libheif adds the offset word in front of the block it is given.
    heif_context_add_exif_metadata(context.get(), handle, exifTiff.data(),
                                   static_cast<int>(exifTiff.size()));
  }
  heif_image_handle_release(handle);
  std::string file;
  // libheif hands over the finished bytes through this callback. The lambda captures nothing, as a
  // C function pointer requires, and gets `file` through the last argument.
  heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* out) {
                       static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
                       return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                     }};
  if (heif_context_write(context.get(), &writer, &file).code) return {};
  return file;
}

namespace {

// The first call, without a buffer, asks for the size and the second fills the string. The profile
// is closed here, so callers hand it over and must not use it afterwards.
std::string Saved(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::string bytes(size, '\0');
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

}  // namespace

namespace {

// Values whose low byte tells rounding (to the nearest 8-bit value) from
// truncation: 0x28C8 is 40.78 in 8 bits.
constexpr Quadrants kColours16 = {{{0xDCDC, 0x28C8, 0x2828},
                                   {0x28C8, 0xC8C8, 0x2828},
                                   {0x2828, 0x28C8, 0xDCDC},
                                   {0xE6E6, 0xE6E6, 0x3CC8}}};
// Both bytes of each value are equal, so the same table serves the 8-bit and the 16-bit grey
// sample: 0x6464 is exactly 0x64 in 8 bits.
constexpr Quadrants kGreys = {{{0x2828, 0x2828, 0x2828},
                               {0x6464, 0x6464, 0x6464},
                               {0xA0A0, 0xA0A0, 0xA0A0},
                               {0xDCDC, 0xDCDC, 0xDCDC}}};
// The second image of the animated, two-image and two-page samples. Their expected colours are the
// first image's, so a decoder that picks this one fails.
constexpr Quadrants kOther = {{{0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF}, {0, 0, 0}, {0, 0, 0}}};

std::vector<std::uint8_t> Rgb8(const Quadrants& colours) {
  const std::string ppm = SamplePpm(colours);
  // The header is what remains after the 3 bytes per pixel are taken off, so its text needs no
  // parsing.
  const std::size_t header = ppm.size() - std::size_t(kSampleWidth) * kSampleHeight * 3;
  return {ppm.begin() + static_cast<std::ptrdiff_t>(header), ppm.end()};
}

// The 8-bit value of a 16-bit one, rounded.
int To8(int v) {
  // For 0x28C8, 10440 * 255 + 32767 is 2694967, and divided by 65535 that gives 41; keeping just
  // the high byte would give 40.
  return (v * 255 + 32767) / 65535;
}

}  // namespace

// Fields left out at the end of a row take the defaults of FormatSample. The last numbers of a row
// are orientation, alpha and tolerance.
std::vector<FormatSample> FormatSamples() {
  const std::string colour = SamplePpm(kQuadrants), grey = SamplePpm(kGreys),
                    deep = SamplePpm(kColours16, true);
  const std::string deepGrey = SamplePpm(kGreys, true);
  const std::string exif6 = ExifTiff(6, "2021:07:08 09:10:11");
  // Also goes into the rotated HEIF, whose own transformation is 6. The expected picture there
  // follows the 6, so a decoder that applied this 8 as well would fail.
  const std::string exif8 = ExifTiff(8, "2022:01:02 03:04:05");
  // Half opacity is the 128 given as alpha in the samples that use this; the tolerance of 1 there
  // leaves room for rounding.
  const std::string halfAlpha = " -alpha set -channel A -evaluate set 50% +channel ";
  const std::string lossless = " -define webp:lossless=true ";
  return {
      {"JPEG", WithExif(Magick({colour}, "{0} -quality 95 jpg:-"), 3, "2020:02:03 04:05:06"),
       TPictureKind::Jpeg, kQuadrants, 3, 255, 12, "2020:02:03 04:05:06"},
      {"PNG RGB 8", Magick({colour}, "{0} png24:-"), TPictureKind::Png},
      {"PNG RGB 16", Magick({deep}, "{0} -depth 16 png48:-"), TPictureKind::Png, kColours16},
      {"PNG grey", Magick({grey}, "{0} -define png:color-type=0 -depth 8 png:-"), TPictureKind::Png,
       kGreys},
      {"PNG grey 16", Magick({deepGrey}, "{0} -define png:color-type=0 -depth 16 png:-"),
       TPictureKind::Png, kGreys},
      {"PNG palette", Magick({colour}, "{0} png8:-"), TPictureKind::Png},
      {"PNG alpha", Magick({colour}, "{0}" + halfAlpha + "png32:-"), TPictureKind::Png, kQuadrants,
       1, 128, 1},
      {"PNG eXIf", PngWithExif(Magick({colour}, "{0} png24:-"), exif6), TPictureKind::Png,
       kQuadrants, 6, 255, 0, "2021:07:08 09:10:11"},
      {"WebP lossy", Magick({colour}, "{0} -quality 95 webp:-"), TPictureKind::WebP, kQuadrants, 1,
       255, 14},
      {"WebP lossless", Magick({colour}, "{0}" + lossless + "webp:-"), TPictureKind::WebP},
      {"WebP alpha", Magick({colour}, "{0}" + halfAlpha + lossless + "webp:-"), TPictureKind::WebP,
       kQuadrants, 1, 128, 1},
      {"WebP EXIF",
       WebPWithChunks(Magick({colour}, "{0}" + lossless + "webp:-"), kSampleWidth, kSampleHeight,
                      exif8),
       TPictureKind::WebP, kQuadrants, 8, 255, 0, "2022:01:02 03:04:05"},
      {"WebP animated",
       Magick({colour, SamplePpm(kOther)}, "-delay 10 {0} {1}" + lossless + "webp:-"),
       TPictureKind::WebP},
      {"HEIF", Magick({colour}, "{0} -quality 90 heic:-"), TPictureKind::Heif, kQuadrants, 1, 255,
       16},
      {"HEIF rotated", HeifFile(Rgb8(kQuadrants), kSampleWidth, kSampleHeight, 6, exif8),
       TPictureKind::Heif, kQuadrants, 6, 255, 16, "2022:01:02 03:04:05"},
      {"HEIF mirrored", HeifFile(Rgb8(kQuadrants), kSampleWidth, kSampleHeight, 2, ""),
       TPictureKind::Heif, kQuadrants, 2, 255, 16},
      {"HEIF two images", Magick({colour, SamplePpm(kOther)}, "{0} {1} -quality 90 heic:-"),
       TPictureKind::Heif, kQuadrants, 1, 255, 16},
      {"AVIF", Magick({colour}, "{0} -quality 90 avif:-"), TPictureKind::Avif, kQuadrants, 1, 255,
       16},
      {"TIFF RGB 8", Magick({colour}, "{0} -compress lzw tiff:-"), TPictureKind::Tiff},
      {"TIFF RGB 16", Magick({deep}, "{0} -depth 16 tiff:-"), TPictureKind::Tiff, kColours16},
      {"TIFF grey", Magick({grey}, "{0} -type Grayscale -depth 8 tiff:-"), TPictureKind::Tiff,
       kGreys},
      {"TIFF palette", Magick({colour}, "{0} -type Palette tiff:-"), TPictureKind::Tiff},
      {"TIFF alpha", Magick({colour}, "{0}" + halfAlpha + "tiff:-"), TPictureKind::Tiff, kQuadrants,
       1, 128, 1},
      {"TIFF orientation", Magick({colour}, "{0} -orient RightTop tiff:-"), TPictureKind::Tiff,
       kQuadrants, 6},
      {"TIFF two pages", Magick({colour, SamplePpm(kOther)}, "{0} {1} tiff:-"), TPictureKind::Tiff},
  };
}

// Quadrant colours as the upright picture shows them: a 2 x 2 picture of
// them turned by the orientation.
std::array<std::array<int, 3>, 4> UprightQuadrants(const FormatSample& c) {
  // One pixel stands for each quadrant, which is enough because an orientation moves whole
  // quadrants. For orientation 6 the bottom left colour ends up first.
  std::uint8_t two[2][6];
  for (int q = 0; q < 4; ++q) {
    for (int ch = 0; ch < 3; ++ch) {
      two[q / 2][q % 2 * 3 + ch] = static_cast<std::uint8_t>(To8(c.colours[q][ch]));
    }
  }
  TPixelBuffer buffer;
  const TRgbView turned =
      ApplyOrientation({&two[0][0], 2, 2, 6}, TOrientation(c.orientation), buffer);
  std::array<std::array<int, 3>, 4> expected{};
  for (int q = 0; q < 4; ++q) {
    for (int ch = 0; ch < 3; ++ch) {
      // Transparent pixels are expected over black, rounded to nearest: 220 at alpha 128 gives
      // (28160 + 127) / 255 = 110. At alpha 255 the value stays as it is.
      expected[q][ch] = (turned.Row(q / 2)[q % 2 * 3 + ch] * c.alpha + 127) / 255;
    }
  }
  return expected;
}

std::string SamplePpm(const Quadrants& colours, bool sixteenBits) {
  return QuadrantPpm(kSampleWidth, kSampleHeight, colours, sixteenBits);
}

// Combines the P3 primaries with sRGB's white point and tone curve, so the primaries alone set it
// apart from sRGB.
std::string DisplayP3Profile() {
  const cmsCIExyY d65{0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE p3{{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
  // Parameters of lcms's type 4 curve: exponent, scale and offset of the power part, slope of the
  // straight part, and the input value where they meet.
  const cmsFloat64Number srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &p3, curves);
  // The three channels share one curve, so it is freed once. The profile holds its own copy, which
  // is why this may come before saving.
  cmsFreeToneCurve(curve);
  return Saved(profile);
}

std::string GreyProfile(double gamma) {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
  cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
  cmsFreeToneCurve(curve);
  return Saved(profile);
}

std::string TintingProfile() {
  const cmsCIExyY d65{0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE srgb{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  // Different gammas give neutral greys a cast: an input of 0.5 becomes 0.5 in red, about 0.22 in
  // green and 0.125 in blue. A conversion that ignores the profile leaves them grey.
  cmsToneCurve* curves[3] = {cmsBuildGamma(nullptr, 1.0), cmsBuildGamma(nullptr, 2.2),
                             cmsBuildGamma(nullptr, 3.0)};
  cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &srgb, curves);
  // Unlike in DisplayP3Profile these are three separate curves, so each has to be freed.
  for (cmsToneCurve* curve : curves) cmsFreeToneCurve(curve);
  return Saved(profile);
}

std::string SrgbProfile() {
  return Saved(cmsCreate_sRGBProfile());
}

}  // namespace ssaver::samples

// libheif's HEVC encoder (x265) keeps a few blocks until exit; the samples
// encode in this process, so the leak checker would count them against us.
extern "C" const char* __lsan_default_suppressions() {
  // The leak checker looks this function up by its plain C name and matches the pattern against
  // the library in a leak's stack, so leaks elsewhere are still reported.
  return "leak:libx265.so\n";
}
