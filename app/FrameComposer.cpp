/*
 * Builds a window-sized frame monitor by monitor: the backdrop, the picture and the caption go in
 * that order onto a canvas for the monitor's region, later ones over earlier ones. Positions count
 * from that canvas, so the drawing code adds no monitor offsets. The flag that turns captions off
 * carries over from frame to frame.
 */
#include "app/FrameComposer.h"

#include <algorithm>
#include <cstdio>

namespace ssaver {

void TFrameComposer::Compose(const TFrameLayout& layout,
                             const std::vector<const TJPEGImage*>& pictures,
                             const std::vector<std::string>& names, TFrame& frame) {
  frame.Reset(layout.Width, layout.Height);
  // Both lists are indexed unchecked: each needs an entry per monitor, and no picture may be null.
  for (std::size_t m = 0; m < layout.Monitors.size(); ++m) {
    const std::unique_ptr<TCanvas> canvas = frame.RegionCanvas(layout.Monitors[m]);
    DrawPlaced(*canvas, *pictures[m]);
    DrawCaption(*canvas, CaptionText(layout.Caption, names[m], pictures[m]->DateTaken()));
  }
}

void TFrameComposer::DrawPlaced(TCanvas& monitor, const TJPEGImage& picture) {
  if (picture.Empty()) return;
  monitor.Draw(0, 0, picture.Backdrop());
  monitor.Draw(CentredOrigin(monitor.Width(), picture.ShownWidth()),
               CentredOrigin(monitor.Height(), picture.ShownHeight()), picture.Pixels());
}

void TFrameComposer::DrawCaption(TCanvas& monitor, const std::string& text) {
  if (text.empty() || !captionsDrawable_) return;
  // Small: about a 40th of the monitor's height, never below 12 pixels.
  monitor.FontHeight = std::max(12, monitor.Height() / 40);
  // A monitor 1080 high gives a font height and margin of 27.
  const std::int32_t margin = monitor.FontHeight;
  if (!monitor.TextOut(margin, monitor.Height() - margin - monitor.TextHeight(), text)) {
    // No font: the show goes on without captions, said once.
    captionsDrawable_ = false;
    std::fprintf(stderr, "%s: No font was found for captions; they are left out.\n",
                 title_.c_str());
  }
}

}  // namespace ssaver
