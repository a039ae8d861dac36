// The piece loop that every stream pass runs: the protection objects' coding
// passes and the cipher's stream coding.
#pragma once

#include <cstdint>
#include <functional>

namespace ssaver {

class TProtection;
class TStream;

// A pass over size bytes of source (negative: the whole source from its
// start, counted in 64 bits; the source is moved to its start at once).
class TStreamPieces {
 public:
  TStreamPieces(TStream& source, std::int32_t size);

  // Reads the bytes in pieces of 4096: each piece goes to code(piece,
  // length) and, when write is set, on to dest where the last piece there
  // ended. Writing passes set both positions before every read and write,
  // so that source and dest may be one stream coded in place; a short write
  // fails. Progress goes out for sender: (0, total) first, (done, total)
  // after each piece, (0, 0) at the end, also when an exception ends it.
  void Code(TProtection* sender, TStream& dest, bool write,
            const std::function<void(void*, std::int32_t)>& code);

 private:
  TStream& source_;
  std::int64_t total_;
};

}  // namespace ssaver
