/*
 * Feeds encoded samples to the JPEG picture class and checks the pixels, sizes, warnings and error
 * codes that come out. Samples are built in memory, some then patched or cut to provoke a given
 * error, and pass through a stream into the load. Failing samples go through one helper that
 * returns the error's code and checks that a fresh picture stays empty. The placement tests set a
 * viewport first, because the load decides from it which pixels to hold, then draw the result
 * centred on a test canvas and compare it with the expected picture.
 */
#include "picture/JPEGImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <jerror.h>

#include "platform/Format.h"
#include "tests/toolkit/JpegSamples.h"
#include "tests/toolkit/TestCanvas.h"

namespace ssaver {
namespace {

using samples::EncodeJpeg;
using samples::JpegKind;
using samples::MakeFlatImage;
using samples::MakeTestImage;
using samples::RgbImage;

// Writing leaves the position at the end, and loading reads from the position onwards, so the
// stream is rewound before it is handed out.
TMemoryStream StreamOf(const std::string& bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  stream.SetPosition(0);
  return stream;
}

// The stream is gone when this returns, so the pixels examined afterwards must belong to the
// picture.
void Load(TJPEGImage& picture, const std::string& bytes) {
  TMemoryStream stream = StreamOf(bytes);
  picture.LoadFromStream(stream);
}

// Largest difference of any channel of any pixel between picture and image.
int MaxDifference(const TJPEGImage& picture, const RgbImage& image) {
  // The bounds come from the image, not the picture, so an image cut to fewer rows compares just
  // the top of the picture. The picture must hold at least those rows and columns, starting at its
  // first pixel. Rows are stepped by Stride because they may be padded.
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

// Returns the code of the error a load raises, having checked that the message carries that code
// and that the picture is still empty. A load that succeeds fails the test and returns -1; an
// exception of another type passes through to the test framework.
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
    EXPECT_GE(picture.Pixels().Stride, 67u * 3);
    // JPEG is lossy, so a small difference per channel is allowed rather than equality.
    EXPECT_LE(MaxDifference(picture, image), 8);
    EXPECT_EQ(picture.WarningCount(), 0);
  }
}

TEST(JPEGImage, GrayPicturesComeOutAsEqualChannels) {
  TJPEGImage picture;
  // The expected 90 is the green value itself, not the luma of (0, 90, 0), which would be about
  // 53. The test thus relies on the Gray sample being made straight from green.
  Load(picture, EncodeJpeg(MakeFlatImage(16, 16, 0, 90, 0), JpegKind::Gray));
  const TRgbPixels pixels = picture.Pixels();
  for (int i = 0; i < 16 * 16; ++i) {
    const std::uint8_t* p = pixels.Data + pixels.Stride * (i / 16) + 3 * (i % 16);
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
    EXPECT_NEAR(p[0], 90, 2);
  }
}

TEST(JPEGImage, ReadsFromThePositionToTheEndOfAnyStream) {
  const std::string jpeg = EncodeJpeg(MakeFlatImage(8, 4, 200, 10, 10));
  // The text in front is 16 characters long, so position 16 is the first byte of the JPEG. A load
  // that went back to the start would meet the text and fail.
  TMemoryStream memory = StreamOf("garbage in front" + jpeg);
  memory.SetPosition(16);
  TJPEGImage picture;
  picture.LoadFromStream(memory);
  EXPECT_EQ(picture.Width(), 8);
  // The stream is read to its end, so data placed after a picture in the same stream would not be
  // left for a later reader.
  EXPECT_EQ(memory.Position(), memory.Size());

  // A random number in the name keeps test runs going on at the same time from sharing a file.
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("ssaver-jpeg-" + std::to_string(std::random_device()()) + ".jpg"))
                               .string();
  {
    // The inner block closes the exclusively opened file before it is opened again for reading;
    // the next block likewise closes the reader before the file is removed.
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
  // libjpeg reports JERR_NO_IMAGE when the image ends before a frame was seen. Data that runs out
  // within the header must therefore reach it as an end of image, while a stream with no bytes at
  // all has a code of its own.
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
  // The same address after the failure shows that the failed load did not replace the buffer on
  // display; a new picture takes its place only once it has decoded.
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
  // By default libjpeg prints its warnings to stderr. Here they must be counted instead, hence the
  // capture around the load.
  Load(picture, jpeg.substr(0, jpeg.size() * 2 / 3));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(picture.Width(), 128);
  EXPECT_EQ(picture.Height(), 128);
  EXPECT_GT(picture.WarningCount(), 0);
  // The first rows were in the file and decode as they would have.
  RgbImage top = image;
  // Only the height is lowered; the copy keeps all its pixels, and the comparison stops after row
  // 15.
  top.height = 16;
  EXPECT_LE(MaxDifference(picture, top), 8);
}

TEST(JPEGImage, PicturesOverTheSizeCapAreRefusedBeforeDecoding) {
  const std::string small = EncodeJpeg(MakeTestImage(16, 16));
  // The class's own size cap and libjpeg's limit on a side must give the same code, so a caller
  // has one value to test for.
  const int tooBig = JpegImageTooBigCode();
  EXPECT_EQ(tooBig, JERR_IMAGE_TOO_BIG);
  struct Case {
    std::uint16_t width;
    std::uint16_t height;
  };
  // 11586^2 is the first square above 2^27; 65500 is libjpeg's own limit.
  for (const Case c : {Case{11586, 11586}, Case{16385, 8192}, Case{65500, 65500}, Case{65535, 2}}) {
    // The sizes are patched into the frame header of a 16 x 16 file, so the refusal has to come
    // from the header alone. 11586 x 11586 is 134235396 pixels, while 11585 squared is 134212225
    // and would pass. 65500 x 65500 is 4290250000, more than a signed 32-bit product can hold.
    // 65535 x 2 is tiny in area and is refused for its width.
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

  // The file already has its own scans, so adding limit - scans + 1 gives one more than the limit,
  // and adding limit - scans gives exactly the limit. The first is refused and the second loads:
  // the limit itself is still allowed.
  const std::string endless = samples::WithRepeatedLastScan(progressive, kMaxJpegScans - scans + 1);
  EXPECT_EQ(samples::CountScans(endless), kMaxJpegScans + 1);
  EXPECT_EQ(CodeOfFailedLoad(endless), JpegBadProgressionCode());
  const std::string atLimit = samples::WithRepeatedLastScan(progressive, kMaxJpegScans - scans);
  // The picture was 24 rows high before this, so what matters here is that the load does not
  // throw.
  Load(picture, atLimit);
  EXPECT_EQ(picture.Height(), 24);
}

// The picture loaded for a viewport of the canvas's size and drawn centred,
// as the slideshow does.
void LoadAndPaint(const std::string& jpeg, TPlacement placement, testing::MemoryCanvas& canvas,
                  TJPEGImage& picture) {
  // The viewport has to be set before the load, which uses it to choose what to decode and at what
  // size.
  picture.SetViewport(canvas.Width(), canvas.Height(), placement);
  Load(picture, jpeg);
  // Centring uses the shown size, not the size of the held pixels. For a cropped picture the
  // origin is negative and refers to the whole picture; the held part carries its own offset into
  // it.
  canvas.Draw(CentredOrigin(canvas.Width(), picture.ShownWidth()),
              CentredOrigin(canvas.Height(), picture.ShownHeight()), picture.Pixels());
}

TEST(JPEGImage, NaturalSizeShowsExactlyThePixelsOfAWholeDecode) {
  struct Case {
    JpegKind kind;
    int width, height;     // picture
    int screenW, screenH;  // viewport
  };
  // For 257 x 199 on 63 x 37 the origin is (63 - 257) / 2 = -97 across and (37 - 199) / 2 = -81
  // down, so the visible part starts at column 97 and row 81, neither of them a multiple of 8.
  const Case cases[] = {
      // Smaller than, equal to and larger than the screen in each axis.
      {JpegKind::Baseline, 40, 30, 64, 48},
      {JpegKind::Baseline, 64, 48, 64, 48},
      {JpegKind::Baseline, 301, 203, 64, 48},
      {JpegKind::Baseline, 40, 203, 64, 48},
      {JpegKind::Baseline, 301, 30, 64, 48},
      {JpegKind::Baseline, 64, 203, 64, 48},
      // Odd sizes, odd screens, crops that start on and off iMCU boundaries.
      {JpegKind::Baseline, 257, 199, 63, 37},
      {JpegKind::Baseline, 99, 101, 66, 1},
      {JpegKind::Baseline, 99, 101, 1, 66},
      {JpegKind::Sampled422, 301, 203, 64, 48},
      {JpegKind::Sampled422, 257, 199, 63, 37},
      {JpegKind::Sampled444, 301, 203, 64, 48},
      {JpegKind::Sampled444, 257, 199, 63, 37},
      {JpegKind::Gray, 301, 203, 64, 48},
      {JpegKind::Gray, 257, 199, 63, 37},
      {JpegKind::AdobeCmyk, 301, 203, 64, 48},
      {JpegKind::AdobeCmyk, 40, 30, 64, 48},
      {JpegKind::Progressive, 301, 203, 64, 48},
      {JpegKind::Progressive, 257, 199, 63, 37},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << ", " << c.width << "x"
                                      << c.height << " on " << c.screenW << "x" << c.screenH);
    // Noise makes neighbouring pixels differ, so a crop that is off by one column or row cannot
    // pass unnoticed as it could in a flat or smooth picture.
    const std::string jpeg = EncodeJpeg(samples::MakeNoisyImage(c.width, c.height), c.kind);
    // A complete decode is the reference and must be matched exactly, with no tolerance. Chroma
    // upsampling can draw on neighbouring samples, so a partial decode must take in enough around
    // its edges to give the same values there.
    const RgbImage whole = samples::DecodeJpeg(jpeg);
    testing::TestCanvas canvas(c.screenW, c.screenH);
    TJPEGImage picture;
    LoadAndPaint(jpeg, TPlacement::Natural, canvas, picture);
    EXPECT_EQ(picture.Width(), c.width);
    EXPECT_EQ(picture.Height(), c.height);
    // The held part is no bigger than the screen, give or take the iMCU crop.
    EXPECT_LE(picture.Pixels().Width, c.screenW);
    EXPECT_LE(picture.Pixels().Height, c.screenH);
    const int left = CentredOrigin(c.screenW, c.width), top = CentredOrigin(c.screenH, c.height);
    int wrong = 0;
    for (int y = 0; y < c.screenH; ++y) {
      for (int x = 0; x < c.screenW; ++x) {
        const int px = x - left, py = y - top;
        const bool inside = px >= 0 && py >= 0 && px < c.width && py < c.height;
        for (int ch = 0; ch < 3; ++ch) {
          const int expected = inside ? whole.At(px, py)[ch] : 0;
          // The counter is raised only for a mismatch, since the left side of && is tested first.
          // The first five are described, and the rest are just counted so that a bad crop does
          // not flood the output.
          if (canvas.At(x, y)[ch] != expected && wrong++ < 5) {
            ADD_FAILURE() << "at " << x << "," << y << " channel " << ch << ": "
                          << int(canvas.At(x, y)[ch]) << " instead of " << expected;
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(JPEGImage, WithoutAViewportTheWholePictureIsHeld) {
  TJPEGImage picture;
  // A width of 0 means no viewport, even though the height given is 768.
  picture.SetViewport(0, 768, TPlacement::Natural);
  Load(picture, EncodeJpeg(MakeTestImage(90, 70)));
  EXPECT_EQ(picture.Pixels().Width, 90);
  EXPECT_EQ(picture.Pixels().Height, 70);
  EXPECT_EQ(picture.ShownWidth(), 90);
}

TEST(JPEGImage, FitScalesDownIntoTheViewportAndNeverEnlarges) {
  struct Case {
    int width, height, screenW, screenH, shownW, shownH;
  };
  // The smaller of the two ratios sets the scale. For 400 x 300 into 100 x 50 they are 1/4 and
  // 1/6, so the width becomes 400 / 6 = 66.67, rounded to 67, and the height 50.
  const Case cases[] = {
      {400, 200, 100, 100, 100, 50},                                 // width limits
      {200, 400, 100, 100, 50, 100},                                 // height limits
      {400, 300, 100, 50, 67, 50},                                   // rounded to nearest
      {40, 30, 100, 100, 40, 30},                                    // fits already: own size
      {100, 100, 100, 100, 100, 100}, {1000, 10, 100, 100, 100, 1},  // at least one pixel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.width << "x" << c.height << " into " << c.screenW << "x" << c.screenH);
    const RgbImage flat = MakeFlatImage(c.width, c.height, 30, 140, 220);
    testing::TestCanvas canvas(c.screenW, c.screenH);
    TJPEGImage picture;
    LoadAndPaint(EncodeJpeg(flat), TPlacement::Fit, canvas, picture);
    EXPECT_EQ(picture.Width(), c.width);
    EXPECT_EQ(picture.Height(), c.height);
    EXPECT_EQ(picture.ShownWidth(), c.shownW);
    EXPECT_EQ(picture.ShownHeight(), c.shownH);
    // Scaled pixels are held at exactly the shown size, so drawing needs no further scaling.
    EXPECT_EQ(picture.Pixels().Width, c.shownW);
    EXPECT_EQ(picture.Pixels().Height, c.shownH);
    // Centred, the colour kept, black around it.
    const int left = CentredOrigin(c.screenW, c.shownW), top = CentredOrigin(c.screenH, c.shownH);
    // Blue is the strongest channel of the flat colour, so it stands out best from the black
    // around the picture.
    EXPECT_NEAR(canvas.At(left + c.shownW / 2, top + c.shownH / 2)[2], 220, 3);
    // With no margin on this side, left - 1 would lie outside the canvas. A 400 x 200 picture
    // shown as 100 x 50 has left 0 and top 25, so only the check above it applies.
    if (left > 0) {
      EXPECT_EQ(canvas.At(left - 1, top)[2], 0);
    }
    if (top > 0) {
      EXPECT_EQ(canvas.At(left, top - 1)[2], 0);
    }
  }
}

TEST(JPEGImage, FitTurnsThePictureByItsExifOrientationAndNaturalSizeDoesNot) {
  // 32 x 16: four flat quadrants, red green on top, blue white below.
  RgbImage image = MakeFlatImage(32, 16, 0, 0, 0);
  const std::uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The two comparisons form the quadrant number: row 8 and below adds 2, column 16 and beyond
      // adds 1, so (20, 10) is quadrant 3, white.
      const std::uint8_t* c = colours[(y >= 8) * 2 + (x >= 16)];
      std::copy(c, c + 3, &image.rgb[(std::size_t(y) * 32 + x) * 3]);
    }
  }
  // Full-resolution chroma keeps the colours from bleeding far across the quadrant borders.
  const std::string plain = samples::EncodeJpeg(image, JpegKind::Sampled444);
  // The quadrant seen at top-left, top-right, bottom-left, bottom-right.
  const char* const expected[9] = {"",     "RGBW", "GRWB", "WBGR", "BWRG",
                                   "RBGW", "BRWG", "WGBR", "GWRB"};
  // Red and green alone tell the four colours apart, and the threshold of 128 leaves plenty of
  // room for JPEG losses.
  const auto name = [](const std::uint8_t* p) {
    return p[0] > 128 ? (p[1] > 128 ? 'W' : 'R') : (p[1] > 128 ? 'G' : 'B');
  };
  for (int orientation = 1; orientation <= 8; ++orientation) {
    for (const bool bigEndian : {true, false}) {
      SCOPED_TRACE(::testing::Message()
                   << "orientation " << orientation << ", big-endian " << bigEndian);
      const std::string jpeg = samples::WithExifOrientation(plain, orientation, bigEndian);
      // Orientations 5 to 8 exchange width and height, so the canvas is turned as well and the
      // picture fills it exactly, without scaling or margins.
      const bool swapped = orientation >= 5;
      testing::TestCanvas canvas(swapped ? 16 : 32, swapped ? 32 : 16);
      TJPEGImage picture;
      LoadAndPaint(jpeg, TPlacement::Fit, canvas, picture);
      EXPECT_EQ(picture.ShownWidth(), canvas.Width());
      EXPECT_EQ(picture.ShownHeight(), canvas.Height());
      const int w = canvas.Width(), h = canvas.Height();
      // Samples are taken at the middle of each quadrant, away from the borders where colours may
      // mix.
      const std::string seen{name(canvas.At(w / 4, h / 4)), name(canvas.At(w * 3 / 4, h / 4)),
                             name(canvas.At(w / 4, h * 3 / 4)),
                             name(canvas.At(w * 3 / 4, h * 3 / 4))};
      EXPECT_EQ(seen, expected[orientation]);

      testing::TestCanvas natural(32, 16);
      // The same picture object is loaded again, so the turn from the Fit load must not linger in
      // it.
      LoadAndPaint(jpeg, TPlacement::Natural, natural, picture);
      EXPECT_EQ(std::string({name(natural.At(8, 4)), name(natural.At(24, 4)),
                             name(natural.At(8, 12)), name(natural.At(24, 12))}),
                "RGBW");
    }
  }
}

TEST(JPEGImage, ReusesItsBuffersAcrossLoads) {
  TJPEGImage picture;
  picture.SetViewport(64, 48, TPlacement::Natural);
  // Both fit the viewport, so the pixels start where their buffer does.
  const std::string big = EncodeJpeg(MakeTestImage(60, 40));
  const std::string small = EncodeJpeg(MakeTestImage(30, 20));
  Load(picture, big);
  const std::uint8_t* first = picture.Pixels().Data;
  Load(picture, big);
  const std::uint8_t* second = picture.Pixels().Data;
  EXPECT_NE(first, second);  // the one shown stays until the next is decoded
  Load(picture, small);
  // Two buffers take turns: the one not on show receives the next decode. The smaller picture goes
  // into the first buffer without replacing it, and the last load finds the second one still big
  // enough, so no address changes after the first two loads.
  EXPECT_EQ(picture.Pixels().Data, first);
  Load(picture, big);
  EXPECT_EQ(picture.Pixels().Data, second);
}

}  // namespace
}  // namespace ssaver
