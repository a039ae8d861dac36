#include "toolkit/JPEGImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <jerror.h>

#include "platform/Format.h"
#include "tests/toolkit/JpegSamples.h"

namespace ssaver {
namespace {

using samples::EncodeJpeg;
using samples::JpegKind;
using samples::MakeFlatImage;
using samples::MakeTestImage;
using samples::RgbImage;

TMemoryStream StreamOf(const std::string& bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  stream.SetPosition(0);
  return stream;
}

void Load(TJPEGImage& picture, const std::string& bytes) {
  TMemoryStream stream = StreamOf(bytes);
  picture.LoadFromStream(stream);
}

// Largest difference of any channel of any pixel between picture and image.
int MaxDifference(const TJPEGImage& picture, const RgbImage& image) {
  const TRgbPixels pixels = picture.Pixels();
  int worst = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* got = pixels.Data + std::size_t(y) * pixels.Stride + 3 * std::size_t(x);
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(got[c] - image.At(x, y)[c]));
    }
  }
  return worst;
}

int CodeOfFailedLoad(const std::string& bytes) {
  TJPEGImage picture;
  try {
    Load(picture, bytes);
  } catch (const EJPEG& error) {
    EXPECT_EQ(error.Message(), FormatText("JPEG error #%d", error.MessageCode()));
    EXPECT_TRUE(picture.Empty());
    return error.MessageCode();
  }
  ADD_FAILURE() << "loaded without error";
  return -1;
}

TEST(JPEGImage, StartsEmpty) {
  TJPEGImage picture;
  EXPECT_TRUE(picture.Empty());
  EXPECT_EQ(picture.Width(), 0);
  EXPECT_EQ(picture.Height(), 0);
  EXPECT_EQ(picture.Pixels().Data, nullptr);
}

TEST(JPEGImage, DecodesEveryKindToRgb) {
  const RgbImage image = MakeTestImage(67, 45);
  struct Case {
    JpegKind kind;
    const char* name;
  };
  for (const Case c :
       {Case{JpegKind::Baseline, "baseline"}, Case{JpegKind::Progressive, "progressive"},
        Case{JpegKind::AdobeCmyk, "Adobe CMYK"}}) {
    SCOPED_TRACE(c.name);
    TJPEGImage picture;
    Load(picture, EncodeJpeg(image, c.kind));
    ASSERT_FALSE(picture.Empty());
    EXPECT_EQ(picture.Width(), 67);
    EXPECT_EQ(picture.Height(), 45);
    EXPECT_EQ(picture.Pixels().Stride, 67u * 3);
    EXPECT_LE(MaxDifference(picture, image), 8);
    EXPECT_EQ(picture.WarningCount(), 0);
  }
}

TEST(JPEGImage, GrayPicturesComeOutAsEqualChannels) {
  TJPEGImage picture;
  Load(picture, EncodeJpeg(MakeFlatImage(16, 16, 0, 90, 0), JpegKind::Gray));
  const TRgbPixels pixels = picture.Pixels();
  for (int i = 0; i < 16 * 16; ++i) {
    const std::uint8_t* p = pixels.Data + 3 * i;
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
    EXPECT_NEAR(p[0], 90, 2);
  }
}

TEST(JPEGImage, ReadsFromThePositionToTheEndOfAnyStream) {
  const std::string jpeg = EncodeJpeg(MakeFlatImage(8, 4, 200, 10, 10));
  TMemoryStream memory = StreamOf("garbage in front" + jpeg);
  memory.SetPosition(16);
  TJPEGImage picture;
  picture.LoadFromStream(memory);
  EXPECT_EQ(picture.Width(), 8);
  EXPECT_EQ(memory.Position(), memory.Size());

  const std::string path = (std::filesystem::temp_directory_path() /
                            ("ssaver-jpeg-" + std::to_string(std::random_device()()) + ".jpg"))
                               .string();
  {
    TFileStream out(path, FileOpen::Create, FileShare::Exclusive);
    out.WriteBuffer(jpeg.data(), static_cast<std::int64_t>(jpeg.size()));
  }
  {
    TFileStream file(path, FileOpen::Read, FileShare::DenyWrite);
    TJPEGImage fromFile;
    fromFile.LoadFromStream(file);
    EXPECT_EQ(fromFile.Width(), 8);
    EXPECT_EQ(fromFile.Height(), 4);
  }
  std::remove(path.c_str());
}

