// The messages between the decoding child and its parent, the same on every
// system: a picture's bytes go to the child; its facts come back, or its
// refusal; then the parent asks for the pixels or declines them, and the
// child waits for the next picture.
#include "picture/ChildDecoding.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "picture/ChildProcess.h"
#include "picture/PictureDecoders.h"
#include "picture/PictureError.h"
#include "picture/SharedPool.h"

namespace ssaver {

using namespace picture_detail;

namespace {

// After a picture's facts, the parent asks for its pixels or for the next picture.
constexpr std::uint8_t kDecode = 'D';
constexpr std::uint8_t kSkip = 'S';
// The child's answers: on with the data, or a refusal after which it serves
// the next picture or ends.
constexpr std::uint8_t kGranted = 1;
constexpr std::uint8_t kRefused = 0;
constexpr std::uint8_t kRefusedAndEnding = 2;

bool childDecoding = false;  // set in main, before any thread

template <typename T>
bool SendValue(TChildChannel& channel, T value) {
  return channel.Send(&value, sizeof value);
}

bool SendText(TChildChannel& channel, const std::string& text) {
  return SendValue(channel, static_cast<std::uint32_t>(text.size())) &&
         channel.Send(text.data(), text.size());
}

template <typename T>
bool ReceiveValue(TChildChannel& channel, T& value) {
  return channel.Receive(&value, sizeof value);
}

bool ReceiveText(TChildChannel& channel, std::string& text) {
  std::uint32_t size = 0;
  if (!ReceiveValue(channel, size) || size > (1u << 26)) return false;
  text.resize(size);
  return channel.Receive(text.data(), size);
}

// A picture's facts, field by field, the same way on both sides.
bool SendFacts(TChildChannel& channel, const TPictureFacts& facts) {
  return SendValue(channel, facts.kind) && SendValue(channel, facts.width) &&
         SendValue(channel, facts.height) && SendValue(channel, facts.orientation) &&
         SendValue(channel, facts.fullChroma) && SendValue(channel, facts.greyPixels) &&
         SendText(channel, facts.takenAt) && SendText(channel, facts.iccProfile);
}

bool ReceiveFacts(TChildChannel& channel, TPictureFacts& facts) {
  return ReceiveValue(channel, facts.kind) && ReceiveValue(channel, facts.width) &&
         ReceiveValue(channel, facts.height) && ReceiveValue(channel, facts.orientation) &&
         ReceiveValue(channel, facts.fullChroma) && ReceiveValue(channel, facts.greyPixels) &&
         ReceiveText(channel, facts.takenAt) && ReceiveText(channel, facts.iccProfile);
}

// Serves one picture: its bytes come in, its facts go out, then (when asked)
// its pixels. False when the child must end: the parent has gone, or it
// broke off the exchange.
bool ServeOne(TChildChannel& parent) {
  std::uint64_t size = 0;
  if (!parent.Receive(&size, sizeof size) ||
      size > static_cast<std::uint64_t>(kMaxPictureFileSize)) {
    return false;
  }
  std::vector<std::uint8_t> data(size);
  if (!parent.Receive(data.data(), data.size())) return false;
  parent.AllowPictureTime();
  try {
    const std::unique_ptr<TPictureDecoder> decoder = OpenInProcess(data);
    const TPictureFacts& facts = decoder->Facts();
    if (!SendValue(parent, kGranted) || !SendFacts(parent, facts)) return false;
    std::uint8_t command = 0;
    if (!parent.Receive(&command, 1)) return false;
    if (command != kDecode) return true;
    TPixelBuffer buffer;
    const TRgbView view = decoder->Decode(0, 0, buffer);
    if (!SendValue(parent, kGranted) || !SendValue(parent, view.Width) ||
        !SendValue(parent, view.Height)) {
      return false;
    }
    for (std::int32_t y = 0; y < view.Height; ++y) {
      if (!parent.Send(view.Row(y), static_cast<std::size_t>(view.Width) * 3)) return false;
    }
    return true;
  } catch (const EPicture& error) {
    return SendValue(parent, kRefused) && SendText(parent, error.Message());
  } catch (const std::bad_alloc&) {
    // Whatever the library held when memory ran out goes with the process.
    SendValue(parent, kRefusedAndEnding);
    SendText(parent, "out of memory");
    return false;
  }
}

// The child: pictures one after another on its standard input, until the
// parent closes it. Starting a process and faulting in its memory for every
// picture cost about a fifth of the time of a photo.
[[noreturn]] void Serve() {
  const std::unique_ptr<TChildChannel> parent = OpenParentChannel();
  while (ServeOne(*parent)) {
  }
  // No exit handlers: the child's state is thrown away whole.
  std::_Exit(0);
}

// Children waiting for their next picture, shared by the threads that
// decode: as many as decode at once on a large machine; more are ended.
TSharedPool<TChildProcess>& Pool() {
  static TSharedPool<TChildProcess> pool(16);
  return pool;
}

class TChildDecoder final : public TPictureDecoder {
 public:
  TChildDecoder(std::span<const std::uint8_t> data, TPictureKind kind) : kind_(kind) {
    child_ = Pool().Take();
    if (!child_) child_ = StartChildProcess();
    const std::uint64_t size = data.size();
    const auto sendPicture = [&] {
      child_->AllowPictureTime();
      return SendValue(*child_, size) && child_->Send(data.data(), data.size());
    };
    // A waiting child that has gone meanwhile is replaced, not blamed.
    if (!sendPicture()) {
      child_ = StartChildProcess();
      if (!sendPicture()) ChildFailed();
    }
    ReadStatus();
    if (!ReceiveFacts(*child_, facts_)) ChildFailed();
    CheckPictureSize(facts_.width, facts_.height);
    undecided_ = true;
  }

