// Inside the picture layer: what decoding in a child process needs of the
// system. ChildDecoding.cpp holds the messages between the two sides; the
// _posix and _win32 files start the child under its limits, carry the bytes
// and say how a child that gave no answer ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "picture/PictureError.h"

namespace ssaver::picture_detail {

// The argument that makes the executable the decoding child.
inline constexpr const char* kChildArgument = "--ssaver-picture-decoding-child";
// Room for the largest picture allowed (2^27 pixels: the library's planes,
// its conversion and our copy), not for the machine.
inline constexpr std::uint64_t kChildMemory = std::uint64_t{4} << 30;
inline constexpr unsigned kChildSeconds = 120;  // per picture

// Whole messages between the child and its parent; false at the channel's
// end or on its failure.
class TChildChannel {
 public:
  virtual ~TChildChannel() = default;
  virtual bool Send(const void* data, std::size_t size) noexcept = 0;
  virtual bool Receive(void* data, std::size_t size) noexcept = 0;
  // Called on both sides as a picture starts: the side that can limit the
  // child's processor time gives it kChildSeconds more from now.
  virtual void AllowPictureTime() noexcept {}
};

// How a child ended that gave no answer.
enum class TChildEnd { Crashed, OutOfTime };

// The parent's side: a running child and the channel to it. Destroying it
// kills the child.
class TChildProcess : public TChildChannel {
 public:
  // Closes the channel and waits for the child's end.
  virtual TChildEnd Reap() noexcept = 0;
};

// The executable started again with kChildArgument, under kChildMemory, its
// standard error discarded. Throws CannotStartDecoder's refusal.
std::unique_ptr<TChildProcess> StartChildProcess();

// The refusal of a picture when no child could be started: "cannot start the
// decoder: REASON".
EPicture CannotStartDecoder(const std::string& reason);

// The child's side: whatever limits the process sets on itself applied, and
// its standard input and output as the channel.
std::unique_ptr<TChildChannel> OpenParentChannel();

}  // namespace ssaver::picture_detail
