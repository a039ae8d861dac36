#include "picture/PictureDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "picture/ColourConversion.h"
#include "picture/Fit.h"
#include "picture/PictureError.h"
#include "tests/picture/PictureSamples.h"
#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/toolkit/JpegSamples.h"

namespace ssaver {
namespace {

using samples::Magick;
using samples::Quadrants;
using ssaver::testing::ByteSpan;

constexpr int kWidth = 64, kHeight = 32;

// 16-bit values whose low byte tells rounding (to the nearest 8-bit value)
// from truncation: 0x28C8 is 40.78 in 8 bits.
constexpr Quadrants kColours = {{{0xDCDC, 0x2828, 0x2828},
                                 {0x2828, 0xC8C8, 0x2828},
                                 {0x2828, 0x2828, 0xDCDC},
                                 {0xE6E6, 0xE6E6, 0x3C3C}}};
constexpr Quadrants kColours16 = {{{0xDCDC, 0x28C8, 0x2828},
                                   {0x28C8, 0xC8C8, 0x2828},
                                   {0x2828, 0x28C8, 0xDCDC},
                                   {0xE6E6, 0xE6E6, 0x3CC8}}};
constexpr Quadrants kGreys = {{{0x2828, 0x2828, 0x2828},
                               {0x6464, 0x6464, 0x6464},
                               {0xA0A0, 0xA0A0, 0xA0A0},
                               {0xDCDC, 0xDCDC, 0xDCDC}}};
constexpr Quadrants kOther = {{{0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF}, {0, 0, 0}, {0, 0, 0}}};

std::string Ppm(const Quadrants& colours, bool sixteenBits = false) {
  return samples::QuadrantPpm(kWidth, kHeight, colours, sixteenBits);
}

std::vector<std::uint8_t> Rgb8(const Quadrants& colours) {
  std::vector<std::uint8_t> rgb;
  const std::string ppm = Ppm(colours);
  const std::size_t header = ppm.size() - std::size_t(kWidth) * kHeight * 3;
  return {ppm.begin() + static_cast<std::ptrdiff_t>(header), ppm.end()};
}

// The 8-bit value of a 16-bit one, rounded.
int To8(int v) {
  return (v * 255 + 32767) / 65535;
}

struct Case {
  Case(const char* name, std::string bytes, TPictureKind kind, const Quadrants& colours = kColours,
       int orientation = 1, int alpha = 255, int tolerance = 0, std::string takenAt = {})
      : name(name),
        bytes(std::move(bytes)),
        kind(kind),
        colours(colours),
        orientation(orientation),
        alpha(alpha),
        tolerance(tolerance),
        takenAt(std::move(takenAt)) {}
  const char* name;
  std::string bytes;
  TPictureKind kind;
  Quadrants colours;  // as 16-bit values, before alpha
  int orientation;
  int alpha;
  int tolerance;
  std::string takenAt;
};

std::vector<Case> Cases() {
  const std::string colour = Ppm(kColours), grey = Ppm(kGreys), deep = Ppm(kColours16, true);
  const std::string deepGrey = Ppm(kGreys, true);
  const std::string exif6 = samples::ExifTiff(6, "2021:07:08 09:10:11");
  const std::string exif8 = samples::ExifTiff(8, "2022:01:02 03:04:05");
  const std::string halfAlpha = " -alpha set -channel A -evaluate set 50% +channel ";
  const std::string lossless = " -define webp:lossless=true ";
  return {
      {"JPEG",
       samples::WithExif(Magick({colour}, "{0} -quality 95 jpg:-"), 3, "2020:02:03 04:05:06"),
       TPictureKind::Jpeg, kColours, 3, 255, 12, "2020:02:03 04:05:06"},
      {"PNG RGB 8", Magick({colour}, "{0} png24:-"), TPictureKind::Png},
      {"PNG RGB 16", Magick({deep}, "{0} -depth 16 png48:-"), TPictureKind::Png, kColours16},
      {"PNG grey", Magick({grey}, "{0} -define png:color-type=0 -depth 8 png:-"), TPictureKind::Png,
       kGreys},
      {"PNG grey 16", Magick({deepGrey}, "{0} -define png:color-type=0 -depth 16 png:-"),
       TPictureKind::Png, kGreys},
      {"PNG palette", Magick({colour}, "{0} png8:-"), TPictureKind::Png},
      {"PNG alpha", Magick({colour}, "{0}" + halfAlpha + "png32:-"), TPictureKind::Png, kColours, 1,
       128, 1},
      {"PNG eXIf", samples::PngWithExif(Magick({colour}, "{0} png24:-"), exif6), TPictureKind::Png,
       kColours, 6, 255, 0, "2021:07:08 09:10:11"},
      {"WebP lossy", Magick({colour}, "{0} -quality 95 webp:-"), TPictureKind::WebP, kColours, 1,
       255, 14},
      {"WebP lossless", Magick({colour}, "{0}" + lossless + "webp:-"), TPictureKind::WebP},
      {"WebP alpha", Magick({colour}, "{0}" + halfAlpha + lossless + "webp:-"), TPictureKind::WebP,
       kColours, 1, 128, 1},
      {"WebP EXIF",
       samples::WebPWithChunks(Magick({colour}, "{0}" + lossless + "webp:-"), kWidth, kHeight,
                               exif8),
       TPictureKind::WebP, kColours, 8, 255, 0, "2022:01:02 03:04:05"},
      {"WebP animated", Magick({colour, Ppm(kOther)}, "-delay 10 {0} {1}" + lossless + "webp:-"),
       TPictureKind::WebP},
      {"HEIF", Magick({colour}, "{0} -quality 90 heic:-"), TPictureKind::Heif, kColours, 1, 255,
       16},
      {"HEIF rotated", samples::HeifFile(Rgb8(kColours), kWidth, kHeight, 6, exif8),
       TPictureKind::Heif, kColours, 6, 255, 16, "2022:01:02 03:04:05"},
      {"HEIF mirrored", samples::HeifFile(Rgb8(kColours), kWidth, kHeight, 2, ""),
       TPictureKind::Heif, kColours, 2, 255, 16},
      {"HEIF two images", Magick({colour, Ppm(kOther)}, "{0} {1} -quality 90 heic:-"),
       TPictureKind::Heif, kColours, 1, 255, 16},
      {"AVIF", Magick({colour}, "{0} -quality 90 avif:-"), TPictureKind::Avif, kColours, 1, 255,
       16},
      {"TIFF RGB 8", Magick({colour}, "{0} -compress lzw tiff:-"), TPictureKind::Tiff},
      {"TIFF RGB 16", Magick({deep}, "{0} -depth 16 tiff:-"), TPictureKind::Tiff, kColours16},
      {"TIFF grey", Magick({grey}, "{0} -type Grayscale -depth 8 tiff:-"), TPictureKind::Tiff,
       kGreys},
      {"TIFF palette", Magick({colour}, "{0} -type Palette tiff:-"), TPictureKind::Tiff},
      {"TIFF alpha", Magick({colour}, "{0}" + halfAlpha + "tiff:-"), TPictureKind::Tiff, kColours,
       1, 128, 1},
      {"TIFF orientation", Magick({colour}, "{0} -orient RightTop tiff:-"), TPictureKind::Tiff,
       kColours, 6},
      {"TIFF two pages", Magick({colour, Ppm(kOther)}, "{0} {1} tiff:-"), TPictureKind::Tiff},
  };
}

// Quadrant colours as the upright picture shows them: a 2 x 2 picture of
// them turned by the orientation.
std::array<std::array<int, 3>, 4> UprightQuadrants(const Case& c) {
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
      expected[q][ch] = (turned.Row(q / 2)[q % 2 * 3 + ch] * c.alpha + 127) / 255;
    }
  }
  return expected;
}

