// A program that opens a picture in a decoding child and then waits, so a
// test can end it as a user or the system would and watch the child follow:
// DecodingParent PICTURE prints its process id and "opened" once the child
// has answered, then waits for its standard input to end.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "picture/ChildDecoding.h"
#include "picture/PictureDecoder.h"

int main(int argc, char** argv) {
  ssaver::ServeOrEnableChildDecoding(argc, argv);
  if (argc != 2) return 2;
  std::ifstream file(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                        std::istreambuf_iterator<char>());
  const std::unique_ptr<ssaver::TPictureDecoder> decoder = ssaver::OpenPicture(bytes);
  std::printf("%d opened\n", static_cast<int>(::getpid()));
  std::fflush(stdout);
  char c = 0;
  while (::read(0, &c, 1) > 0) {
  }
  return 0;
}
