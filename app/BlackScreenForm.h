// TBlackScreenForm: the screen saver's window with nothing on it, which any
// sign of the user closes, ending the program. A run that is not a
// slideshow shows just this; the slideshow (MainFrm.h) is one with pictures.
//  - Borderless, black, maximised (covering every monitor), timers off.
//  - Any key, any click, or a mouse movement of more than 5 pixels between
//    two movement events (measured on the desktop) closes it.
#pragma once

#include <cstdint>

#include "toolkit/Form.h"

namespace ssaver {

class TBlackScreenForm : public TForm {
 public:
  TBlackScreenForm();

 private:
  void FormMouseMove(std::int32_t clientX, std::int32_t clientY);

  // The last mouse-move position; 0 in either means none is held.
  std::int32_t lastMouseX_ = 0;
  std::int32_t lastMouseY_ = 0;
};

}  // namespace ssaver
