// Decoding in a child process. libheif (1.15) can crash or take gigabytes on
// a hostile file, which no check of ours can foresee; so an executable that
// asks for it decodes such pictures (the dispatcher, OpenPicture, chooses
// them by kind) in a child process of itself, under
// limits of memory and processor time. The child's crash or exhaustion is
// the file's refusal, never the caller's.
#pragma once

namespace ssaver {

// To be called first thing in main. In the decoding child (started with the
// argument this layer gives it) it serves one picture and ends the process;
// otherwise it returns, and pictures of the kinds that need it are decoded in
// children for the rest of the process. Executables that never call it
// decode everything in their own process.
void ServeOrEnableChildDecoding(int argc, char** argv);

}  // namespace ssaver
