// The slideshow window. Its create event decides the run mode from the
// command line (a host's window always gets the slideshow, and no input
// reaches the form there); in slideshow mode it loads the catalogue of the
// archive bound to the executable and arms a one-second timer. Each tick
// extracts the next entry, loads it as a JPEG picture and has it painted
// centred on each monitor of the black window. Any key, any click, or a mouse movement of more than
// 5 pixels between two movement events closes the window, which ends the program.
//
// Nothing is caught here: a failure leaves its handler and is reported by the
// toolkit. A failed tick keeps PictureIndex, so the same entry is tried again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/Pelican.h"
#include "toolkit/Form.h"
#include "toolkit/JPEGImage.h"
#include "toolkit/Timer.h"

namespace ssaver {

// Slideshow mode: no argument, or exactly one that is "/s", "s" or "-s" after
// ASCII lower-casing.
bool IsSlideshowMode(const std::vector<std::string>& arguments);

class TMainForm : public TForm {
 public:
  // The form description: borderless, black, maximised, timer off.
  TMainForm();
  ~TMainForm() override;

  TTimer Timer;
  std::unique_ptr<TExtractFromEXE> Extractor;
  std::int32_t PictureIndex = 0;
  std::unique_ptr<TJPEGImage> Picture;

  void FormCreate(TObject& Sender);
  void FormDestroy(TObject& Sender);
  void TimerTimer(TObject& Sender);
  void FormPaint(TObject& Sender);
  void FormKeyDown(TObject& Sender, std::uint16_t& Key, TShiftState Shift);
  void FormMouseDown(TObject& Sender, TMouseButton Button, TShiftState Shift, std::int32_t X,
                     std::int32_t Y);
  void FormMouseMove(TObject& Sender, TShiftState Shift, std::int32_t X, std::int32_t Y);
};

extern TMainForm* MainForm;

// The last mouse-move position on the desktop; 0 in either means none is held.
extern std::int32_t LastMouseX;
extern std::int32_t LastMouseY;

}  // namespace ssaver
