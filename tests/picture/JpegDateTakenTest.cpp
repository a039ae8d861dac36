// A fitted picture's EXIF: only the date taken, read back by the project's
// EXIF reader; everything else (GPS, orientation) gone; no date, no segment.
#include "picture/jpeg/JpegDateTaken.h"
#include "picture/jpeg/JpegHeader.h"

#include <gtest/gtest.h>

#include <string>

#include "picture/Exif.h"
#include "tests/toolkit/JpegSamples.h"

namespace ssaver {
namespace {

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

picture_detail::ExifFacts FactsOf(const std::string& jpeg) {
  return picture_detail::ReadExifFacts(JpegExifPayload(Bytes(jpeg)));
}

TEST(JpegDateTaken, KeepsOnlyTheDateInEitherByteOrder) {
  const std::string plain = samples::EncodeJpeg(samples::MakeNoisyImage(24, 16));
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian);
    // A camera's segment: turned, dated; the date is read from it first.
    const std::string camera = samples::WithExif(plain, 6, "2021:07:14 09:30:05", bigEndian);
    const picture_detail::ExifFacts read = FactsOf(camera);
    ASSERT_EQ(read.takenAt, "2021:07:14 09:30:05");
    ASSERT_EQ(read.orientation, TOrientation::Rotate90);

    const std::optional<std::string> kept = WithOnlyDateTaken(Bytes(camera), read.takenAt);
    ASSERT_TRUE(kept);
    const picture_detail::ExifFacts facts = FactsOf(*kept);
    EXPECT_EQ(facts.takenAt, "2021:07:14 09:30:05");
    EXPECT_EQ(facts.orientation, TOrientation::Normal);
    // The segment holds the date and the two directories, nothing more.
    EXPECT_EQ(JpegExifPayload(Bytes(*kept)).size(), 6u + 64u);
    EXPECT_EQ(samples::DecodeJpeg(*kept).rgb, samples::DecodeJpeg(plain).rgb);
  }
}

TEST(JpegDateTaken, NoDateNoSegment) {
  const std::string plain = samples::EncodeJpeg(samples::MakeNoisyImage(16, 16));
  for (const std::string& takenAt :
       {std::string(), std::string("    :  :     :  :  "), std::string("2021:07:14"),
        std::string("2021-07-14 09:30:05")}) {
    SCOPED_TRACE(takenAt);
    EXPECT_EQ(WithOnlyDateTaken(Bytes(plain), takenAt), plain);
  }
  EXPECT_FALSE(WithOnlyDateTaken(Bytes(std::string("not a jpeg")), "2021:07:14 09:30:05"));
  EXPECT_TRUE(JpegExifPayload(Bytes(plain)).empty());
}

}  // namespace
}  // namespace ssaver
