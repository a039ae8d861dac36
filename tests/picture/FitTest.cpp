/*
 * Checks how a picture is brought down to a box, from the size arithmetic to the final pixels.
 * FitSize yields the target size, DctEighthsFor the coarse JPEG scale that still covers it, and
 * DecodeFitted goes from a decoder to resampled RGB in buffers the caller supplies. The pixels are
 * compared with ImageMagick's resize of the same JPEG, and the sizes with FitSize itself.
 * DecodeFitted returns a view, so the two buffers passed to it have to outlive the checks on the
 * pixels.
 */
#include "picture/Fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "picture/jpeg/JpegDecoder.h"
#include "tests/support/Bytes.h"
#include "tests/toolkit/JpegSamples.h"

namespace ssaver {
namespace {

using ssaver::testing::ByteSpan;

// The smaller of the two side ratios decides. For 6000 x 4000 in 1920 x 1080 they are 0.32 and
// 0.27, so 0.27 gives 1620 x 1080. For 1921 x 1080 the height becomes 1079.44, rounded to 1079.
// For 65000 x 3 in 100 x 100 it would round to 0 and is raised to 1.
TEST(FitSize, ScalesDownKeepingTheAspectAndFillsTheLimitingSide) {
  struct Case {
    TSize picture, box, fitted;
  };
  const Case cases[] = {
      {{6000, 4000}, {1920, 1080}, {1620, 1080}},  // height limits
      {{6000, 4000}, {1024, 768}, {1024, 683}},    // width limits, rounded to nearest
      {{4000, 6000}, {1920, 1080}, {720, 1080}},   // portrait
      {{1920, 1080}, {1920, 1080}, {1920, 1080}},  // exactly the box
      {{800, 600}, {1920, 1080}, {800, 600}},      // never enlarged
      {{1921, 1080}, {1920, 1080}, {1920, 1079}},  // one pixel over
      {{65000, 3}, {100, 100}, {100, 1}},          // at least one pixel
      {{3, 65000}, {100, 100}, {1, 100}},
      {{500, 500}, {0, -4}, {1, 1}},  // sides below 1 count as 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.picture.Width << "x" << c.picture.Height << " in "
                                      << c.box.Width << "x" << c.box.Height);
    EXPECT_EQ(FitSize(c.picture, c.box), c.fitted);
  }
}

// Both sides must reach the target, since resampling should only shrink. For 1620 x 1080, 2/8
// gives 1500 x 1000, too small, so 3/8 is taken; a target of 1501 x 1000 misses 2/8 by a single
// pixel.
TEST(FitSize, PicksTheSmallestDctScaleNotBelowTheTarget) {
  struct Case {
    TSize picture, target;
    int eighths;
  };
  const Case cases[] = {
      {{6000, 4000}, {1620, 1080}, 3},  // 2250 x 1500
      {{6000, 4000}, {1500, 1000}, 2},  // exactly a quarter
      {{6000, 4000}, {1501, 1000}, 3},
      {{6000, 4000}, {100, 67}, 1},  // below an eighth: an eighth
      {{6000, 4000}, {6000, 4000}, 8},
      {{17, 9}, {3, 2}, 1},  // libjpeg rounds sides up: 17/8 -> 3, 9/8 -> 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.target.Width << "x" << c.target.Height);
    EXPECT_EQ(DctEighthsFor(c.picture, c.target), c.eighths);
  }
}

// A photo-like picture: broad smooth shapes in every channel, edges, fine noise.
samples::RgbImage MakePhotoLike(int width, int height) {
  samples::RgbImage image{width, height,
                          std::vector<std::uint8_t>(std::size_t(width) * height * 3)};
  // A fixed start and wrapping unsigned arithmetic give the same noise on every run, so the
  // measured PSNR does not vary with the picture.
  std::uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double u = double(x) / width, v = double(y) / height;
      const double base[3] = {128 + 90 * std::sin(6 * u + 2 * v),
                              128 + 80 * std::cos(5 * v - 3 * u),
                              128 + 70 * std::sin(9 * u * v + 1)};
      // A radius of 0.2 in relative coordinates: at 1600 x 1200 an ellipse of 320 by 240 pixels.
      // Colours are inverted inside it, which makes the sharp edge.
      const bool inDisc = (u - 0.6) * (u - 0.6) + (v - 0.4) * (v - 0.4) < 0.04;
      for (int c = 0; c < 3; ++c) {
        state = state * 1664525u + 1013904223u;
        // The top four bits, 0 to 15, shifted to -7.5 to 7.5 so that the noise averages about
        // zero.
        const double noise = double(state >> 28) - 7.5;
        const double value = (inDisc ? 255 - base[c] : base[c]) + noise;
        image.rgb[(std::size_t(y) * width + x) * 3 + c] =
            static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
      }
    }
  }
  return image;
}