  // A child that has answered in full goes back to wait for another picture.
  ~TChildDecoder() override {
    if (!child_) return;
    if (undecided_ && !SendValue(*child_, kSkip)) return;
    Pool().Give(std::move(child_));
  }

  TRgbView Decode(std::int32_t, std::int32_t, TPixelBuffer& buffer) override {
    if (!child_ || !undecided_) throw EPicture("the picture was decoded already");
    undecided_ = false;
    if (!SendValue(*child_, kDecode)) ChildFailed();
    ReadStatus();
    std::int32_t width = 0, height = 0;
    if (!ReceiveValue(*child_, width) || !ReceiveValue(*child_, height)) ChildFailed();
    if (width != facts_.width || height != facts_.height) {
      child_.reset();  // its pixels are not read
      throw EPicture("the picture decodes to another size than it declares");
    }
    const TRgbView view = buffer.Reserve(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
      if (!child_->Receive(view.Row(y), static_cast<std::size_t>(width) * 3)) ChildFailed();
    }
    return view;
  }

 private:
  // The child's answer: on with its data, or its refusal raised here (the
  // child then waits for the next picture, or ends when it ran out of memory).
  void ReadStatus() {
    std::uint8_t status = 0;
    if (!ReceiveValue(*child_, status)) ChildFailed();
    if (status == kGranted) return;
    std::string reason;
    if (!ReceiveText(*child_, reason)) ChildFailed();
    if (status == kRefused) {
      Pool().Give(std::move(child_));
    } else {
      child_->Reap();
      child_.reset();
    }
    throw EPicture(reason);
  }

  // The child ended without an answer: how it ended is the reason.
  [[noreturn]] void ChildFailed() {
    const TChildEnd end = child_->Reap();
    child_.reset();
    const std::string decoder = std::string("the ") + PictureKindName(kind_) + " decoder";
    if (end == TChildEnd::OutOfTime) throw EPicture(decoder + " took too long on this picture");
    throw EPicture(decoder + " crashed on this picture");
  }

  TPictureKind kind_;
  std::unique_ptr<TChildProcess> child_;
  bool undecided_ = false;  // facts read, pixels neither asked for nor declined
};

}  // namespace

void ServeOrEnableChildDecoding(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], kChildArgument) == 0) Serve();
  childDecoding = true;
}

namespace picture_detail {

EPicture CannotStartDecoder(const std::string& reason) {
  return EPicture("cannot start the decoder: " + reason);
}

bool ChildDecodingEnabled() noexcept {
  return childDecoding;
}

std::unique_ptr<TPictureDecoder> OpenInChild(std::span<const std::uint8_t> data,
                                             TPictureKind kind) {
  return std::make_unique<TChildDecoder>(data, kind);
}

}  // namespace picture_detail
}  // namespace ssaver
