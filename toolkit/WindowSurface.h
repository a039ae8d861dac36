// TWindowSurface: the pixels of a window during a paint. The show composes
// whole frames in memory (Frame.h); a paint only presents one, or the blend
// of two while a cross-fade runs, from the window's top-left corner. A
// backend writes rows of pixels into its own (CopyPixels); the blend's
// default goes through a small buffer a band of rows at a time, and a
// backend that can write blended rows straight into its pixels overrides
// it. A backend whose pixels outlast a paint says so (Kept): a fade then
// writes only the part of the window that changes.
#pragma once

#include <cstdint>

#include "toolkit/Frame.h"
#include "toolkit/Graphics.h"

namespace ssaver {

// The smallest rectangle of the frames outside which from and to have the
// same pixels: all a cross-fade between them changes. Empty (no width) when
// they are the same; the whole of the larger when their sizes differ.
TRect FadeArea(const TFrame& from, const TFrame& to);

class TWindowSurface {
 public:
  TWindowSurface() = default;
  TWindowSurface(const TWindowSurface&) = delete;
  TWindowSurface& operator=(const TWindowSurface&) = delete;
  virtual ~TWindowSurface() = default;

  virtual std::int32_t Width() const = 0;
  virtual std::int32_t Height() const = 0;

  // Shows frame; what falls outside the surface is clipped.
  void Present(const TFrame& frame);
  // Shows from + (to - from) * weight / 256 (BlendRow) as Present shows a
  // frame; nothing when the two differ in size. Outside `changed` (in the
  // frames' coordinates) from and to must be the same and the window must
  // show them already (the frame before a fade, or the fade so far): a
  // surface that Kept its last paint writes only changed's part, any other
  // the whole. The surface's own pixels are written once; nothing is built
  // the size of the frames.
  virtual void PresentBlend(const TFrame& from, const TFrame& to, unsigned weight,
                            const TRect& changed);
  // PresentBlend of the whole frames.
  void PresentBlend(const TFrame& from, const TFrame& to, unsigned weight) {
    PresentBlend(from, to, weight, TRect{0, 0, from.Width(), from.Height()});
  }

 protected:
  // The part of frame's pixels that lands on the surface; Data is null when
  // none does.
  TRgbPixels Visible(const TFrame& frame) const;
  // Whether the surface still holds what the last paint left in it, and the
  // window shows it: then a paint may write only what changes.
  virtual bool Kept() const { return false; }
  // The part of a blend of frames like `frame` that a paint writes: changed's
  // part of the surface when Kept, else all of the frames that lands on it.
  TRect BlendTarget(const TFrame& frame, const TRect& changed) const;
  // Copies pixels that are already clipped to the surface to (destX, destY).
  virtual void CopyPixels(const TRgbPixels& source, std::int32_t destX, std::int32_t destY) = 0;
};

}  // namespace ssaver
