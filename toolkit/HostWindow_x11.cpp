// The host's window on an X server, drawn with Xlib. Our own connection asks
// the window only for exposures and structure changes: selecting button
// presses on a window another client already listens to is refused by the
// server, and the host reads the input anyway. Pictures go up with
// XPutImage from a buffer of the window's size in its own pixel format.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Format.h"
#include "toolkit/Form.h"
#include "toolkit/Graphics.h"
#include "toolkit/HostWindow.h"
#include "toolkit/WindowSurface.h"

// Last: the X headers' macros (None, Status, Bool, ...) clash with our names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

namespace ssaver {

namespace {

// Xlib has one error handler per process, and its default one ends the
// process with status 1 and a message when a request fails. A host that
// destroys its window before stopping us makes our next request fail; that is
// the window going away, not an error.
::Window adoptedWindow = 0;
bool adoptedWindowGone = false;

extern "C" int OnXError(Display*, XErrorEvent* error) {
  if (error->resourceid == adoptedWindow) adoptedWindowGone = true;
  return 0;
}

// The connection itself is gone (the server ended): so is the window. Xlib
// would end the process after this handler anyway; we end it quietly.
extern "C" int OnXIOError(Display*) {
  ::_exit(0);
}

// How one 8-bit channel lands in a pixel of a true-colour visual.
std::vector<std::uint32_t> ChannelTable(unsigned long mask) {
  std::vector<std::uint32_t> table(256, 0);
  if (mask == 0) return table;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  int bits = 0;
  while (((mask >> (shift + bits)) & 1) != 0) ++bits;
  for (std::uint32_t c = 0; c < 256; ++c) {
    const std::uint32_t scaled = bits <= 8 ? c >> (8 - bits) : c << (bits - 8);
    table[c] = static_cast<std::uint32_t>((static_cast<unsigned long>(scaled) << shift) & mask);
  }
  return table;
}

// The window's image buffer during one paint.
class TImageSurface final : public TWindowSurface {
 public:
  TImageSurface(XImage* image, const std::vector<std::uint32_t>* tables, std::uint32_t opaque)
      : image_(image), tables_(tables), opaque_(opaque) {}
  std::int32_t Width() const override { return image_->width; }
  std::int32_t Height() const override { return image_->height; }

  void Fill(const TColor& colour) {
    const std::uint32_t pixel = Pixel(colour.R, colour.G, colour.B);
    for (int y = 0; y < image_->height; ++y) {
      if (image_->bits_per_pixel == 32) {
        auto* row = reinterpret_cast<std::uint32_t*>(image_->data + y * image_->bytes_per_line);
        std::fill(row, row + image_->width, pixel);
      } else {
        for (int x = 0; x < image_->width; ++x) XPutPixel(image_, x, y, pixel);
      }
    }
  }

 protected:
  void CopyPixels(const TRgbPixels& source, std::int32_t destX, std::int32_t destY) override {
    for (std::int32_t y = 0; y < source.Height; ++y) {
      const std::uint8_t* in = source.At(0, y);
      if (image_->bits_per_pixel == 32) {
        auto* out =
            reinterpret_cast<std::uint32_t*>(image_->data + (destY + y) * image_->bytes_per_line) +
            destX;
        for (std::int32_t x = 0; x < source.Width; ++x, in += 3)
          out[x] = Pixel(in[0], in[1], in[2]);
      } else {
        for (std::int32_t x = 0; x < source.Width; ++x, in += 3) {
          XPutPixel(image_, destX + x, destY + y, Pixel(in[0], in[1], in[2]));
        }
      }
    }
  }

 private:
  std::uint32_t Pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
    return tables_[0][r] | tables_[1][g] | tables_[2][b] | opaque_;
  }

  XImage* image_;
  const std::vector<std::uint32_t>* tables_;
  std::uint32_t opaque_;
};

class THostX11Window final : public TNativeWindow {
 public:
  THostX11Window(TForm& form, THostWindowId id) : form_(form), window_(static_cast<::Window>(id)) {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
      throw EDisplayError(
          "Cannot open the display: there is no X display to show on (is DISPLAY set?)");
    }
    adoptedWindow = window_;
    adoptedWindowGone = false;
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnXIOError);