// ImageMagick's Lanczos resize of a JPEG file to exactly width x height, as raw RGB.
std::string ImageMagickLanczos(const std::string& jpeg, int width, int height) {
  // A writable array, because mkstemp puts the chosen name in place of the X's.
  char path[] = "/tmp/ssaver-fit-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return {};
  // A short write counts as failure; the conversion is then skipped and the result stays empty.
  const bool written = ::write(fd, jpeg.data(), jpeg.size()) == static_cast<ssize_t>(jpeg.size());
  ::close(fd);
  std::string rgb;
  if (written) {
    // The "!" forces the exact size even where the aspect differs, and "rgb:-" sends headerless
    // 8-bit samples to standard output.
    const std::string command = std::string("convert ") + path + " -filter Lanczos -resize " +
                                std::to_string(width) + "x" + std::to_string(height) +
                                "! -depth 8 rgb:-";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char chunk[65536];
      for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) rgb.append(chunk, n);
      // A failed command may already have written something, so its partial output is dropped.
      // Every failure thus reaches the caller as an empty string.
      if (::pclose(pipe) != 0) rgb.clear();
    }
  }
  std::remove(path);
  return rgb;
}

TEST(DecodeFitted, MatchesImageMagicksLanczosResizeAbove35dB) {
#ifdef _WIN32
  GTEST_SKIP() << "the reference, ImageMagick, is Linux's: this runs in the Linux build";
#endif
  // Both sides start from this one compressed file, so JPEG loss is common to them and the
  // difference comes from decoding and resizing.
  const std::string jpeg = samples::EncodeJpeg(MakePhotoLike(1600, 1200));
  TJpegDecoder decoder(ByteSpan(jpeg));
  TPixelBuffer out, scratch;
  // 500 x 375: decoded at 3/8 (600 x 450), then resampled.
  const TRgbView fitted = DecodeFitted(decoder, {500, 500}, out, scratch);
  ASSERT_EQ(fitted.Width, 500);
  ASSERT_EQ(fitted.Height, 375);
  const std::string reference = ImageMagickLanczos(jpeg, 500, 375);
  // Must stop the test here: the loop below indexes the reference by this size without further
  // checks.
  ASSERT_EQ(reference.size(), 500u * 375 * 3) << "ImageMagick's convert did not run";
  double squares = 0;
  for (int y = 0; y < fitted.Height; ++y) {
    for (int x = 0; x < fitted.Width * 3; ++x) {
      // The cast matters where char is signed: a sample of 200 would otherwise read as -56. The
      // reference rows are packed at 1500 bytes, while Row follows the view's own stride.
      const double d = double(fitted.Row(y)[x]) - std::uint8_t(reference[(y * 500) * 3 + x]);
      squares += d * d;
    }
  }
  // 35 dB corresponds to a mean squared error of about 20.6, or roughly 4.5 levels per sample.
  // Identical pictures divide by zero and give infinity, which passes.
  const double psnr = 10 * std::log10(255.0 * 255.0 / (squares / reference.size()));
  EXPECT_GE(psnr, 35.0);
  RecordProperty("psnr_db", std::to_string(psnr));
}

TEST(DecodeFitted, GivesTheFittedSizeForEveryKindAndKeepsColours) {
  // Neither side is a multiple of 8, so the JPEG has partly filled blocks at its right and bottom
  // edges. The 50 x 50 box gives 50 x 24, and 300 x 300 leaves the size unchanged.
  const samples::RgbImage flat = samples::MakeFlatImage(203, 97, 200, 60, 20);
  for (const samples::JpegKind kind :
       {samples::JpegKind::Baseline, samples::JpegKind::Progressive, samples::JpegKind::Gray,
        samples::JpegKind::AdobeCmyk, samples::JpegKind::Sampled422}) {
    SCOPED_TRACE(int(kind));
    const std::string jpeg = samples::EncodeJpeg(flat, kind);
    for (const TSize box : {TSize{50, 50}, TSize{1, 1}, TSize{203, 97}, TSize{300, 300}}) {
      TJpegDecoder decoder(ByteSpan(jpeg));
      TPixelBuffer out, scratch;
      const TRgbView fitted = DecodeFitted(decoder, box, out, scratch);
      // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
      // inside the braces.
      EXPECT_EQ((TSize{fitted.Width, fitted.Height}), FitSize({203, 97}, box));
      // Halving comes before the multiplication by 3, so the offset lands on a pixel's red byte;
      // for a 1 x 1 result it is 0.
      const std::uint8_t* middle = fitted.Row(fitted.Height / 2) + fitted.Width / 2 * 3;
      const int red = kind == samples::JpegKind::Gray ? 60 : 200;  // gray keeps green
      EXPECT_NEAR(middle[0], red, 4);
    }
  }
}

TEST(PixelBuffer, GrowsOnlyWhenABiggerOneIsNeeded) {
  TPixelBuffer buffer;
  const TRgbView big = buffer.Reserve(100, 50);
  EXPECT_EQ(big.Stride % 32, 0u);
  EXPECT_GE(big.Stride, 300u);
  const std::size_t capacity = buffer.Capacity();
  // An equal address shows the memory was reused. It also means a later Reserve hands out the same
  // bytes an earlier view still points to.
  EXPECT_EQ(buffer.Reserve(10, 10).Data, big.Data);
  EXPECT_EQ(buffer.Reserve(100, 50).Data, big.Data);
  EXPECT_EQ(buffer.Capacity(), capacity);
  EXPECT_EQ(buffer.Reserve(120, 50).Width, 120);
  EXPECT_GT(buffer.Capacity(), capacity);
  EXPECT_TRUE(buffer.Reserve(0, 5).Empty());
}

}  // namespace
}  // namespace ssaver
