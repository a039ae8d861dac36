// Hostile and broken files of the kinds a decoder's library reports on
// without stopping, made byte by byte: a cut file is refused with the
// library's reason, a colour profile for other pixels is never applied, and
// what a file holds besides its pixels costs bounded memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <webp/encode.h>

#include "picture/ColourConversion.h"
#include "picture/Fit.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureError.h"
#include "tests/picture/PictureSamples.h"
#include "tests/support/Bytes.h"
#include "tests/toolkit/JpegSamples.h"

namespace ssaver {
namespace {

using ssaver::testing::ByteSpan;

std::vector<std::uint8_t> Flat(int width, int height, std::vector<std::uint8_t> pixel) {
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), pixel.begin(), pixel.end());
  return pixels;
}

// Every pixel different, in all three channels.
std::vector<std::uint8_t> Pattern(int width, int height) {
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < width * height; ++i) {
    pixels.insert(pixels.end(), {std::uint8_t(i * 3), std::uint8_t(255 - i), std::uint8_t(i * 7)});
  }
  return pixels;
}

std::vector<std::uint8_t> DecodedPixels(const std::string& file) {
  const std::unique_ptr<TPictureDecoder> decoder = OpenPicture(ByteSpan(file));
  TPixelBuffer out, scratch;
  const TRgbView view = DecodeUpright(*decoder, std::nullopt, out, scratch);
  std::vector<std::uint8_t> pixels;
  for (std::int32_t y = 0; y < view.Height; ++y) {
    pixels.insert(pixels.end(), view.Row(y), view.Row(y) + std::size_t(view.Width) * 3);
  }
  return pixels;
}

TEST(DecoderFaults, ACutTiffIsRefusedWithLibtiffsReason) {
  const std::vector<std::uint8_t> pixels = Pattern(8, 8);
  const std::string whole = samples::TinyTiff(8, 8, pixels, 3, 1);
  EXPECT_EQ(DecodedPixels(whole), pixels);
  // The last two strips (rows) are gone; the directory, first, is whole.
  const std::string cut = whole.substr(0, whole.size() - 2 * 8 * 3 + 5);
  try {
    DecodedPixels(cut);
    ADD_FAILURE() << "a cut TIFF was decoded";
  } catch (const EPicture& e) {
    EXPECT_EQ(e.Message().rfind("Read error", 0), 0u) << e.Message();
  }
}

std::string IccSegment(const std::string& profile) {
  const std::string payload = std::string("ICC_PROFILE\0", 12) + char(1) + char(1) + profile;
  const std::size_t length = payload.size() + 2;
  return std::string("\xFF\xE2", 2) + char(length >> 8) + char(length & 0xFF) + payload;
}

std::string JpegWithProfile(const samples::RgbImage& image, samples::JpegKind kind,
                            const std::string& profile) {
  const std::string jpeg = samples::EncodeJpeg(image, kind);
  return jpeg.substr(0, 2) + IccSegment(profile) + jpeg.substr(2);
}

std::string PngWithProfile(const std::vector<std::uint8_t>& pixels, int channels,
                           const std::string& profile) {
  return samples::TinyPng(
      8, 8, pixels, channels,
      samples::PngChunk("iCCP", std::string("icc\0\0", 5) + samples::Deflated(profile)));
}

std::string TiffWithProfile(const std::vector<std::uint8_t>& pixels, int channels,
                            const std::string& profile) {
  return samples::TinyTiff(8, 8, pixels, channels, 8,
                           {{34675, 7, std::uint32_t(profile.size()), profile}});
}

std::string WebPWithProfile(const std::vector<std::uint8_t>& pixels, const std::string& profile) {
  std::uint8_t* encoded = nullptr;
  const std::size_t size = WebPEncodeLosslessRGB(pixels.data(), 8, 8, 8 * 3, &encoded);
  const std::string webp(reinterpret_cast<const char*>(encoded), size);
  WebPFree(encoded);
  return samples::WebPWithChunks(webp, 8, 8, "", profile);
}