TEST(PictureDecoder, EveryFormatAndVariantDecodesUprightToItsColours) {
#ifdef _WIN32
  GTEST_SKIP() << "the samples are made by ImageMagick: this runs in the Linux build";
#endif
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty()) << "the sample could not be made";
    const std::span<const std::uint8_t> bytes = ByteSpan(c.bytes);
    EXPECT_EQ(RecognisePicture(bytes), c.kind);
    const std::unique_ptr<TPictureDecoder> decoder = OpenPicture(bytes);
    const TPictureFacts& facts = decoder->Facts();
    EXPECT_EQ(facts.Kind, c.kind);
    EXPECT_EQ(facts.TakenAt, c.takenAt);
    // HEIF turns the picture itself while decoding: the size is as shown.
    const bool heif = c.kind == TPictureKind::Heif;
    const bool swapped = SwapsAxes(TOrientation(c.orientation));
    EXPECT_EQ(facts.Orientation, heif ? TOrientation::Normal : TOrientation(c.orientation));
    EXPECT_EQ(facts.Width, heif && swapped ? kHeight : kWidth);
    TPixelBuffer out, scratch;
    const TRgbView upright = DecodeUpright(*decoder, std::nullopt, out, scratch);
    ASSERT_EQ(upright.Width, swapped ? kHeight : kWidth);
    ASSERT_EQ(upright.Height, swapped ? kWidth : kHeight);
    const auto expected = UprightQuadrants(c);
    for (int q = 0; q < 4; ++q) {
      // The middle of each quadrant, away from the edges lossy codecs blur.
      const int x = upright.Width / 4 * (q % 2 ? 3 : 1), y = upright.Height / 4 * (q / 2 ? 3 : 1);
      const std::uint8_t* pixel = upright.Row(y) + 3 * x;
      for (int ch = 0; ch < 3; ++ch) {
        EXPECT_NEAR(pixel[ch], expected[q][ch], c.tolerance)
            << "quadrant " << q << " channel " << ch;
      }
    }
  }
}

