// A JPEG file without its metadata: which segments go and which stay, the
// picture's data untouched (the same pixels), and files whose segments cannot
// be followed.
#include "picture/jpeg/JpegMetadata.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/toolkit/JpegSamples.h"

namespace ssaver {
namespace {

std::optional<std::string> Strip(const std::string& jpeg) {
  return WithoutJpegMetadata({reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size()});
}

std::string Segment(std::uint8_t marker, const std::string& payload) {
  const std::size_t length = payload.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                     static_cast<char>(length & 0xFF)} +
         payload;
}

// Where libjpeg's JFIF segment ends: metadata goes after it.
std::size_t AfterApp0(const std::string& jpeg) {
  return 4 + ((std::size_t(std::uint8_t(jpeg[4])) << 8) | std::uint8_t(jpeg[5]));
}

const std::string kIcc = Segment(0xE2, std::string("ICC_PROFILE\0\1\1", 14) + "profile bytes");
const std::string kAdobe = Segment(0xEE, std::string("Adobe\0\x64\0\0\0\0\1", 12));
// Everything that describes the picture, GPS included.
const std::vector<std::string> kMetadata = {
    Segment(0xE1, std::string("Exif\0\0", 6) + "MM GPS 48.8584 N"),
    Segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29) + "<x:xmpmeta/>"),
    Segment(0xED, std::string("Photoshop 3.0\0", 14) + "8BIM IPTC"),
    Segment(0xFE, "a comment"),
    Segment(0xE2, std::string("MPF\0", 4) + "II*"),
    Segment(0xEC, "Ducky"),
};

TEST(JpegMetadata, DropsWhatDescribesThePictureAndKeepsWhatDecodingNeeds) {
  for (const auto kind :
       {samples::JpegKind::Baseline, samples::JpegKind::Progressive, samples::JpegKind::Gray}) {
    SCOPED_TRACE(static_cast<int>(kind));
    // Noise gives entropy-coded data full of stuffed 0xFF bytes.
    const std::string plain = samples::EncodeJpeg(samples::MakeNoisyImage(48, 40), kind);
    const std::size_t at = AfterApp0(plain);
    std::string with = plain.substr(0, at) + kIcc;
    for (const std::string& segment : kMetadata) with += segment;
    with += kAdobe + plain.substr(at);
    // A phone's second picture after the end of the image.
    with += "\xFF\xD8 a video that knows where it was shot";

    const std::optional<std::string> stripped = Strip(with);
    ASSERT_TRUE(stripped);
    EXPECT_EQ(*stripped, plain.substr(0, at) + kIcc + kAdobe + plain.substr(at));
    EXPECT_EQ(samples::DecodeJpeg(*stripped).rgb, samples::DecodeJpeg(plain).rgb);
    // Nothing left to drop: the same bytes.
    EXPECT_EQ(Strip(plain), plain);
  }
}

TEST(JpegMetadata, SegmentsBetweenScansAndFillBytes) {
  const std::string progressive =
      samples::EncodeJpeg(samples::MakeNoisyImage(32, 32), samples::JpegKind::Progressive);
  // A comment before the second scan, and fill bytes before a marker.
  const std::size_t second = progressive.find("\xFF\xDA", progressive.find("\xFF\xDA") + 2);
  ASSERT_NE(second, std::string::npos);
  const std::string with = progressive.substr(0, second) + Segment(0xFE, "between scans") +
                           "\xFF\xFF" + progressive.substr(second);
  EXPECT_EQ(Strip(with), progressive.substr(0, second) + "\xFF\xFF" + progressive.substr(second));
}

TEST(JpegMetadata, FilesWhoseSegmentsCannotBeFollowed) {
  const std::string plain = samples::EncodeJpeg(samples::MakeTestImage(16, 16));
  EXPECT_FALSE(Strip(""));
  EXPECT_FALSE(Strip("GIF89a"));
  // A segment longer than the file, a length below its own two bytes.
  EXPECT_FALSE(Strip(plain.substr(0, 2) + "\xFF\xE1\x7F\xFF" + "Exif"));
  EXPECT_FALSE(Strip(plain.substr(0, 2) + std::string("\xFF\xFE\x00\x01", 4) + plain.substr(2)));
  // Cut short in its data: kept up to the cut, as decoders show what is there.
  const std::string cut = plain.substr(0, plain.size() - 20);
  EXPECT_EQ(Strip(cut), cut);
}

}  // namespace
}  // namespace ssaver
