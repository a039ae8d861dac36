// TWindowSurface: the pixels of a window during a paint. The show composes
// whole frames in memory (Frame.h); a paint only presents one, or the blend
// of two while a cross-fade runs, from the window's top-left corner. A
// backend writes rows of pixels into its own (CopyPixels); the blend's
// default goes through a small buffer a band of rows at a time, and a
// backend that can write blended rows straight into its pixels overrides
// it.
#pragma once

#include <cstdint>

#include "toolkit/Frame.h"
#include "toolkit/Graphics.h"

namespace ssaver {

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
  // frame; nothing when the two differ in size. The surface's own pixels
  // are written once; nothing is built the size of the frames.
  virtual void PresentBlend(const TFrame& from, const TFrame& to, unsigned weight);

 protected:
  // The part of frame's pixels that lands on the surface; Data is null when
  // none does.
  TRgbPixels Visible(const TFrame& frame) const;
  // Copies pixels that are already clipped to the surface to (destX, destY).
  virtual void CopyPixels(const TRgbPixels& source, std::int32_t destX, std::int32_t destY) = 0;
};

}  // namespace ssaver