    XWindowAttributes attributes;
    if (id == 0 || XGetWindowAttributes(display_, window_, &attributes) == 0 || adoptedWindowGone) {
      Fail("there is no such window");
    }
    if (attributes.c_class == InputOnly) Fail("it cannot be drawn in");
    visual_ = attributes.visual;
    depth_ = attributes.depth;
    if (visual_->c_class != TrueColor && visual_->c_class != DirectColor) {
      Fail("its visual is not true colour");
    }
    tables_[0] = ChannelTable(visual_->red_mask);
    tables_[1] = ChannelTable(visual_->green_mask);
    tables_[2] = ChannelTable(visual_->blue_mask);
    // Bits of a 32-bit visual that no colour uses are its alpha: keep it opaque.
    if (depth_ == 32) {
      opaque_ =
          ~static_cast<std::uint32_t>(visual_->red_mask | visual_->green_mask | visual_->blue_mask);
    }
    XSelectInput(display_, window_, ExposureMask | StructureNotifyMask);
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    XSync(display_, False);
    if (adoptedWindowGone) Fail("there is no such window");
    screenWidth_ = WidthOfScreen(attributes.screen);
    screenHeight_ = HeightOfScreen(attributes.screen);
    width_ = VisibleExtent(attributes.width, screenWidth_);
    height_ = VisibleExtent(attributes.height, screenHeight_);
    form_.SetSize(width_, height_);
  }

  ~THostX11Window() override {
    DropImage();
    if (gc_ != nullptr) XFreeGC(display_, gc_);
    XCloseDisplay(display_);
    adoptedWindow = 0;
  }

  bool WaitEvent(int timeoutMs, TWindowEvent& event) override {
    if (PollEvent(event)) return true;
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    ::poll(&connection, 1, timeoutMs);
    return PollEvent(event);
  }

  bool PollEvent(TWindowEvent& event) override {
    event = TWindowEvent{};
    if (adoptedWindowGone) {
      event.kind = TWindowEvent::Kind::Quit;
      return true;
    }
    if (XPending(display_) == 0) {
      // Reading may have brought an error about the window rather than an event.
      if (!adoptedWindowGone) return false;
      event.kind = TWindowEvent::Kind::Quit;
      return true;
    }
    XEvent e;
    XNextEvent(display_, &e);
    switch (e.type) {
      case Expose:
        if (e.xexpose.count == 0) event.kind = TWindowEvent::Kind::Exposed;
        break;
      case ConfigureNotify:
        if (e.xconfigure.window == window_ &&
            (VisibleExtent(e.xconfigure.width, screenWidth_) != width_ ||
             VisibleExtent(e.xconfigure.height, screenHeight_) != height_)) {
          width_ = VisibleExtent(e.xconfigure.width, screenWidth_);
          height_ = VisibleExtent(e.xconfigure.height, screenHeight_);
          event.kind = TWindowEvent::Kind::Resized;
          event.x = width_;
          event.y = height_;
        }
        break;
      case DestroyNotify:
        if (e.xdestroywindow.window == window_) {
          adoptedWindowGone = true;
          event.kind = TWindowEvent::Kind::Quit;
        }
        break;
      default:
        break;
    }
    return true;
  }

  void Paint() override {
    if (adoptedWindowGone || width_ <= 0 || height_ <= 0) return;
    form_.SetSize(width_, height_);
    MakeImage();
    TImageSurface surface(image_, tables_, opaque_);
    surface.Fill(form_.Color);
    form_.PaintOn(surface, [&] { Show(); });
  }

 private:
  [[noreturn]] void Fail(const char* reason) {
    const unsigned long id = window_;
    if (gc_ != nullptr) XFreeGC(display_, gc_);
    XCloseDisplay(display_);
    adoptedWindow = 0;
    throw EDisplayError(FormatText("Cannot show in the host's window 0x%lx: %s", id, reason));
  }

  // An image of the window's size, reused while the size stays.
  void MakeImage() {
    if (image_ != nullptr && image_->width == width_ && image_->height == height_) return;
    DropImage();
    image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                          static_cast<unsigned>(width_), static_cast<unsigned>(height_), 32, 0);
    if (image_ == nullptr) throw Exception("Out of memory");
    pixels_.assign(static_cast<std::size_t>(image_->bytes_per_line) * height_, 0);
    image_->data = pixels_.data();
    if (image_->bits_per_pixel == 32) {
      // Our 32-bit writes are in this machine's order; Xlib swaps if the server's differs.
      const std::uint32_t one = 1;
      image_->byte_order = *reinterpret_cast<const char*>(&one) == 1 ? LSBFirst : MSBFirst;
    }
  }

  void DropImage() {
    if (image_ == nullptr) return;
    image_->data = nullptr;  // ours, not Xlib's to free
    XDestroyImage(image_);
    image_ = nullptr;
    pixels_.clear();
    pixels_.shrink_to_fit();
  }

  void Show() {
    XPutImage(display_, window_, gc_, image_, 0, 0, 0, 0, static_cast<unsigned>(width_),
              static_cast<unsigned>(height_));
    XFlush(display_);
  }

  TForm& form_;
  ::Window window_;
  Display* display_ = nullptr;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  GC gc_ = nullptr;
  std::vector<std::uint32_t> tables_[3];
  std::uint32_t opaque_ = 0;
  int width_ = 0;  // the visible part of the window
  int height_ = 0;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
  XImage* image_ = nullptr;
  std::vector<char> pixels_;
};

}  // namespace

std::unique_ptr<TNativeWindow> AdoptHostWindow(TForm& form, THostWindowId id) {
  return std::make_unique<THostX11Window>(form, id);
}

}  // namespace ssaver
