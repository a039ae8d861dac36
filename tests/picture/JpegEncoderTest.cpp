/*
 * Compresses RGB views with EncodeJpeg and judges the result from outside: by the markers in its
 * bytes, by our decoder's report of the sampling, and by the pixels a test helper decodes. The
 * views only point at pixels owned by the tests, so those arrays have to live through each call.
 * Further checks cover padded rows and an empty view.
 */
#include "picture/jpeg/JpegEncoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "picture/jpeg/JpegDecoder.h"
#include "tests/support/Bytes.h"
#include "tests/toolkit/JpegSamples.h"

namespace ssaver {
namespace {

using ssaver::testing::ByteSpan;

TEST(EncodeJpeg, WritesABaselineFileWithTheChosenSamplingAndNoMetadata) {
  samples::RgbImage image = samples::MakeTestImage(97, 61);
  const TRgbView view{image.rgb.data(), image.width, image.height, std::size_t(image.width) * 3};
  struct Case {
    TChromaSampling sampling;
    TChroma expected;
  };
  for (const Case c : {Case{TChromaSampling::Quarter420, TChroma::Quarter420},
                       Case{TChromaSampling::Full444, TChroma::Full444}}) {
    SCOPED_TRACE(int(c.expected));
    const std::string jpeg = EncodeJpeg(view, 90, c.sampling);
    EXPECT_EQ(TJpegDecoder(ByteSpan(jpeg)).Chroma(), c.expected);
    // Inside compressed scan data a 0xFF byte is followed by 0x00 or a restart marker, so the scan
    // cannot produce these pairs by chance.
    EXPECT_NE(jpeg.find("\xFF\xC0"), std::string::npos);  // baseline frame
    EXPECT_EQ(jpeg.find("\xFF\xC2"), std::string::npos);  // no progressive one
    EXPECT_EQ(jpeg.find("\xFF\xE1"), std::string::npos);  // no EXIF
    const samples::RgbImage back = samples::DecodeJpeg(jpeg);
    ASSERT_EQ(back.width, 97);
    ASSERT_EQ(back.height, 61);
    int worst = 0;
    for (std::size_t i = 0; i < back.rgb.size(); ++i) {
      // Bytes are promoted to int before subtracting, so negative differences survive until abs.
      worst = std::max(worst, std::abs(back.rgb[i] - image.rgb[i]));
    }
    EXPECT_LE(worst, 12);
  }
  // Quality is honoured (and clamped).
  EXPECT_LT(EncodeJpeg(view, 20).size(), EncodeJpeg(view, 95).size());
  EXPECT_EQ(EncodeJpeg(view, 0), EncodeJpeg(view, 1));
  EXPECT_EQ(EncodeJpeg(view, 1000), EncodeJpeg(view, 100));
}

TEST(EncodeJpeg, RowsAreTakenAtTheirStride) {
  // Two rows 16 bytes apart, padding filled with what must not be read.
  std::uint8_t padded[2][16];
  // Four pixels take 12 bytes; the other 4 are padding. An encoder assuming packed rows would
  // start the second row in the 255s and miss the tolerance of 2.
  for (auto& row : padded) {
    for (int i = 0; i < 16; ++i) row[i] = i < 12 ? 100 : 255;
  }
  const std::string jpeg = EncodeJpeg({&padded[0][0], 4, 2, 16}, 100, TChromaSampling::Full444);
  const samples::RgbImage back = samples::DecodeJpeg(jpeg);
  ASSERT_EQ(back.width, 4);
  for (std::uint8_t v : back.rgb) EXPECT_NEAR(v, 100, 2);
}

TEST(EncodeJpeg, NothingToEncodeRaisesThePictureError) {
  EXPECT_THROW(EncodeJpeg({}, 90), EJPEG);
}

}  // namespace
}  // namespace ssaver
