// TForm: a top-level window as the application sees it. Its settings are its
// description; its events are called by the message loop on the UI thread.
// The form holds no native window itself: the loop gives it its size and,
// during a paint, the window's surface to present frames on, and acts on its
// close and invalidate requests.
// That keeps a form's handlers callable without a display.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/Events.h"
#include "toolkit/Graphics.h"
#include "toolkit/WindowSurface.h"

namespace ssaver {

class TTimer;

enum class TBorderStyle : std::uint8_t { None, Single, Sizeable };
enum class TWindowState : std::uint8_t { Normal, Minimized, Maximized };

struct TColor {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
};
inline constexpr TColor clBlack{0, 0, 0};
inline constexpr TColor clBtnFace{240, 240, 240};

class TForm : public TObject {
 public:
  TForm();
  ~TForm() override;

  // How the window is made: read when the message loop creates it (Color at
  // every paint), so a form sets them in its constructor.
  TBorderStyle BorderStyle = TBorderStyle::Sizeable;
  TColor Color = clBtnFace;  // fills the window before each paint
  TWindowState WindowState = TWindowState::Normal;
  std::string Caption;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnPaint;
  TKeyEvent OnKeyDown;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;

  // Asks for the window to close; for the main form the message loop ends
  // once the running handler returns.
  void Close() noexcept { closeRequested_ = true; }
  // Asks for the whole window to be painted again.
  void Invalidate() noexcept { invalidated_ = true; }
  std::int32_t Width() const noexcept { return width_; }
  std::int32_t Height() const noexcept { return height_; }
  // Where the client area's top-left corner lies in desktop coordinates (the
  // system's screen coordinates, negative left of or above the primary
  // monitor on Windows).
  std::int32_t Left() const noexcept { return left_; }
  std::int32_t Top() const noexcept { return top_; }
  // The monitors the window covers, each as its part of the client area, in
  // the desktop's order (the primary first). One rect covering the whole
  // window unless the window's backend gave more.
  const std::vector<TRect>& Monitors() const noexcept { return monitors_; }
  // The window's surface during a paint; outside a paint it shows nothing.
  TWindowSurface& Surface() noexcept;

  // For the toolkit (and tests): the native window's side of the form.
  void SetSize(std::int32_t width, std::int32_t height) noexcept;
  void SetPosition(std::int32_t left, std::int32_t top) noexcept {
    left_ = left;
    top_ = top;
  }
  // The backend's monitors (empty: the whole window is one monitor again).
  void SetMonitors(std::vector<TRect> monitors);
  void AttachSurface(TWindowSurface* surface) noexcept { surface_ = surface; }
  bool CloseRequested() const noexcept { return closeRequested_; }
  // True once after each Invalidate.
  bool TakeInvalidate() noexcept;
  const std::vector<TTimer*>& Timers() const noexcept { return timers_; }

  // Raise the events; what a handler throws leaves to the caller.
  void DoCreate();
  void DoDestroy();
  void DoPaint();
  // DoPaint on surface; then, also when a handler throws, the surface is let
  // go and show puts what was presented on screen.
  void PaintOn(TWindowSurface& surface, const std::function<void()>& show);
  void DoKeyDown(std::uint16_t key, TShiftState shift);
  void DoMouseDown(TMouseButton button, TShiftState shift, std::int32_t x, std::int32_t y);
  void DoMouseMove(TShiftState shift, std::int32_t x, std::int32_t y);

 private:
  friend class TTimer;
  void AddTimer(TTimer* timer);
  void RemoveTimer(TTimer* timer) noexcept;

  std::int32_t left_ = 0;
  std::int32_t top_ = 0;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::vector<TRect> monitors_{TRect{}};
  bool monitorsGiven_ = false;
  bool closeRequested_ = false;
  bool invalidated_ = false;
  TWindowSurface* surface_ = nullptr;
  std::vector<TTimer*> timers_;
};

}  // namespace ssaver
