// JPEG files made in memory for the tests, with the picture layer's encoder,
// and decoded by plain libjpeg as the reference.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ssaver::samples {

// width x height pixels of R G B bytes.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  const std::uint8_t* At(int x, int y) const { return &rgb[(std::size_t(y) * width + x) * 3]; }
};

// A picture of smooth gradients in all three channels, so JPEG
// keeps it close.
RgbImage MakeTestImage(int width, int height, std::uint8_t seed = 0);
// One flat colour.
RgbImage MakeFlatImage(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Gradients with fine noise in every channel, so that a pixel computed from
// the wrong neighbours shows.
RgbImage MakeNoisyImage(int width, int height, std::uint32_t seed = 1);

// Baseline is 4:2:0, as libjpeg's defaults; Progressive too.
enum class JpegKind { Baseline, Progressive, Gray, AdobeCmyk, Sampled422, Sampled444 };

// Encodes image at quality 95. Gray keeps the green channel; AdobeCmyk stores
// the inverted CMYK of the colours, as Adobe writers do.
std::string EncodeJpeg(const RgbImage& image, JpegKind kind = JpegKind::Baseline);

// Every pixel of a JPEG file as plain libjpeg decodes it whole, as RGB (CMYK
// pictures through the same ink formula as the picture code: c * k / 255).
RgbImage DecodeJpeg(const std::string& jpeg);

// The file with an EXIF segment holding orientation tag `value` right after SOI;
// bigEndian chooses the TIFF byte order.
std::string WithExifOrientation(const std::string& jpeg, int value, bool bigEndian = true);

// jpeg with an EXIF segment in front of its other segments: an orientation
// tag (0: none) and a date taken ("YYYY:MM:DD hh:mm:ss"; empty: none).
std::string WithExif(const std::string& jpeg, int orientation, const std::string& takenAt,
                     bool bigEndian = false);

// The same file with the frame header claiming width x height.
std::string WithFrameSize(std::string jpeg, std::uint16_t width, std::uint16_t height);

// A progressive file with its last scan repeated extra times before the end.
std::string WithRepeatedLastScan(const std::string& progressiveJpeg, int extra);

// A grey width x height progressive file within every limit the decoder
// sets, that costs libjpeg tens of milliseconds a scan on a large picture:
// a DC scan, a first AC scan, and scans - 2 AC refinement scans of the whole
// band, all coded as end-of-band runs (every coefficient is zero), each of
// which makes the decoder visit every coefficient of every block. The
// encoder's scan script allows one refinement per bit; the last scan is
// repeated in the file for the rest.
std::string SlowProgressiveJpeg(int width, int height, int scans);

// Number of scans (SOS markers) in a file.
int CountScans(const std::string& jpeg);

}  // namespace ssaver::samples
