// The benchmarks' JPEG encoder: libjpeg's defaults at a quality, from packed
// RGB, with an optional APP1 (EXIF) segment. The inputs are the benchmarks'
// own, so libjpeg's default error exit is fine here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ssaver::bench {

std::vector<std::uint8_t> EncodeJpeg(const std::vector<std::uint8_t>& rgb, int width, int height,
                                     int quality, const std::string& app1 = {});

}  // namespace ssaver::bench
