// Pictures of every format the binder reads, made for the tests: written by
// ImageMagick from a picture of four coloured quadrants, with what ImageMagick
// does not write (PNG eXIf, WebP EXIF, HEIF rotation) added by hand or by
// libheif's encoder.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/PictureDecoder.h"

namespace ssaver::samples {

// The colours of the top-left, top-right, bottom-left and bottom-right
// quadrants, 16 bits a channel.
using Quadrants = std::array<std::array<std::uint16_t, 3>, 4>;

// A binary PPM (maxval 255 or 65535) of width x height in four quadrants.
std::string QuadrantPpm(int width, int height, const Quadrants& colours, bool sixteenBits);

// The samples' size and colours.
inline constexpr int kSampleWidth = 64, kSampleHeight = 32;
inline constexpr Quadrants kQuadrants = {{{0xDCDC, 0x2828, 0x2828},
                                          {0x2828, 0xC8C8, 0x2828},
                                          {0x2828, 0x2828, 0xDCDC},
                                          {0xE6E6, 0xE6E6, 0x3C3C}}};
std::string SamplePpm(const Quadrants& colours, bool sixteenBits = false);

// One picture of the formats table: a format and variant, its file, and what
// decoding it must give.
struct FormatSample {
  FormatSample(const char* name, std::string bytes, TPictureKind kind,
               const Quadrants& colours = kQuadrants, int orientation = 1, int alpha = 255,
               int tolerance = 0, std::string takenAt = {})
      : name(name),
        bytes(std::move(bytes)),
        kind(kind),
        colours(colours),
        orientation(orientation),
        alpha(alpha),
        tolerance(tolerance),
        takenAt(std::move(takenAt)) {}
  const char* name;   // "PNG RGB 16"
  std::string bytes;  // empty when the sample could not be made
  TPictureKind kind;
  Quadrants colours;  // as stored, 16 bits a channel, before alpha
  int orientation;    // how the picture is to be turned (HEIF: by the file itself)
  int alpha;          // of every pixel
  int tolerance;      // of each channel of the decoded colours
  std::string takenAt;
};

// A sample of every format and variant: 8 and 16 bits, grey, palette, alpha,
// orientation where the format carries it, several images.
std::vector<FormatSample> FormatSamples();

// The 8-bit colours of the quadrants of the sample shown upright (top left,
// top right, bottom left, bottom right), composited onto black.
std::array<std::array<int, 3>, 4> UprightQuadrants(const FormatSample& sample);

// ImageMagick's `convert` run on inputs (given as file contents, named
// in0.ppm, in1.ppm... in its argument list as {0}, {1}...) with args, writing
// the output file "FORMAT:-". Empty when convert fails.
std::string Magick(const std::vector<std::string>& inputs, const std::string& args);

// An EXIF block as a TIFF structure: orientation (0: none) and date taken.
std::string ExifTiff(int orientation, const std::string& takenAt);

// A PNG file with an eXIf chunk after its header chunk.
std::string PngWithExif(const std::string& png, const std::string& exifTiff);

// A simple (VP8 or VP8L) WebP file put in an extended container with an
// EXIF chunk and, when not empty, an ICCP chunk.
std::string WebPWithChunks(const std::string& webp, int width, int height,
                           const std::string& exifTiff, const std::string& icc = {});

// A HEIF file encoded by libheif (HEVC) from 8-bit R G B pixels, shown turned
// by orientation (1..8, written as the file's rotation and mirror), with an
// Exif item when exifTiff is not empty.
std::string HeifFile(const std::vector<std::uint8_t>& rgb, int width, int height, int orientation,
                     const std::string& exifTiff);

// Files written byte by byte, without ImageMagick, for faults that need a
// file of a shape no tool writes.

// One TIFF tag: its number, field type (1 BYTE, 2 ASCII, 3 SHORT, 4 LONG, 7
// UNDEFINED), count and value bytes (little-endian).
struct TiffTag {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::string value;
};
// A little-endian TIFF of width x height pixels of `channels` 8-bit samples
// (1: grey, 3: RGB), uncompressed, rowsPerStrip rows a strip, with the
// directory first and the strips after it; extra tags are added to it.
std::string TinyTiff(int width, int height, const std::vector<std::uint8_t>& pixels, int channels,
                     int rowsPerStrip, const std::vector<TiffTag>& extra = {});

// A PNG chunk: length, type, data, CRC.
std::string PngChunk(const std::string& type, const std::string& data);
// A PNG of width x height 8-bit pixels of `channels` samples (1: grey, 3:
// RGB), with `chunks` (whole, as PngChunk makes them) between the header and
// the image data.
std::string TinyPng(int width, int height, const std::vector<std::uint8_t>& pixels, int channels,
                    const std::string& chunks = {});
// zlib's compression of data.
std::string Deflated(const std::string& data);

// An ICC profile (lcms2) for grey pixels with a gamma curve.
std::string GreyProfile(double gamma);
// An RGB profile whose channels have curves of gammas 1, 2.2 and 3: it
// tints every grey but black and white.
std::string TintingProfile();

// An ICC profile (lcms2) of Display P3: P3 primaries, D65, sRGB's curve.
std::string DisplayP3Profile();
// lcms2's sRGB profile.
std::string SrgbProfile();

}  // namespace ssaver::samples
