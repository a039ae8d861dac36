// A digest past 2^29 bytes, where a 32-bit byte count would write a wrong
// length field. The file is sparse, so it costs little disk and reading.
#include <openssl/md4.h>

#include <fstream>

#include "tests/tools/codec/CodecRun.h"

namespace ssaver::testing {
namespace {

using HashLargeFile = CodecRunTest;

TEST_F(HashLargeFile, MatchesAnIndependentMD4PastHalfAGibibyte) {
  constexpr std::int64_t kSize = (std::int64_t{512} << 20) + 12345;
  const fs::path path = dir / "large";
  {
    std::ofstream out(path, std::ios::binary);
    // A few bytes that are not zero, at the start, in the middle and at the end.
    out << "head";
    out.seekp(kSize / 2);
    out << "middle";
    out.seekp(kSize - 4);
    out << "tail";
  }
  ASSERT_EQ(static_cast<std::int64_t>(fs::file_size(path)), kSize);

  MD4_CTX context;
  MD4_Init(&context);
  std::ifstream in(path, std::ios::binary);
  std::vector<char> piece(1 << 20);
  while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
    MD4_Update(&context, piece.data(), static_cast<std::size_t>(in.gcount()));
  }
  unsigned char digest[MD4_DIGEST_LENGTH];
  MD4_Final(digest, &context);
  std::string expected;
  for (unsigned char b : digest)
    expected += "0123456789abcdef"[b >> 4], expected += "0123456789abcdef"[b & 15];

  const CodecResult result = Codec({"hash", path.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, expected + "  " + path.string() + "\n");
}

}  // namespace
}  // namespace ssaver::testing
