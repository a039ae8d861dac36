// A JPEG picture's facts from its header alone, read with libjpeg: from
// memory, or from a stream in pieces, so that the header of a large file
// costs one piece or a few. A header libjpeg refuses gives facts whose
// unreadable is its reason. Internal to picture/.
#pragma once

#include <cstdint>
#include <span>

#include "picture/PictureFacts.h"
#include "platform/Streams.h"

namespace ssaver::jpeg_detail {

TPictureFacts JpegHeaderFacts(std::span<const std::uint8_t> data);

// first: the bytes already read from the stream, its start (at most 64 KiB);
// the rest is read as needed.
TPictureFacts JpegStreamHeaderFacts(TStream& stream, std::span<const std::uint8_t> first);

}  // namespace ssaver::jpeg_detail
