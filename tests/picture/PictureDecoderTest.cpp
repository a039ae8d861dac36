/*
 * Runs generated pictures through OpenPicture and DecodeUpright and compares the result with
 * colours known in advance. The bytes become a decoder, its Facts are checked, and DecodeUpright
 * then gives a view that is sampled while its two buffers are still in scope. Colour conversion is
 * measured against ImageMagick's own, and refusals must arrive as EPicture with a message. The
 * HEIF files for the canvas limits are assembled here box by box, because their item data has to
 * disagree with their properties.
 */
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
using ssaver::testing::ByteSpan;

using samples::FormatSample;
using samples::kQuadrants;
using samples::kSampleHeight;
using samples::kSampleWidth;
using samples::SamplePpm;

TEST(PictureDecoder, EveryFormatAndVariantDecodesUprightToItsColours) {
#ifdef _WIN32
  GTEST_SKIP() << "the samples are made by ImageMagick: this runs in the Linux build";
#endif
  for (const FormatSample& c : samples::FormatSamples()) {
    SCOPED_TRACE(c.name);
    // Magick and HeifFile return an empty string on failure, so a missing tool or codec shows up
    // here and not as a decoder fault.
    ASSERT_FALSE(c.bytes.empty()) << "the sample could not be made";
    const std::span<const std::uint8_t> bytes = ByteSpan(c.bytes);
    EXPECT_EQ(RecognisePicture(bytes), c.kind);
    const std::unique_ptr<TPictureDecoder> decoder = OpenPicture(bytes);
    const TPictureFacts& facts = decoder->Facts();
    EXPECT_EQ(facts.kind, c.kind);
    EXPECT_EQ(facts.takenAt, c.takenAt);
    // HEIF turns the picture itself while decoding: the size is as shown.
    const bool heif = c.kind == TPictureKind::Heif;
    // Orientations 5 to 8 exchange the sides, so a 64 x 32 sample is shown as 32 x 64. Facts give
    // the stored size, except for HEIF.
    const bool swapped = SwapsAxes(TOrientation(c.orientation));
    EXPECT_EQ(facts.orientation, heif ? TOrientation::Normal : TOrientation(c.orientation));
    EXPECT_EQ(facts.width, heif && swapped ? kSampleHeight : kSampleWidth);
    TPixelBuffer out, scratch;
    const TRgbView upright = DecodeUpright(*decoder, std::nullopt, out, scratch);
    ASSERT_EQ(upright.Width, swapped ? kSampleHeight : kSampleWidth);
    ASSERT_EQ(upright.Height, swapped ? kSampleWidth : kSampleHeight);
    const auto expected = samples::UprightQuadrants(c);
    // Quadrants run top left, top right, bottom left, bottom right. For a 64 x 32 view the sampled
    // points are x = 16 or 48 and y = 8 or 24.
    for (int q = 0; q < 4; ++q) {
      // The middle of each quadrant, away from the edges lossy codecs blur.
      const int x = upright.Width / 4 * (q % 2 ? 3 : 1), y = upright.Height / 4 * (q / 2 ? 3 : 1);
      const std::uint8_t* pixel = upright.Row(y) + 3 * x;
      for (int ch = 0; ch < 3; ++ch) {
        // The tolerance comes with the sample: 0 or near it for lossless formats, more for lossy
        // ones.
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
  // Orientation 6 makes the shown size differ from the stored one, so a box compared with the
  // wrong one of the two gives a wrong answer below.
  const std::string png = samples::PngWithExif(Magick({SamplePpm(kQuadrants)}, "{0} png24:-"),
                                               samples::ExifTiff(6, ""));
  const std::unique_ptr<TPictureDecoder> decoder = OpenPicture(ByteSpan(png));
  EXPECT_TRUE(NeedsScaling(decoder->Facts(), {20, 20}));
  EXPECT_FALSE(NeedsScaling(decoder->Facts(), {32, 64}));
  EXPECT_TRUE(NeedsScaling(decoder->Facts(), {64, 32}));  // upright it is 32 x 64
  TPixelBuffer out, scratch;
  const TRgbView fitted = DecodeUpright(*decoder, TSize{20, 20}, out, scratch);
  // The taller side decides the scale: 20 / 64 applied to the width of 32 gives 10.
  EXPECT_EQ(fitted.Width, 10);
  EXPECT_EQ(fitted.Height, 20);
  // Turned clockwise: the bottom-left (blue) quadrant comes to the top left.
  EXPECT_NEAR(fitted.Row(2)[2 * 3 + 2], 0xDC, 6);
}

// ΔE (CIE76) between two sRGB colours.
double DeltaE(const std::uint8_t* a, const std::uint8_t* b) {
  // Undoes the sRGB curve, converts to XYZ relative to the D65 white, then to Lab. White comes out
  // near L = 100: its Y is 1, the cube root is 1, and 116 - 16 = 100.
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
      // Below the threshold a straight line replaces the cube root. For black it gives 16 / 116,
      // so that L is 116 * 16 / 116 - 16 = 0.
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
  const std::string source = SamplePpm(kQuadrants);
  const std::vector<std::string> profiles = {p3, "/usr/share/color/icc/ghostscript/a98.icc"};
  for (const std::string& profile : profiles) {
    // The second profile belongs to a system package that may not be installed; the P3 one is
    // written above, so at least one profile is tested.
    if (!std::filesystem::exists(profile)) continue;
    for (const char* format : {"png24", "tiff", "jpg"}) {
      SCOPED_TRACE(profile + " " + format);
      // Without a profile of its own, the picture is only tagged with this one.
      const std::string tagged =
          Magick({source}, "{0} -profile " + profile + " -quality 100 " + format + ":-");
      const std::string file = folder.Write("tagged", tagged);
      // ImageMagick converts the same tagged file to sRGB and writes bare RGB bytes. Starting from
      // the encoded file keeps JPEG losses out of the comparison, as both sides decode the same
      // data.
      const std::string expected = Magick({}, file + " -profile " + srgb + " -depth 8 rgb:-");
      // This also stops the test when the command failed and returned nothing, before the loop
      // below indexes into the string.
      ASSERT_EQ(expected.size(), std::size_t(kSampleWidth) * kSampleHeight * 3);
      const std::unique_ptr<TPictureDecoder> decoder = OpenPicture(ByteSpan(tagged));
      // Without an embedded profile there would be nothing to convert and the comparison would not
      // test the conversion.
      ASSERT_FALSE(decoder->Facts().iccProfile.empty());
      EXPECT_TRUE(NeedsColourConversion(decoder->Facts().iccProfile, false));
      TPixelBuffer out, scratch;
      const TRgbView converted = DecodeUpright(*decoder, std::nullopt, out, scratch);
      // The worst pixel counts, not the average, so one bad area cannot hide among good ones.
      double worst = 0;
      for (int y = 0; y < kSampleHeight; ++y) {
        for (int x = 0; x < kSampleWidth; ++x) {
          const auto* want =
              reinterpret_cast<const std::uint8_t*>(&expected[(y * kSampleWidth + x) * 3]);
          worst = std::max(worst, DeltaE(converted.Row(y) + 3 * x, want));
        }
      }
      EXPECT_LE(worst, 2.0);
      // And the conversion did something: P3 red is redder than sRGB's.
      EXPECT_GT(converted.Row(kSampleHeight / 4)[kSampleWidth / 4 * 3], 0xDC + 8);
    }
  }
}

TEST(ColourConversion, SrgbAndUnusableProfilesLeavePixelsAlone) {
  EXPECT_FALSE(NeedsColourConversion("", false));
  EXPECT_FALSE(NeedsColourConversion(samples::SrgbProfile(), false));
  EXPECT_FALSE(NeedsColourConversion("not a profile at all", false));
  EXPECT_TRUE(NeedsColourConversion(samples::DisplayP3Profile(), false));
  std::uint8_t pixels[6] = {10, 20, 30, 200, 100, 50};
  // Two pixels in one row of 6 bytes. The next line looks at byte 4, the green of the second
  // pixel.
  ConvertToSrgb({pixels, 2, 1, 6}, samples::SrgbProfile(), false);
  EXPECT_EQ(pixels[4], 100);
}

TEST(PictureDecoder, CorruptAndOversizedFilesAreRefusedWithAReason) {
#ifdef _WIN32
  GTEST_SKIP() << "the samples are made by ImageMagick: this runs in the Linux build";
#endif
  // Names matter here: the loop below lets a file be accepted when its name contains " cut", and
  // at no other time.
  std::vector<std::pair<std::string, std::string>> bad = {
      {"empty", ""},
      {"text", "hello, this is no picture"},
  };
  for (const FormatSample& c : samples::FormatSamples()) {
    // Cut at a third: headers may survive, the data does not.
    bad.emplace_back(std::string(c.name) + " cut", c.bytes.substr(0, c.bytes.size() / 3));
    bad.emplace_back(std::string(c.name) + " header only", c.bytes.substr(0, 40));
  }
  // A PNG header claiming 70000 x 1 pixels, one claiming 20000 x 20000.
  const std::string png = Magick({SamplePpm(kQuadrants)}, "{0} png24:-");
  // 70000 x 1 has few pixels but a very long side, while 20000 x 20000 has 400 million pixels, so
  // the two test a side and an area.
  for (const auto& [w, h] : {std::pair{70000u, 1u}, std::pair{20000u, 20000u}}) {
    std::string huge = png;
    // The width starts at byte 16, after the signature (8), the chunk length (4) and the chunk
    // type (4); the height follows at 20. Both are big-endian: 70000 is 0x00011170 and is written
    // 00 01 11 70.
    for (int i = 0; i < 4; ++i) {
      huge[16 + i] = char(w >> (24 - 8 * i));
      huge[20 + i] = char(h >> (24 - 8 * i));
    }
    bad.emplace_back("PNG " + std::to_string(w) + "x" + std::to_string(h), huge);
  }
  // A single colour compresses well, so the file stays small although the picture it describes is
  // huge.
  bad.emplace_back("TIFF 20000x20000", Magick({}, "-size 20000x20000 xc:red -compress zip tiff:-"));
  for (const auto& [name, bytes] : bad) {
    SCOPED_TRACE(name);
    try {
      const std::unique_ptr<TPictureDecoder> decoder = OpenPicture(ByteSpan(bytes));
      TPixelBuffer out, scratch;
      // The view is dropped because what counts is whether opening or decoding throws. An
      // exception of another type is not caught here and fails the test.
      DecodeUpright(*decoder, std::nullopt, out, scratch);
      // Some cut files decode (padded) as their library allows; none crash.
      EXPECT_TRUE(name.find(" cut") != std::string::npos) << "accepted";
    } catch (const EPicture& e) {
      EXPECT_FALSE(e.Message().empty());
    }
  }
}

// HEIF boxes for the derived-image fixture below.
std::string Big(std::uint64_t value, int bytes) {
  // Writes the lowest `bytes` bytes of the value, highest first: Big(300, 2) gives 01 2C. Higher
  // bits are dropped, so the caller picks a width that fits.
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += char(value >> (8 * i));
  return out;
}
std::string Box(const char* type, const std::string& payload) {
  // The size field counts itself and the type as well, hence the 8: a payload of 12 bytes is
  // announced as 20.
  return Big(8 + payload.size(), 4) + type + payload;
}
std::string FullBox(const char* type, int version, const std::string& payload) {
  // One version byte, then three bytes of flags, which are 0 for the boxes built here.
  return Box(type, Big(version, 1) + Big(0, 3) + payload);
}

// A HEIF file whose primary item (2) is a `type` derived image ("grid" or
// "iovl") with data `derived`, stored in the idat box or in the mdat box,
// over one 64 x 64 HEVC tile (item 1). The item's properties say 64 x 64;
// only its data says what canvas it wants.
std::string HeifWithDerivedImage(const char* type, const std::string& derived, bool inIdat) {
  // Zeros, not real HEVC data. These files are opened and never decoded, so the tile has to exist
  // but need not be a picture.
  const std::string tile(16, '\0');
  // The configuration ends with a count of 0 arrays, so it carries no parameter sets.
  const std::string hvcC =
      Box("hvcC", Big(1, 1) + std::string(20, '\0') + Big(0xFF, 1) + Big(0, 1));
  const std::string ispe = FullBox("ispe", 0, Big(64, 4) + Big(64, 4));
  // Takes the file offset of the mdat contents, which itself depends on the size of this box; the
  // caller resolves that by building it twice.
  const auto meta = [&](std::uint64_t mdatData) {
    // Version 1 is needed because version 0 has no construction method field. Item 1 is found in
    // the file at mdatData. Item 2 is either at offset 0 of idat (method 1) or right after the
    // tile in mdat (method 0).
    const std::string iloc = FullBox(
        "iloc", 1,
        Big(0x44, 1) + Big(0x40, 1) + Big(2, 2) +  // 4-byte offsets, lengths and bases
            Big(1, 2) + Big(0, 2) + Big(0, 2) + Big(0, 4) + Big(1, 2) + Big(mdatData, 4) +
            Big(tile.size(), 4) + Big(2, 2) + Big(inIdat ? 1 : 0, 2) + Big(0, 2) + Big(0, 4) +
            Big(1, 2) + Big(inIdat ? 0 : mdatData + tile.size(), 4) + Big(derived.size(), 4));
    const std::string iinf =
        FullBox("iinf", 0,
                Big(2, 2) + FullBox("infe", 2, Big(1, 2) + Big(0, 2) + "hvc1" + '\0') +
                    FullBox("infe", 2, Big(2, 2) + Big(0, 2) + type + '\0'));
    // Properties are numbered from 1 in ipco order: hvcC is 1, the two ispe boxes 2 and 3. Item 1
    // gets 1, marked essential by the top bit of 0x81, and 2; item 2 gets 3. A property inserted
    // earlier would shift these numbers.
    const std::string iprp =
        Box("iprp", Box("ipco", hvcC + ispe + ispe) +
                        FullBox("ipma", 0,
                                Big(2, 4) + Big(1, 2) + Big(2, 1) + Big(0x81, 1) + Big(2, 1) +
                                    Big(2, 2) + Big(1, 1) + Big(3, 1)));
    // pitm makes item 2 the primary one, and the dimg reference says that it is derived from item
    // 1.
    return FullBox("meta", 0,
                   FullBox("hdlr", 0, Big(0, 4) + "pict" + std::string(12, '\0') + '\0') +
                       FullBox("pitm", 0, Big(2, 2)) + iloc + iinf +
                       FullBox("iref", 0, Box("dimg", Big(2, 2) + Big(1, 2) + Big(1, 2))) + iprp +
                       (inIdat ? Box("idat", derived) : ""));
  };
  const std::string ftyp = Box("ftyp", std::string("heic") + Big(0, 4) + "mif1heic");
  // Offsets have a fixed width of 4 bytes, so meta(0) is as long as the final box. The 8 is the
  // mdat header, which stands before the data.
  const std::uint64_t mdatData = ftyp.size() + meta(0).size() + 8;
  return ftyp + meta(mdatData) + Box("mdat", tile + (inIdat ? "" : derived));
}

TEST(PictureDecoder, HeifCanvasesBeyondTheLimitsAreRefusedBeforeDecoding) {
  // Grid: version, flags (bit 0: 32-bit sizes), rows - 1, columns - 1, size.
  // Overlay: version, flags, four fill values, size, each input's offsets.
  const auto grid = [](std::uint32_t w, std::uint32_t h, bool wide) {
    // The two bytes for rows - 1 and columns - 1 are 0, which makes a grid of one tile. 30000
    // still fits the 16-bit form of the size.
    return Big(0, 1) + Big(wide, 1) + Big(0, 2) + Big(w, wide ? 4 : 2) + Big(h, wide ? 4 : 2);
  };
  const auto overlay = [](std::uint32_t w, std::uint32_t h, bool wide) {
    // Eight zero bytes are the four 16-bit fill values. The last field is the single input's x and
    // y offset, 2 or 4 bytes each.
    return Big(0, 1) + Big(wide, 1) + std::string(8, '\0') + Big(w, wide ? 4 : 2) +
           Big(h, wide ? 4 : 2) + Big(0, wide ? 8 : 4);
  };
  struct Case {
    const char* name;
    std::string file;
    const char* refusal;  // nullptr: opens
  };
  const Case cases[] = {
      {"grid within the limits", HeifWithDerivedImage("grid", grid(64, 64, false), true), nullptr},
      {"overlay within the limits", HeifWithDerivedImage("iovl", overlay(64, 64, true), false),
       nullptr},
      {"grid 30000 x 30000", HeifWithDerivedImage("grid", grid(30000, 30000, false), true),
       "the picture is too big (30000 x 30000 pixels)"},
      {"overlay 30000 x 30000 in idat",
       HeifWithDerivedImage("iovl", overlay(30000, 30000, false), true),
       "the picture is too big (30000 x 30000 pixels)"},
      {"overlay 20000 x 20000, 32-bit sizes, in mdat",
       HeifWithDerivedImage("iovl", overlay(20000, 20000, true), false),
       "the picture is too big (20000 x 20000 pixels)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      const std::unique_ptr<TPictureDecoder> decoder = OpenPicture(ByteSpan(c.file));
      // Reaching this line means the file opened, which is right only for the cases without a
      // refusal text.
      EXPECT_EQ(c.refusal, nullptr) << "opened";
      EXPECT_EQ(decoder->Facts().width, 64);
    } catch (const EPicture& e) {
      // An error in a case that should open is compared with "(opens)", so it fails and the output
      // shows the actual message.
      EXPECT_EQ(e.Message(), c.refusal ? c.refusal : "(opens)");
    }
  }
}

}  // namespace
}  // namespace ssaver
