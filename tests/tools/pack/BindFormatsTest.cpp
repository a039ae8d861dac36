// ssaver-pack bind and add over pictures of every format it reads, checked
// by list and extract: each becomes a baseline JPEG entry named .jpg, upright,
// in sRGB, without metadata; folders mixing formats are counted by kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/Exif.h"
#include "picture/jpeg/JpegDateTaken.h"
#include "picture/jpeg/JpegHeader.h"
#include "tests/picture/PictureSamples.h"
#include "tests/toolkit/JpegSamples.h"
#include "tests/tools/pack/BindCollectionFixture.h"

namespace ssaver {
namespace {

using samples::FormatSample;
using samples::Magick;

class BindFormatsTest : public BindCollectionTest {};

// A file name for a sample: "PNG RGB 16" -> "png-rgb-16.ext".
std::string FileName(const FormatSample& sample) {
  std::string name;
  for (const char c : std::string(sample.name)) name += c == ' ' ? '-' : char(std::tolower(c));
  static const char* const kExtensions[] = {"jpg", "heic", "avif", "png", "webp", "tif"};
  return name + "." + kExtensions[static_cast<int>(sample.kind)];
}

std::string Stem(const std::string& name) {
  return name.substr(0, name.rfind('.'));
}

// The EXIF payload of a JPEG file (empty: none).
std::span<const std::uint8_t> ExifOf(const std::string& jpeg) {
  return JpegExifPayload({reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size()});
}

// Whether a JPEG file is baseline with no ICC segment and of EXIF at most
// a block that holds the date taken alone.
void ExpectPlainBaseline(const std::string& jpeg) {
  EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");
  EXPECT_NE(jpeg.find("\xFF\xC0"), std::string::npos);  // baseline frame
  EXPECT_EQ(jpeg.find("\xFF\xC2"), std::string::npos);  // no progressive one
  EXPECT_EQ(jpeg.find("ICC_PROFILE"), std::string::npos);
  const std::span<const std::uint8_t> exif = ExifOf(jpeg);
  if (exif.empty()) return;
  const std::string plain = samples::EncodeJpeg(samples::MakeFlatImage(8, 8, 0, 0, 0));
  const std::string dateOnly = *WithOnlyDateTaken(
      {reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()}, "2000:01:01 00:00:00");
  EXPECT_EQ(exif.size(), ExifOf(dateOnly).size());
  EXPECT_FALSE(picture_detail::ReadExifFacts(exif).takenAt.empty());
}

TEST_F(BindFormatsTest, EveryFormatAndVariantBecomesAnUprightBaselineJpeg) {
  std::vector<FormatSample> all = samples::FormatSamples();
  std::vector<std::string> args = {"--verbose"};
  std::vector<FormatSample> others;
  for (FormatSample& sample : all) {
    // JPEG pictures keep their bytes in a plain bind; they are the other tests'.
    if (sample.kind == TPictureKind::Jpeg) continue;
    ASSERT_FALSE(sample.bytes.empty()) << sample.name;
    args.push_back(Write(FileName(sample), sample.bytes));
    others.push_back(std::move(sample));
  }
  const Outcome bound = Bind(args);
  EXPECT_NE(bound.err.find(std::to_string(others.size()) +
                           " pictures (4 HEIF, 1 AVIF, 7 PNG, 5 WebP, 7 TIFF), 0 scaled"),
            std::string::npos)
      << bound.err;
  std::vector<std::string> names;
  for (const FormatSample& sample : others) names.push_back(Stem(FileName(sample)) + ".jpg");
  EXPECT_EQ(Names(), names);
  for (const FormatSample& sample : others) {
    SCOPED_TRACE(sample.name);
    const std::string entry = Entry(Stem(FileName(sample)) + ".jpg");
    ExpectPlainBaseline(entry);
    const samples::RgbImage image = samples::DecodeJpeg(entry);
    const bool swapped = sample.orientation >= 5;
    ASSERT_EQ(image.width, swapped ? samples::kSampleHeight : samples::kSampleWidth);
    ASSERT_EQ(image.height, swapped ? samples::kSampleWidth : samples::kSampleHeight);
    const auto expected = samples::UprightQuadrants(sample);
    for (int q = 0; q < 4; ++q) {
      const int x = image.width / 4 * (q % 2 ? 3 : 1), y = image.height / 4 * (q / 2 ? 3 : 1);
      for (int ch = 0; ch < 3; ++ch) {
        // Encoded again at quality 90 with colour at half resolution.
        EXPECT_NEAR(image.At(x, y)[ch], expected[q][ch], sample.tolerance + 10)
            << "quadrant " << q << " channel " << ch;
      }
    }
  }
}

// A HEIF file on which libheif 1.15 itself crashes (a fuzzer's find, 1 KB
// that makes it fill gigabytes): the library runs in a child process, so
// the picture is refused by name, or skipped in a folder, and the binder
// lives on. Children serve one picture after another: after a crash a new
// one decodes the rest, and a child that refused a file serves the next.
TEST_F(BindFormatsTest, AHeifFileThatCrashesItsDecoderIsRefusedAndTheBinderLivesOn) {
  const std::string crash =
      testing::ReadWholeFile(std::string(SSAVER_PACK_TEST_PICTURES) + "/decoder-crash.heic");
  const std::string heif = samples::HeifFile(
      std::vector<std::uint8_t>(std::size_t(64) * 32 * 3, 128), 64, 32, 1, std::string());
  Write("album/crash.heic", crash);
  Write("album/cut.heic", heif.substr(0, heif.size() / 2));
  Write("album/fine.heic", heif);
  Write("album/good.jpg", samples::EncodeJpeg(samples::MakeTestImage(40, 30)));
  Write("album/later.heic", heif);
  const Outcome named =
      Pack({"bind", "--output", "show.scr", "--base", "base", "album/crash.heic"});
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(named.err,
            "ssaver-pack: Cannot read picture album/crash.heic: the HEIF decoder crashed on this "
            "picture\n");
  // libheif's own reason, as one line (some of its messages end in a line
  // break): a file whose picture data is cut short.
  Write("short.heic", heif.substr(0, heif.size() - 8));
  const Outcome cut = Pack({"bind", "--output", "show.scr", "--base", "base", "short.heic"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.err.rfind("ssaver-pack: Cannot read picture short.heic: Invalid input: Unexpected "
                          "end of file: Extent in iloc box references data outside of file bounds",
                          0),
            0u)
      << cut.err;
  EXPECT_EQ(cut.err.find('\n'), cut.err.size() - 1) << cut.err;
  EXPECT_EQ(cut.err.find("\\x0A"), std::string::npos) << cut.err;
  // One job: the pictures go to the children in this order.
  const Outcome walked = Bind({"--verbose", "--jobs", "1", "album"});
  EXPECT_NE(walked.err.find("3 pictures (1 JPEG, 2 HEIF), 0 scaled, 2 skipped (2 HEIF)"),
            std::string::npos)
      << walked.err;
  EXPECT_EQ(Names(), (std::vector<std::string>{"fine.jpg", "good.jpg", "later.jpg"}));
}

TEST_F(BindFormatsTest, FoldersMixingFormatsAreCountedByKindAndOrderedByDateTaken) {
  const std::string ppm = samples::SamplePpm(samples::kQuadrants);
  const std::string png = Magick({ppm}, "{0} png24:-");
  const std::string webp = Magick({ppm}, "{0} -define webp:lossless=true webp:-");
  const std::string jpeg = Magick({ppm}, "{0} jpg:-");
  Write("phone/IMG_0001.HEIC",
        samples::HeifFile(std::vector<std::uint8_t>(std::size_t(64) * 32 * 3, 128), 64, 32, 1,
                          samples::ExifTiff(0, "2023:01:01 10:00:00")));
  Write("phone/IMG_0001.jpg", samples::WithExif(jpeg, 0, "2021:01:01 10:00:00"));
  Write("phone/screen.png", samples::PngWithExif(png, samples::ExifTiff(0, "2022:01:01 10:00:00")));
  Write("phone/web.webp",
        samples::WebPWithChunks(webp, 64, 32, samples::ExifTiff(0, "2020:01:01 10:00:00")));
  Write("phone/scan.tif", Magick({ppm}, "{0} tiff:-"));  // no date: last
  Write("phone/cut.avif", Magick({ppm}, "{0} avif:-").substr(0, 200));
  Write("phone/cut.png", png.substr(0, png.size() / 2));
  Write("phone/notes.txt", "a shopping list");

  const Outcome bound = Bind({"--verbose", "--order", "exif-date", "phone"});
  EXPECT_NE(bound.err.find("5 pictures (1 JPEG, 1 HEIF, 1 PNG, 1 WebP, 1 TIFF), 0 scaled, "
                           "3 skipped (1 AVIF, 1 PNG, 1 other)"),
            std::string::npos)
      << bound.err;
  // By path, IMG_0001.HEIC comes before IMG_0001.jpg and takes the name.
  EXPECT_EQ(Names(), (std::vector<std::string>{"web.jpg", "IMG_0001-2.jpg", "screen.jpg",
                                               "IMG_0001.jpg", "scan.jpg"}));
  EXPECT_EQ(Entry("IMG_0001-2.jpg"), Read("phone/IMG_0001.jpg"));

  // add takes them alike, after the show's entries.
  const Outcome added = Pack({"add", "show.scr", "phone/screen.png"});
  EXPECT_EQ(added.status, 1);
  EXPECT_EQ(added.err,
            "ssaver-pack: phone/screen.png would be named screen.jpg, which the show already "
            "holds\n");
  Write("more/screen.png", png);
  EXPECT_EQ(Pack({"add", "show.scr", "more"}).status, 0);
  EXPECT_EQ(Names().back(), "screen-2.jpg");

  // Named directly, an unreadable picture is refused with the decoder's reason.
  for (const auto& [file, reason] :
       {std::pair{"phone/cut.png", "the file ends early"}, std::pair{"phone/cut.avif", ""}}) {
    const Outcome refused = Pack({"bind", "--output", "refused.scr", "--base", "base", file});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.rfind(std::string("ssaver-pack: Cannot read picture ") + file + ": ", 0),
              0u)
        << refused.err;
    EXPECT_NE(refused.err.find(reason), std::string::npos) << refused.err;
  }
}

TEST_F(BindFormatsTest, JpegPicturesInAnotherColourSpaceAreConvertedWhenReencodingIsAsked) {
  const std::string p3 = Write("p3.icc", samples::DisplayP3Profile());
  const std::string srgb = Write("srgb.icc", samples::SrgbProfile());
  const std::string ppm = samples::SamplePpm(samples::kQuadrants);
  // Tagged, not converted: the same numbers mean more saturated colours.
  const std::string wide = Magick({ppm}, "{0} -profile " + p3 + " -quality 95 jpg:-");
  const std::string tagged = Magick({ppm}, "{0} -profile " + srgb + " -quality 95 jpg:-");
  ASSERT_NE(wide.find("ICC_PROFILE"), std::string::npos);
  Write("wide.jpg", wide);
  Write("tagged.jpg", tagged);

  // A plain bind keeps every JPEG's bytes.
  Bind({"wide.jpg", "tagged.jpg"});
  EXPECT_EQ(Entry("wide.jpg"), wide);
  EXPECT_EQ(Entry("tagged.jpg"), tagged);
  // Under --fit (it fits) and --orient (it is upright) the wide one is made
  // sRGB; the sRGB one stays as it is.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--fit", "1920x1080"}, std::vector<std::string>{"--orient"}}) {
    std::vector<std::string> args = options;
    args.insert(args.end(), {"wide.jpg", "tagged.jpg"});
    Bind(args);
    EXPECT_EQ(Entry("tagged.jpg"), tagged);
    const std::string converted = Entry("wide.jpg");
    ExpectPlainBaseline(converted);
    Write("converted.jpg", converted);
    // Within ΔE 2 of ImageMagick's conversion by the same two profiles: see
    // the picture tests; here the red quadrant shows it happened.
    const samples::RgbImage image = samples::DecodeJpeg(converted);
    EXPECT_GT(image.At(16, 8)[0], 0xDC + 8);
  }
}

TEST_F(BindFormatsTest, AColourProfileForOtherPixelsIsIgnoredWithAWarning) {
  const std::string grey = samples::GreyProfile(1.0), tinting = samples::TintingProfile();
  std::vector<std::uint8_t> red(8 * 8 * 3, 0);
  for (std::size_t i = 0; i < red.size(); i += 3) red[i] = 255;
  const std::vector<std::uint8_t> greyLevels(8 * 8, 128);
  Write("red.tif",
        samples::TinyTiff(8, 8, red, 3, 8, {{34675, 7, std::uint32_t(grey.size()), grey}}));
  // (libpng itself drops a profile for other pixels.)
  Write("grey.tif", samples::TinyTiff(8, 8, greyLevels, 1, 8,
                                      {{34675, 7, std::uint32_t(tinting.size()), tinting}}));
  // Stored as it is, never decoded: no word.
  const std::string jpeg = samples::EncodeJpeg(samples::MakeFlatImage(16, 16, 255, 0, 0));
  const std::string payload = std::string("ICC_PROFILE\0", 12) + char(1) + char(1) + grey;
  const std::size_t length = payload.size() + 2;
  Write("tagged.jpg", jpeg.substr(0, 2) + std::string("\xFF\xE2", 2) + char(length >> 8) +
                          char(length & 0xFF) + payload + jpeg.substr(2));
  const Outcome bound = Bind({"--jobs", "2", "red.tif", "grey.tif", "tagged.jpg"});
  EXPECT_EQ(bound.err,
            "ssaver-pack: warning: red.tif: its colour profile is for grey pixels and the picture "
            "is in colour; the profile is ignored\n"
            "ssaver-pack: warning: grey.tif: its colour profile is for colour pixels and the "
            "picture is grey; the profile is ignored\n");
  const samples::RgbImage redImage = samples::DecodeJpeg(Entry("red.jpg"));
  EXPECT_GT(redImage.At(4, 4)[0], 240);
  EXPECT_LT(redImage.At(4, 4)[1], 16);
  const samples::RgbImage greyImage = samples::DecodeJpeg(Entry("grey.jpg"));
  EXPECT_NEAR(greyImage.At(4, 4)[0], 128, 2);
  EXPECT_NEAR(greyImage.At(4, 4)[2], 128, 2);
}

TEST_F(BindFormatsTest, FittedPicturesOfEveryFormatMatchImageMagicksAbove35dB) {
  // A photo-like picture, so that the comparison is of substance.
  ASSERT_EQ(Run({"convert", "-seed", "7", "-size", "480x320", "plasma:fractal", "-blur", "0x1",
                 "source.ppm"})
                .status,
            0);
  const std::vector<std::string> files = {"p.png", "w.webp", "h.heic", "a.avif", "t.tif"};
  std::vector<std::string> args = {"--fit", "240x240"};
  for (const std::string& file : files) {
    ASSERT_EQ(Run({"convert", "source.ppm", "-quality", "95", file}).status, 0) << file;
    args.push_back(file);
  }
  Bind(args);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    Write("out.jpg", Entry(Stem(file) + ".jpg"));
    ASSERT_EQ(Run({"convert", file, "-filter", "Lanczos", "-resize", "240x160!", "ref.png"}).status,
              0);
    const Outcome described = Run({"identify", "-format", "%w %h", "out.jpg"});
    EXPECT_EQ(described.out, "240 160");
    const Outcome psnr = Run({"compare", "-metric", "PSNR", "out.jpg", "ref.png", "null:"});
    EXPECT_GE(std::stod(psnr.err), 35.0) << psnr.err;
  }
}

}  // namespace
}  // namespace ssaver
