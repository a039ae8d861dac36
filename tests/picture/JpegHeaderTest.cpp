// A JPEG's header read without a decoder: the EXIF payload and the frame's
// stored size, within the segments' bounds.
#include "picture/jpeg/JpegHeader.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/toolkit/JpegSamples.h"

namespace ssaver {
namespace {

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(JpegHeader, TheFrameSizeOfEveryKind) {
  for (const auto kind : {samples::JpegKind::Baseline, samples::JpegKind::Progressive,
                          samples::JpegKind::Gray, samples::JpegKind::AdobeCmyk}) {
    SCOPED_TRACE(static_cast<int>(kind));
    // After an EXIF segment that turns it: the size is the stored one.
    const std::string jpeg = samples::WithExif(
        samples::EncodeJpeg(samples::MakeNoisyImage(37, 21), kind), 6, "2020:01:02 03:04:05");
    const std::optional<TJpegFrameSize> size = JpegFrameSize(Bytes(jpeg));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->Width, 37);
    EXPECT_EQ(size->Height, 21);
  }
  const std::string plain = samples::EncodeJpeg(samples::MakeNoisyImage(16, 16));
  const std::size_t frame = plain.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  // Cut inside the frame header, a side of 0, no JPEG at all.
  EXPECT_FALSE(JpegFrameSize(Bytes(plain.substr(0, frame + 6))));
  EXPECT_FALSE(JpegFrameSize(Bytes(samples::WithFrameSize(plain, 0, 16))));
  EXPECT_FALSE(JpegFrameSize(Bytes(std::string("GIF89a"))));
}

TEST(JpegHeader, ThePayloadStaysWithinItsSegment) {
  const std::string camera = samples::WithExif(samples::EncodeJpeg(samples::MakeNoisyImage(16, 16)),
                                               1, "2020:01:02 03:04:05");
  const std::size_t app1 = camera.find("\xFF\xE1");
  ASSERT_NE(app1, std::string::npos);
  // A length past the end of the file finds nothing.
  std::string cut = camera.substr(0, app1 + 10);
  cut[app1 + 2] = '\x7F';
  EXPECT_TRUE(JpegExifPayload(Bytes(cut)).empty());
}

TEST(JpegHeader, AnIccProfileIsFoundBeforeTheFirstScanOnly) {
  const std::string plain = samples::EncodeJpeg(samples::MakeNoisyImage(16, 16));
  const std::string icc = std::string("\xFF\xE2\x00\x14ICC_PROFILE\0\1\1", 18) + "abcd";
  const std::size_t scan = plain.find("\xFF\xDA");
  ASSERT_NE(scan, std::string::npos);
  EXPECT_FALSE(JpegCarriesIccProfile(Bytes(plain)));
  EXPECT_TRUE(JpegCarriesIccProfile(Bytes(plain.substr(0, 2) + icc + plain.substr(2))));
  // Another APP2 (a multi-picture index) is no profile.
  const std::string mpf = std::string("\xFF\xE2\x00\x08MPF\0II", 10);
  EXPECT_FALSE(JpegCarriesIccProfile(Bytes(plain.substr(0, 2) + mpf + plain.substr(2))));
}

}  // namespace
}  // namespace ssaver
