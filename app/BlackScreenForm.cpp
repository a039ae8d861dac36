#include "app/BlackScreenForm.h"

namespace ssaver {

TBlackScreenForm::TBlackScreenForm() {
  BorderStyle = TBorderStyle::None;
  Color = clBlack;
  WindowState = TWindowState::Maximized;
  Caption = "MainForm";
  OnKeyDown = [this](TObject&, std::uint16_t&, TShiftState) { Close(); };
  OnMouseDown = [this](TObject&, TMouseButton, TShiftState, std::int32_t, std::int32_t) {
    Close();
  };
  OnMouseMove = [this](TObject&, TShiftState, std::int32_t x, std::int32_t y) {
    FormMouseMove(x, y);
  };
}

void TBlackScreenForm::FormMouseMove(std::int32_t clientX, std::int32_t clientY) {
  // Measured on the desktop: one rule over every monitor.
  const std::int32_t x = Left() + clientX;
  const std::int32_t y = Top() + clientY;
  const auto distance = [](std::int32_t a, std::int32_t b) {
    const std::int64_t d = static_cast<std::int64_t>(a) - b;
    return d < 0 ? -d : d;
  };
  // A coordinate of 0 means no position is held yet (or the pointer sat on
  // the desktop's row or column 0): the test is skipped.
  if (lastMouseX_ != 0 && lastMouseY_ != 0 &&
      (distance(lastMouseX_, x) > 5 || distance(lastMouseY_, y) > 5)) {
    Close();
  }
  lastMouseX_ = x;
  lastMouseY_ = y;
}

}  // namespace ssaver