TEST(PictureDecoder, FitsAnyFormatIntoABoxUpright) {
#ifdef _WIN32
  GTEST_SKIP() << "the samples are made by ImageMagick: this runs in the Linux build";
#endif
  const std::string png =
      samples::PngWithExif(Magick({Ppm(kColours)}, "{0} png24:-"), samples::ExifTiff(6, ""));
  const std::unique_ptr<TPictureDecoder> decoder = OpenPicture(ByteSpan(png));
  EXPECT_TRUE(NeedsScaling(decoder->Facts(), {20, 20}));
  EXPECT_FALSE(NeedsScaling(decoder->Facts(), {32, 64}));
  EXPECT_TRUE(NeedsScaling(decoder->Facts(), {64, 32}));  // upright it is 32 x 64
  TPixelBuffer out, scratch;
  const TRgbView fitted = DecodeUpright(*decoder, TSize{20, 20}, out, scratch);
  EXPECT_EQ(fitted.Width, 10);
  EXPECT_EQ(fitted.Height, 20);
  // Turned clockwise: the bottom-left (blue) quadrant comes to the top left.
  EXPECT_NEAR(fitted.Row(2)[2 * 3 + 2], 0xDC, 6);
}

// ΔE (CIE76) between two sRGB colours.
double DeltaE(const std::uint8_t* a, const std::uint8_t* b) {
  const auto lab = [](const std::uint8_t* rgb) {
    double linear[3];
    for (int i = 0; i < 3; ++i) {
      const double v = rgb[i] / 255.0;
      linear[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    const double xyz[3] = {
        (0.4124 * linear[0] + 0.3576 * linear[1] + 0.1805 * linear[2]) / 0.95047,
        0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2],
        (0.0193 * linear[0] + 0.1192 * linear[1] + 0.9505 * linear[2]) / 1.08883};
    double f[3];
    for (int i = 0; i < 3; ++i) {
      f[i] = xyz[i] > 216.0 / 24389 ? std::cbrt(xyz[i]) : (24389.0 / 27 * xyz[i] + 16) / 116;
    }
    return std::array<double, 3>{116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
  };
  const auto p = lab(a), q = lab(b);
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                   (p[2] - q[2]) * (p[2] - q[2]));
}

TEST(ColourConversion, WideGamutPicturesAgreeWithImageMagicksConversionWithinDeltaE2) {
#ifdef _WIN32
  GTEST_SKIP() << "the reference, ImageMagick, is Linux's: this runs in the Linux build";
#endif
  const testing::ScratchFolder folder;
  const std::string p3 = folder.Write("p3.icc", samples::DisplayP3Profile());
  const std::string srgb = folder.Write("srgb.icc", samples::SrgbProfile());
  const std::string source = Ppm(kColours);
  const std::vector<std::string> profiles = {p3, "/usr/share/color/icc/ghostscript/a98.icc"};
  for (const std::string& profile : profiles) {
    if (!std::filesystem::exists(profile)) continue;
    for (const char* format : {"png24", "tiff", "jpg"}) {
      SCOPED_TRACE(profile + " " + format);
      // Without a profile of its own, the picture is only tagged with this one.
      const std::string tagged =
          Magick({source}, "{0} -profile " + profile + " -quality 100 " + format + ":-");
      const std::string file = folder.Write("tagged", tagged);
      const std::string expected = Magick({}, file + " -profile " + srgb + " -depth 8 rgb:-");
      ASSERT_EQ(expected.size(), std::size_t(kWidth) * kHeight * 3);
      const std::unique_ptr<TPictureDecoder> decoder = OpenPicture(ByteSpan(tagged));
      ASSERT_FALSE(decoder->Facts().IccProfile.empty());
      EXPECT_TRUE(NeedsColourConversion(decoder->Facts().IccProfile));
      TPixelBuffer out, scratch;
      const TRgbView converted = DecodeUpright(*decoder, std::nullopt, out, scratch);
      double worst = 0;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const auto* want = reinterpret_cast<const std::uint8_t*>(&expected[(y * kWidth + x) * 3]);
          worst = std::max(worst, DeltaE(converted.Row(y) + 3 * x, want));
        }
      }
      EXPECT_LE(worst, 2.0);
      // And the conversion did something: P3 red is redder than sRGB's.
      EXPECT_GT(converted.Row(kHeight / 4)[kWidth / 4 * 3], 0xDC + 8);
    }
  }
}

