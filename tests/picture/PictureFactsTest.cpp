/*
 * Checks that a picture's facts can be read without decoding it, from bytes in memory and from a
 * file. Most cases run the same bytes through ReadPictureFacts and ReadPictureFileFacts and expect
 * the same answer. Three outcomes are kept apart: no value for bytes that are no picture, a value
 * with `unreadable` set for a broken or unsupported picture, and an exception for a file that
 * cannot be opened.
 */
#include "picture/PictureFactsReading.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/Bytes.h"
#include "tests/support/Failures.h"
#include "tests/support/Files.h"
#include "tests/toolkit/JpegSamples.h"

namespace ssaver {
namespace {

using ssaver::testing::BytesOf;
using ssaver::testing::MessageOf;
using ssaver::testing::ScratchFolder;

// A COM segment of n payload bytes (n + 2 <= 65535).
std::string Comment(std::size_t n) {
  // The length field counts its own two bytes: 65000 payload bytes give 65002, written FD EA. A
  // payload above 65533 would overflow the 16 bits.
  const std::size_t length = n + 2;
  return std::string("\xFF\xFE", 2) + static_cast<char>(length >> 8) +
         static_cast<char>(length & 0xFF) + std::string(n, 'c');
}

// Facts read from the bytes and from a file of them agree: the file's header
// is read in pieces, so segments that cross a piece must come out whole.
TEST(PictureFacts, HeaderAndExifFromBytesAndFromAFile) {
  const std::string plain = samples::EncodeJpeg(samples::MakeTestImage(40, 30));
  const std::string exif = samples::WithExif(plain, 6, "2021:07:04 10:20:30");
  // 128 KiB of comments before the EXIF segment: past the first pieces.
  const std::string far =
      exif.substr(0, 2) + Comment(65000) + Comment(65000) + Comment(100) + exif.substr(2);
  const struct {
    // The far case puts 65004 + 65004 + 104 = 130112 bytes of comment segments ahead of the EXIF
    // one.
    const char* what;
    std::string bytes;
    std::int32_t width, height;
    TOrientation orientation;
    std::string takenAt;
  } cases[] = {
      {"no EXIF", plain, 40, 30, TOrientation::Normal, ""},
      {"orientation and date", exif, 40, 30, TOrientation::Rotate90, "2021:07:04 10:20:30"},
      {"big-endian EXIF", samples::WithExif(plain, 8, "", true), 40, 30, TOrientation::Rotate270,
       ""},
      {"a camera without a clock", samples::WithExif(plain, 0, "0000:00:00 00:00:00"), 40, 30,
       TOrientation::Normal, ""},
      {"EXIF behind 128 KiB of comments", far, 40, 30, TOrientation::Rotate90,
       "2021:07:04 10:20:30"},
      // Only the header is read: a size no decoder would take is still told.
      {"the frame header's size", samples::WithFrameSize(plain, 65000, 65000), 65000, 65000,
       TOrientation::Normal, ""},
  };
  ScratchFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder.Write("picture.jpg", c.bytes);
    // Both readers get the same expectations, so a difference between them fails on one side.
    for (const std::optional<TPictureFacts>& facts :
         {ReadPictureFacts(BytesOf(c.bytes)), ReadPictureFileFacts(path)}) {
      ASSERT_TRUE(facts.has_value());
      EXPECT_EQ(facts->kind, TPictureKind::Jpeg);
      EXPECT_EQ(facts->width, c.width);
      EXPECT_EQ(facts->height, c.height);
      EXPECT_EQ(facts->orientation, c.orientation);
      // The date is passed on as the text stored in EXIF, but an all-zero one counts as no date
      // and gives an empty string.
      EXPECT_EQ(facts->takenAt, c.takenAt);
    }
  }
}

TEST(PictureFacts, BytesThatAreNoPictureHaveNoneAndBrokenOnesAReason) {
  const std::string jpeg = samples::EncodeJpeg(samples::MakeTestImage(40, 30));
  // The last entry shows that a start-of-image marker alone is not enough to be taken for a JPEG.
  const std::string none[] = {"", "\xFF", "not a picture at all", std::string("\xFF\xD8", 2)};
  // The second one announces a segment of 60002 bytes, but only 3996 follow its marker and length.
  const std::string broken[] = {
      jpeg.substr(0, 100),                                          // ends inside the header
      std::string("\xFF\xD8", 2) + Comment(60000).substr(0, 4000),  // a cut segment
  };
  ScratchFolder folder;
  for (const std::string& bytes : none) {
    SCOPED_TRACE(bytes.size());
    EXPECT_FALSE(ReadPictureFacts(BytesOf(bytes)).has_value());
    EXPECT_FALSE(ReadPictureFileFacts(folder.Write("x", bytes)).has_value());
  }
  for (const std::string& bytes : broken) {
    // The sizes differ between the cases, so the number in a failure message tells which one it
    // was.
    SCOPED_TRACE(bytes.size());
    for (const std::optional<TPictureFacts>& facts :
         {ReadPictureFacts(BytesOf(bytes)), ReadPictureFileFacts(folder.Write("x", bytes))}) {
      // A damaged JPEG still has its kind told, so callers can tell it from a file that is no
      // picture.
      ASSERT_TRUE(facts.has_value());
      EXPECT_EQ(facts->kind, TPictureKind::Jpeg);
      EXPECT_FALSE(facts->unreadable.empty());
    }
  }
}

TEST(PictureFacts, AJpegOfTwelveBitSamplesIsUnreadableForThatReason) {
  std::string jpeg = samples::EncodeJpeg(samples::MakeTestImage(40, 30));
  // Finds the baseline frame header. The two bytes of marker and two of length come first, so the
  // sample precision is at offset 4.
  const std::size_t frame = jpeg.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  jpeg[frame + 1] = '\xC1';  // extended sequential: 12 bits are legal there
  jpeg[frame + 4] = 12;
  const std::optional<TPictureFacts> facts = ReadPictureFacts(BytesOf(jpeg));
  ASSERT_TRUE(facts.has_value());
  EXPECT_EQ(facts->unreadable, "12-bit samples are not supported");
}

TEST(PictureFacts, AFileThatCannotBeOpenedIsAnError) {
  ScratchFolder folder;
  const std::string path = folder.File("missing.jpg");
  // rfind with position 0 matches at the start only, so this tests a prefix and leaves whatever
  // follows the path in the message open.
  EXPECT_EQ(MessageOf([&] { ReadPictureFileFacts(path); }).rfind("Cannot open file " + path, 0),
            0u);
}

}  // namespace
}  // namespace ssaver
