// The root object of the toolkit and the shapes of the event handlers that a
// form and its components call. Handlers run on the UI thread only, one at a
// time, from the message loop.
#pragma once

#include <cstdint>
#include <functional>

namespace ssaver {

// What every component and form is: something that can be an event's sender.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// Modifier keys and mouse buttons held while an input event happened.
enum class TShiftFlag : std::uint8_t {
  Shift = 1 << 0,
  Alt = 1 << 1,
  Ctrl = 1 << 2,
  Left = 1 << 3,
  Right = 1 << 4,
  Middle = 1 << 5,
};

class TShiftState {
 public:
  constexpr TShiftState() = default;
  constexpr bool Contains(TShiftFlag flag) const noexcept {
    return (bits_ & static_cast<std::uint8_t>(flag)) != 0;
  }
  constexpr TShiftState& Include(TShiftFlag flag) noexcept {
    bits_ |= static_cast<std::uint8_t>(flag);
    return *this;
  }
  constexpr bool Empty() const noexcept { return bits_ == 0; }

 private:
  std::uint8_t bits_ = 0;
};

enum class TMouseButton : std::uint8_t { Left, Right, Middle, Other };

using TNotifyEvent = std::function<void(TObject& Sender)>;
// Key is the layer's key code; a handler may set it to 0 to swallow the key.
using TKeyEvent = std::function<void(TObject& Sender, std::uint16_t& Key, TShiftState Shift)>;
using TMouseEvent = std::function<void(TObject& Sender, TMouseButton Button, TShiftState Shift,
                                       std::int32_t X, std::int32_t Y)>;
using TMouseMoveEvent =
    std::function<void(TObject& Sender, TShiftState Shift, std::int32_t X, std::int32_t Y)>;

}  // namespace ssaver
