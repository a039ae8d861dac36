// Broken archives, one table for every level that reads archives: the
// reader (its message, the catalogue it had kept), the reader under a memory
// bound (no size field believed before it is checked) and ssaver-pack (the
// line a user sees). Each level runs the cases it needs.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace ssaver::testing {

struct BrokenArchive {
  const char* what;
  std::function<std::string()> file;  // the whole file: image, body, trailer
  // Empty: loading the catalogue fails. Else the catalogue loads and
  // extracting this entry fails.
  std::string entry;
  std::string message;  // the reader's message
  // What ssaver-pack prints after "ssaver-pack: " for list and extract of
  // the entry; empty: a case the tool's tests leave to the reader's.
  std::string toolMessage;
};

const std::vector<BrokenArchive>& BrokenArchives();

// The cases of one level.
std::vector<BrokenArchive> BrokenArchivesWhere(bool (*wanted)(const BrokenArchive&));

// zlib data of zeros that would inflate to 2 GiB from about 2 MiB: a header,
// then one self-contained full-flush run of 1 MiB of zeros repeated. It has
// no end, so inflation stops only at the entry's size or when the data runs out.
const std::string& ZeroBomb();

// A body of one entry (flags, stored bytes, its size when extracted) named "a".
std::string OneEntryBody(std::uint8_t flags, const std::string& stored, std::int32_t u);

// The case's name as a test name.
std::string TestNameOf(const BrokenArchive& c);

inline void PrintTo(const BrokenArchive& c, std::ostream* os) {
  *os << c.what;
}

}  // namespace ssaver::testing