TEST(JPEGImage, UndecodableDataRaisesThePictureErrorWithLibjpegsCode) {
  const std::string good = EncodeJpeg(MakeTestImage(32, 32));
  struct Case {
    const char* name;
    std::string bytes;
    int code;
  };
  const Case cases[] = {
      {"empty stream", "", JERR_INPUT_EMPTY},
      {"not a JPEG", "GIF89a and more bytes", JERR_NO_SOI},
      {"a lone start marker", "\xFF\xD8", JERR_NO_IMAGE},
      {"header cut before the frame", good.substr(0, 30), JERR_NO_IMAGE},
      {"frame of width 0", samples::WithFrameSize(good, 0, 32), JERR_EMPTY_IMAGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CodeOfFailedLoad(c.bytes), c.code);
  }
}

TEST(JPEGImage, AFailedLoadKeepsThePictureHeldBefore) {
  TJPEGImage picture;
  Load(picture, EncodeJpeg(MakeFlatImage(10, 6, 0, 0, 250)));
  const std::uint8_t* before = picture.Pixels().Data;
  EXPECT_THROW(Load(picture, "not a picture"), EJPEG);
  EXPECT_EQ(picture.Width(), 10);
  EXPECT_EQ(picture.Height(), 6);
  EXPECT_EQ(picture.Pixels().Data, before);
}

TEST(JPEGImage, ATruncatedFileIsShownAsDecodedWithWarningsAndNothingPrinted) {
  const RgbImage image = MakeTestImage(128, 128);
  const std::string jpeg = EncodeJpeg(image);
  TJPEGImage picture;
  ::testing::internal::CaptureStderr();
  Load(picture, jpeg.substr(0, jpeg.size() * 2 / 3));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(picture.Width(), 128);
  EXPECT_EQ(picture.Height(), 128);
  EXPECT_GT(picture.WarningCount(), 0);
  // The first rows were in the file and decode as they would have.
  RgbImage top = image;
  top.height = 16;
  EXPECT_LE(MaxDifference(picture, top), 8);
}

TEST(JPEGImage, PicturesOverTheSizeCapAreRefusedBeforeDecoding) {
  const std::string small = EncodeJpeg(MakeTestImage(16, 16));
  const int tooBig = JpegImageTooBigCode();
  EXPECT_EQ(tooBig, JERR_IMAGE_TOO_BIG);
  struct Case {
    std::uint16_t width;
    std::uint16_t height;
  };
  // 11586^2 is the first square above 2^27; 65500 is libjpeg's own limit.
  for (const Case c : {Case{11586, 11586}, Case{16385, 8192}, Case{65500, 65500}, Case{65535, 2}}) {
    SCOPED_TRACE(::testing::PrintToString(c.width) + "x" + ::testing::PrintToString(c.height));
    EXPECT_EQ(CodeOfFailedLoad(samples::WithFrameSize(small, c.width, c.height)), tooBig);
  }
  static_assert(kMaxPicturePixels == 134217728);
}

TEST(JPEGImage, AnEndlessRunOfScansIsRefusedAfterTheScanLimit) {
  const std::string progressive = EncodeJpeg(MakeTestImage(24, 24), JpegKind::Progressive);
  const int scans = samples::CountScans(progressive);
  ASSERT_GT(scans, 1);

  // A few repeated scans: libjpeg warns, the picture loads.
  TJPEGImage picture;
  Load(picture, samples::WithRepeatedLastScan(progressive, 20));
  EXPECT_EQ(picture.Width(), 24);

  const std::string endless = samples::WithRepeatedLastScan(progressive, kMaxJpegScans - scans + 1);
  EXPECT_EQ(samples::CountScans(endless), kMaxJpegScans + 1);
  EXPECT_EQ(CodeOfFailedLoad(endless), JpegBadProgressionCode());
  const std::string atLimit = samples::WithRepeatedLastScan(progressive, kMaxJpegScans - scans);
  Load(picture, atLimit);
  EXPECT_EQ(picture.Height(), 24);
}

}  // namespace
}  // namespace ssaver
