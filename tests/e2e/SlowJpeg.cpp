// Writes the slow progressive JPEG of the test samples to standard output:
// ssaver-test-slow-jpeg WIDTH HEIGHT SCANS.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/toolkit/JpegSamples.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: ssaver-test-slow-jpeg WIDTH HEIGHT SCANS\n");
    return 2;
  }
  const std::string jpeg = ssaver::samples::SlowProgressiveJpeg(
      std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]));
  return std::fwrite(jpeg.data(), 1, jpeg.size(), stdout) == jpeg.size() ? 0 : 1;
}
