// The frame composer: a frame of the whole window from one decoded picture
// per monitor. In each monitor's part of the frame: black, the picture's
// backdrop if it has one (blur), the picture centred at its shown size, and
// its caption (name, day taken, or both) bottom-left. A monitor never draws
// across the seam into another's. Without a font the frames go on without
// captions, said once on standard error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/CaptionText.h"
#include "archive/ShowSettings.h"
#include "toolkit/Frame.h"
#include "toolkit/Graphics.h"
#include "picture/JPEGImage.h"

namespace ssaver {

// What a frame is composed on: the window's size, its monitors (each its
// part of the window) and the settings that change a frame's look.
struct TFrameLayout {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<TRect> Monitors;
  TPlacement Placement = TPlacement::Natural;
  TCaption Caption = TCaption::None;
  bool operator==(const TFrameLayout&) const = default;
};

class TFrameComposer {
 public:
  // messageTitle starts the line said when no font is found.
  explicit TFrameComposer(std::string messageTitle) : title_(std::move(messageTitle)) {}

  // Makes frame layout's size and draws pictures[m] with names[m]'s caption
  // in monitor m (both one per monitor).
  void Compose(const TFrameLayout& layout, const std::vector<const TJPEGImage*>& pictures,
               const std::vector<std::string>& names, TFrame& frame);

  // Draws a picture placed in one monitor (the canvas covers just that
  // monitor): its backdrop, if any, then the picture centred.
  static void DrawPlaced(TCanvas& monitor, const TJPEGImage& picture);

 private:
  // Bottom-left of the monitor's part of the frame.
  void DrawCaption(TCanvas& monitor, const std::string& text);

  std::string title_;
  bool captionsDrawable_ = true;
};

}  // namespace ssaver