TEST(ColourConversion, SrgbAndUnusableProfilesLeavePixelsAlone) {
  EXPECT_FALSE(NeedsColourConversion(""));
  EXPECT_FALSE(NeedsColourConversion(samples::SrgbProfile()));
  EXPECT_FALSE(NeedsColourConversion("not a profile at all"));
  EXPECT_TRUE(NeedsColourConversion(samples::DisplayP3Profile()));
  std::uint8_t pixels[6] = {10, 20, 30, 200, 100, 50};
  ConvertToSrgb({pixels, 2, 1, 6}, samples::SrgbProfile());
  EXPECT_EQ(pixels[4], 100);
}

TEST(PictureDecoder, CorruptAndOversizedFilesAreRefusedWithAReason) {
#ifdef _WIN32
  GTEST_SKIP() << "the samples are made by ImageMagick: this runs in the Linux build";
#endif
  std::vector<std::pair<std::string, std::string>> bad = {
      {"empty", ""},
      {"text", "hello, this is no picture"},
  };
  for (const Case& c : Cases()) {
    // Cut at a third: headers may survive, the data does not.
    bad.emplace_back(std::string(c.name) + " cut", c.bytes.substr(0, c.bytes.size() / 3));
    bad.emplace_back(std::string(c.name) + " header only", c.bytes.substr(0, 40));
  }
  // A PNG header claiming 70000 x 1 pixels, one claiming 20000 x 20000.
  const std::string png = Magick({Ppm(kColours)}, "{0} png24:-");
  for (const auto& [w, h] : {std::pair{70000u, 1u}, std::pair{20000u, 20000u}}) {
    std::string huge = png;
    for (int i = 0; i < 4; ++i) {
      huge[16 + i] = char(w >> (24 - 8 * i));
      huge[20 + i] = char(h >> (24 - 8 * i));
    }
    bad.emplace_back("PNG " + std::to_string(w) + "x" + std::to_string(h), huge);
  }
  bad.emplace_back("TIFF 20000x20000", Magick({}, "-size 20000x20000 xc:red -compress zip tiff:-"));
  for (const auto& [name, bytes] : bad) {
    SCOPED_TRACE(name);
    try {
      const std::unique_ptr<TPictureDecoder> decoder = OpenPicture(ByteSpan(bytes));
      TPixelBuffer out, scratch;
      DecodeUpright(*decoder, std::nullopt, out, scratch);
      // Some cut files decode (padded) as their library allows; none crash.
      EXPECT_TRUE(name.find(" cut") != std::string::npos) << "accepted";
    } catch (const EPicture& e) {
      EXPECT_FALSE(e.Message().empty());
    }
  }
}

}  // namespace
}  // namespace ssaver
