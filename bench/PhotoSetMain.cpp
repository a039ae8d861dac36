// ssaver-bench-photos: writes a set of photo-like JPEG files for the bind
// targets. Each picture is detail at every scale (octaves of smooth random
// fields whose amplitude halves with the scale, as in natural pictures),
// mostly in brightness, with a little sensor grain, so that decoders and
// resamplers work as hard as on a camera's pictures.
//   ssaver-bench-photos FOLDER COUNT WIDTH HEIGHT QUALITY [--orientations]
// With --orientations the pictures carry EXIF orientation tags 1..8 in turn,
// stored sideways where the tag turns them, as phones write them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "picture/jpeg/JpegEncoder.h"

namespace {

struct Random {
  std::uint64_t state;
  std::uint32_t Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state >> 33);
  }
  float Unit() { return static_cast<float>(Next() & 0xFFFFFF) / 16777216.0f - 0.5f; }
};

// Adds one octave: a lattice of random values every `cell` pixels,
// interpolated smoothly, times amplitude.
void AddOctave(std::vector<float>& field, int width, int height, int cell, float amplitude,
               Random& random) {
  const int cols = width / cell + 2, rows = height / cell + 2;
  std::vector<float> lattice(static_cast<std::size_t>(cols) * rows);
  for (float& v : lattice) v = random.Unit() * amplitude;
  const auto smooth = [cell](int i) {
    const float t = static_cast<float>(i % cell) / cell;
    return t * t * (3 - 2 * t);
  };
  std::vector<float> weight(width);
  std::vector<int> column(width);
  for (int x = 0; x < width; ++x) {
    weight[x] = smooth(x);
    column[x] = x / cell;
  }
  std::vector<float> top(width), bottom(width);
  for (int y = 0; y < height; ++y) {
    if (y % cell == 0) {
      // The lattice rows above and below, interpolated across once per band.
      const float* a = &lattice[static_cast<std::size_t>(y / cell) * cols];
      const float* b = a + cols;
      for (int x = 0; x < width; ++x) {
        const int g = column[x];
        top[x] = a[g] + (a[g + 1] - a[g]) * weight[x];
        bottom[x] = b[g] + (b[g + 1] - b[g]) * weight[x];
      }
    }
    const float wy = smooth(y);
    float* out = &field[static_cast<std::size_t>(y) * width];
    for (int x = 0; x < width; ++x) out[x] += top[x] + (bottom[x] - top[x]) * wy;
  }
}

std::vector<float> Field(int width, int height, Random& random, float strength) {
  std::vector<float> field(static_cast<std::size_t>(width) * height, 0.0f);
  float amplitude = strength;
  for (int cell = 1024; cell >= 2; cell /= 2, amplitude *= 0.7f) {
    AddOctave(field, width, height, cell, amplitude, random);
  }
  return field;
}

std::vector<std::uint8_t> PhotoPixels(int width, int height, std::uint32_t seed) {
  Random random{seed * 0x9E3779B97F4A7C15ull + 1};
  const std::vector<float> luma = Field(width, height, random, 150.0f);
  const std::vector<float> red = Field(width, height, random, 40.0f);
  const std::vector<float> blue = Field(width, height, random, 40.0f);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < luma.size(); ++i) {
    const float grain = static_cast<float>(random.Next() % 7) - 3.0f;
    const float y = 120.0f + luma[i] + grain;
    const float v[3] = {y + red[i], y - 0.3f * (red[i] + blue[i]), y + blue[i]};
    for (int c = 0; c < 3; ++c)
      rgb[3 * i + c] = static_cast<std::uint8_t>(std::clamp(v[c], 0.0f, 255.0f));
  }
  return rgb;
}

// The APP1 payload of an EXIF block holding only an orientation tag.
std::string ExifOrientation(int orientation) {
  const unsigned char tiff[] = {'I',
                                'I',
                                42,
                                0,
                                8,
                                0,
                                0,
                                0,  // header, IFD0 at 8
                                1,
                                0,  // one entry
                                0x12,
                                0x01,
                                3,
                                0,
                                1,
                                0,
                                0,
                                0,  // Orientation, SHORT, 1
                                static_cast<unsigned char>(orientation),
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0};  // no next IFD
  return std::string("Exif\0\0", 6) + std::string(reinterpret_cast<const char*>(tiff), sizeof tiff);
}

void WriteJpeg(const std::string& path, std::vector<std::uint8_t> rgb, int width, int height,
               int quality, int orientation) {
  ssaver::TJpegEncoding encoding;
  encoding.quality = quality;
  if (orientation > 0) encoding.app1 = ExifOrientation(orientation);
  const std::string jpeg = ssaver::EncodeJpeg(
      ssaver::TRgbView{rgb.data(), width, height, static_cast<std::size_t>(width) * 3}, encoding);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(jpeg.data(), 1, jpeg.size(), file) != jpeg.size() ||
      std::fclose(file) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s FOLDER COUNT WIDTH HEIGHT QUALITY [--orientations]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const int count = std::atoi(argv[2]), width = std::atoi(argv[3]), height = std::atoi(argv[4]);
  const int quality = std::atoi(argv[5]);
  const bool orientations = argc > 6 && std::strcmp(argv[6], "--orientations") == 0;
  for (int i = 0; i < count; ++i) {
    const int orientation = orientations ? 1 + i % 8 : 0;
    // Tags 5..8 turn the picture by a quarter: it is stored sideways.
    const bool sideways = orientation >= 5;
    const int w = sideways ? height : width, h = sideways ? width : height;
    char name[32];
    std::snprintf(name, sizeof name, "/photo-%03d.jpg", i + 1);
    WriteJpeg(folder + name, PhotoPixels(w, h, static_cast<std::uint32_t>(i + 1)), w, h, quality,
              orientation);
  }
  return 0;
}
