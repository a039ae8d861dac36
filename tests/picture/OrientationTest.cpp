/*
 * Checks orientation at two levels: turning a small pixel view by each of the eight EXIF tags, and
 * reading the tag out of JPEG bytes. The expected layouts are spelled out by hand, so the turning
 * is checked without help from other code. Whole files go through TJpegDecoder, while damaged
 * payloads go straight to ExifOrientation and must fall back to Normal.
 */
#include "picture/Orientation.h"

#include <gtest/gtest.h>

#include <string>

#include "picture/Exif.h"
#include "picture/jpeg/JpegDecoder.h"
#include "tests/support/Bytes.h"
#include "tests/toolkit/JpegSamples.h"

namespace ssaver {
namespace {

using ssaver::testing::ByteSpan;

TEST(ApplyOrientation, TurnsAnAsymmetricPictureAsEachTagSays) {
  // a b c
  // d e f   (each pixel's red byte is its letter)
  std::uint8_t pixels[2][9];
  // Red holds the letter and green the index, so comparing the two after the turn shows whether a
  // pixel's channels stayed together.
  for (int i = 0; i < 6; ++i) {
    pixels[i / 3][(i % 3) * 3] = static_cast<std::uint8_t>('a' + i);
    pixels[i / 3][(i % 3) * 3 + 1] = static_cast<std::uint8_t>(i);
    pixels[i / 3][(i % 3) * 3 + 2] = 0;
  }
  const TRgbView source{&pixels[0][0], 3, 2, 9};
  // Indexed by tag, with slot 0 unused because tags start at 1. Tag 6 turns clockwise: the left
  // column read upwards, d then a, becomes the top row.
  const char* const expected[9] = {"",         "abc/def",  "cba/fed",  "fed/cba", "def/abc",
                                   "ad/be/cf", "da/eb/fc", "fc/eb/da", "cf/be/ad"};
  for (int tag = 1; tag <= 8; ++tag) {
    SCOPED_TRACE(tag);
    TPixelBuffer buffer;
    const TRgbView turned = ApplyOrientation(source, static_cast<TOrientation>(tag), buffer);
    std::string seen;
    for (int y = 0; y < turned.Height; ++y) {
      if (y > 0) seen += '/';
      for (int x = 0; x < turned.Width; ++x) {
        const std::uint8_t* p = turned.Row(y) + 3 * x;
        seen += static_cast<char>(p[0]);
        EXPECT_EQ(p[1], p[0] - 'a');  // the pixel moved whole
      }
    }
    EXPECT_EQ(seen, expected[tag]);
    EXPECT_EQ(SwapsAxes(static_cast<TOrientation>(tag)), tag >= 5);
  }
}

TEST(ExifOrientation, ReadsTheTagInEitherByteOrderAndIgnoresWhatIsNotOne) {
  const std::string jpeg = samples::EncodeJpeg(samples::MakeFlatImage(16, 8, 1, 2, 3));
  for (int tag = 1; tag <= 8; ++tag) {
    for (const bool bigEndian : {true, false}) {
      SCOPED_TRACE(::testing::Message() << tag << (bigEndian ? " MM" : " II"));
      EXPECT_EQ(
          TJpegDecoder(ByteSpan(samples::WithExifOrientation(jpeg, tag, bigEndian))).Orientation(),
          static_cast<TOrientation>(tag));
    }
  }
  // The APP1 payload of a tagged file: FF D8, FF E1, length (2), then the payload.
  const std::string tagged = samples::WithExifOrientation(jpeg, 6);
  const std::string payload =
      tagged.substr(6, (std::uint8_t(tagged[4]) << 8 | std::uint8_t(tagged[5])) - 2);
  // The intact payload must read as 6 first, or Normal for the damaged copies below would prove
  // nothing.
  ASSERT_EQ(ExifOrientation(ByteSpan(payload)), TOrientation::Rotate90);
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string wrongType = payload;
  // 6 bytes of "Exif\0\0", 8 of TIFF header and 2 of entry count lead to the first entry; its type
  // field follows the two-byte tag, so +3 is the type's second byte.
  wrongType[6 + 8 + 2 + 3] = 4;  // LONG instead of SHORT
  const Case cases[] = {
      {"no EXIF", jpeg},
      {"value 0", samples::WithExifOrientation(jpeg, 0)},
      {"value 9", samples::WithExifOrientation(jpeg, 9)},
      {"value 0x0106", samples::WithExifOrientation(jpeg, 0x0106)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TJpegDecoder(ByteSpan(c.bytes)).Orientation(), TOrientation::Normal);
  }
  // In turn: nothing, the prefix without a TIFF header, a cut 4 bytes into the first entry (6 + 8
  // + 2 + 4 = 20), a wrong type, and an unknown byte order mark.
  for (const std::string& bad : {std::string(), payload.substr(0, 6), payload.substr(0, 20),
                                 wrongType, std::string("Exif\0\0XX\0*", 10)}) {
    EXPECT_EQ(ExifOrientation(ByteSpan(bad)), TOrientation::Normal);
  }
}

TEST(ExifOrientation, AnUnreadableJpegRaisesThePictureError) {
  EXPECT_THROW(TJpegDecoder(ByteSpan("not a JPEG")).Orientation(), EJPEG);
}

}  // namespace
}  // namespace ssaver
