// Standard input is read in pieces: the peak memory of hash, encrypt, decrypt
// and convert does not grow with the input. Measured as the growth between a small and a large
// input, so the baseline of a sanitizer build does not matter.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/tools/codec/CodecRun.h"

namespace ssaver::testing {
namespace {

using StandardInputMemory = CodecRunTest;

// Peak resident kilobytes of ssaver-codec with args, fed size bytes on a pipe.
long PeakKilobytes(const std::string& program, std::vector<std::string> args, std::size_t size,
                   const std::filesystem::path& io) {
  RunOptions options;
  options.input = ChildInput::Pipe();
  options.output = "/dev/null";
  ChildProcess codec(program, std::move(args), io, std::move(options));
  const std::string piece(1 << 20, 'x');
  for (std::size_t left = size; left > 0;) {
    const std::size_t n = std::min(left, piece.size());
    if (!codec.Feed(std::string_view(piece).substr(0, n))) break;
    left -= n;
  }
  const RunResult result = codec.Finish();
  return result.status == 0 ? result.peakKilobytes : -1;
}

TEST_F(StandardInputMemory, DoesNotGrowWithTheInput) {
  const std::string password = File("pw", "secret");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"hash"},
        {"encrypt", "--mode", "cbc", "--password-file", password},
        {"decrypt", "--mode", "cts", "--password-file", password},
        // Kept in a temporary file to be read twice, not in memory.
        {"convert", "--from", "4196", "--to", "16"}}) {
    const long small = PeakKilobytes(CodecPath(), args, 4 << 20, dir);
    const long large = PeakKilobytes(CodecPath(), args, 68 << 20, dir);
    ASSERT_GT(small, 0) << args[0];
    ASSERT_GT(large, 0) << args[0];
    // 64 MiB more input; a copy of it would show as 64 MiB more memory.
    EXPECT_LT(large - small, 16 << 10)
        << args[0] << ": " << small << " kB, then " << large << " kB";
  }
}

}  // namespace
}  // namespace ssaver::testing