TEST(DecoderFaults, AProfileForOtherPixelsIsNeverApplied) {
  const std::string grey = samples::GreyProfile(1.0), tinting = samples::TintingProfile();
  const std::vector<std::uint8_t> red = Flat(8, 8, {255, 0, 0}), greyLevel = Flat(8, 8, {128});
  const samples::RgbImage redImage = samples::MakeFlatImage(16, 16, 255, 0, 0);
  const samples::RgbImage greyImage = samples::MakeFlatImage(16, 16, 128, 128, 128);
  struct Case {
    const char* name;
    std::string file;
    bool applies;         // the profile is for the pixels: converted
    std::uint8_t rgb[3];  // stored; when not converted, decoded as this
    int tolerance;
  };
  const Case cases[] = {
      {"TIFF colour, grey profile", TiffWithProfile(red, 3, grey), false, {255, 0, 0}, 0},
      {"PNG colour, grey profile", PngWithProfile(red, 3, grey), false, {255, 0, 0}, 0},
      {"WebP, grey profile", WebPWithProfile(red, grey), false, {255, 0, 0}, 0},
      {"JPEG colour, grey profile",
       JpegWithProfile(redImage, samples::JpegKind::Baseline, grey),
       false,
       {255, 0, 0},
       4},
      {"TIFF grey, RGB profile", TiffWithProfile(greyLevel, 1, tinting), false, {128, 128, 128}, 0},
      {"PNG grey, RGB profile", PngWithProfile(greyLevel, 1, tinting), false, {128, 128, 128}, 0},
      {"JPEG grey, RGB profile",
       JpegWithProfile(greyImage, samples::JpegKind::Gray, tinting),
       false,
       {128, 128, 128},
       2},
      // The profiles themselves work where they belong.
      {"TIFF grey, grey profile", TiffWithProfile(greyLevel, 1, grey), true, {128, 128, 128}, 0},
      {"TIFF colour, RGB profile",
       TiffWithProfile(Flat(8, 8, {200, 100, 50}), 3, tinting),
       true,
       {200, 100, 50},
       0},
      {"PNG grey, grey profile", PngWithProfile(greyLevel, 1, grey), true, {128, 128, 128}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<TPictureDecoder> decoder = OpenPicture(ByteSpan(c.file));
    const TPictureFacts& facts = decoder->Facts();
    // libpng drops a PNG's profile for other pixels itself.
    if (c.applies) {
      ASSERT_FALSE(facts.iccProfile.empty());
    }
    EXPECT_EQ(NeedsColourConversion(facts.iccProfile, facts.greyPixels), c.applies);
    TPixelBuffer out, scratch;
    const TRgbView view = DecodeUpright(*decoder, std::nullopt, out, scratch);
    const std::uint8_t* pixel = view.Row(view.Height / 2) + view.Width / 2 * 3;
    if (c.applies) {
      EXPECT_FALSE(pixel[0] == c.rgb[0] && pixel[1] == c.rgb[1] && pixel[2] == c.rgb[2]);
    } else {
      for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(pixel[ch], c.rgb[ch], c.tolerance) << ch;
    }
  }
}

// The most memory, in bytes, that action takes above what this process
// holds: run in a forked child, measured by the child's peak resident size.
std::int64_t PeakMemoryOf(const std::function<void()>& action) {
  const auto peak = [](const std::function<void()>& run) -> std::int64_t {
    const pid_t child = ::fork();
    if (child == 0) {
      try {
        run();
      } catch (...) {
      }
      ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return -1;
    return std::int64_t{usage.ru_maxrss} * 1024;
  };
  return peak(action) - peak([] {});
}

void OpenAndDecode(const std::string& file) {
  const std::unique_ptr<TPictureDecoder> decoder = OpenPicture(ByteSpan(file));
  TPixelBuffer out, scratch;
  DecodeUpright(*decoder, std::nullopt, out, scratch);
}

// An EXIF block (a TIFF structure) whose first directory has `entries` tags
// of unknown numbers, each naming the same `size` bytes after it.
std::string ExifOfAliases(int entries, std::uint32_t size) {
  const auto u16 = [](unsigned v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
  const auto u32 = [&](std::uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); };
  const std::uint32_t valueAt = 8 + 2 + 12 * std::uint32_t(entries) + 4;
  std::string tiff = std::string("II") + u16(42) + u32(8) + u16(entries);
  for (int i = 0; i < entries; ++i) tiff += u16(0xC000 + i) + u16(7) + u32(size) + u32(valueAt);
  return tiff + u32(0) + std::string(size, 'x');
}

TEST(DecoderFaults, WhatAPictureHoldsBesidesItsPixelsTakesBoundedMemory) {
  // 400 compressed text chunks of 1 MB each in an 8 x 8 PNG of about 400 KB.
  std::string text;
  const std::string megabyte = samples::Deflated(std::string(1 << 20, 'a'));
  for (int i = 0; i < 200; ++i) {
    text += samples::PngChunk("zTXt", std::string("note\0\0", 6) + megabyte);
    text += samples::PngChunk("iTXt", std::string("note\0\1\0\0\0", 10) + megabyte);
  }
  const std::string textBomb = samples::TinyPng(8, 8, Flat(8, 8, {1, 2, 3}), 3, text);
  // An EXIF block of 64 KB whose 2700 entries each name the same 32 KB.
  const std::string exifBomb = samples::PngWithExif(
      samples::TinyPng(8, 8, Flat(8, 8, {1, 2, 3}), 3), ExifOfAliases(2700, 32000));
  for (const auto& [name, file] : {std::pair{"PNG text chunks", textBomb},
                                   std::pair{"EXIF entries naming the same bytes", exifBomb}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(DecodedPixels(file), Flat(8, 8, {1, 2, 3}));
    EXPECT_LT(PeakMemoryOf([&] { OpenAndDecode(file); }), std::int64_t{40} << 20);
  }
}

TEST(DecoderFaults, TiffTagsNamingTheSameBytesOverAndOverAreRefused) {
  // One value of 100 KB, first after the directory, then 3000 tags naming it.
  const int aliases = 3000;
  const std::uint32_t size = 100000;
  const std::uint32_t valueAt = 8 + 2 + 12 * (10 + 1 + aliases) + 4;
  std::vector<samples::TiffTag> tags = {{40000, 7, size, std::string(size, 'x')}};
  for (int i = 0; i < aliases; ++i) {
    tags.push_back({std::uint16_t(40001 + i), 7, size,
                    std::string{char(valueAt & 0xFF), char(valueAt >> 8 & 0xFF),
                                char(valueAt >> 16 & 0xFF), char(valueAt >> 24)}});
  }
  const std::string bomb = samples::TinyTiff(8, 8, Flat(8, 8, {128}), 1, 8, tags);
  try {
    OpenPicture(ByteSpan(bomb));
    ADD_FAILURE() << "opened";
  } catch (const EPicture& e) {
    EXPECT_EQ(e.Message(), "the TIFF file's tags repeat their data beyond its size");
  }
  // The same value named once is read.
  EXPECT_EQ(DecodedPixels(samples::TinyTiff(8, 8, Flat(8, 8, {128}), 1, 8, {tags[0]})),
            Flat(8, 8, {128, 128, 128}));
}

}  // namespace
}  // namespace ssaver
