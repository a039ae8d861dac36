#include "toolkit/SdlWindow_sdl.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/Format.h"
#include "toolkit/Desktop.h"
#include "toolkit/Form.h"
#include "toolkit/PixelPacking.h"

namespace ssaver {

namespace {

pid_t toolkitProcess = 0;

// SDL shows its message box from a forked child that still holds our display
// connection. Were it to outlive us, the box and our window would stay on the
// screen after a termination signal; so every child of ours dies with us.
extern "C" void ChildDiesWithParent() {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != toolkitProcess) ::_exit(1);
}

TShiftState ShiftFromModifiers(Uint16 mod, Uint32 buttons) {
  TShiftState shift;
  if ((mod & KMOD_SHIFT) != 0) shift.Include(TShiftFlag::Shift);
  if ((mod & KMOD_ALT) != 0) shift.Include(TShiftFlag::Alt);
  if ((mod & KMOD_CTRL) != 0) shift.Include(TShiftFlag::Ctrl);
  if ((buttons & SDL_BUTTON_LMASK) != 0) shift.Include(TShiftFlag::Left);
  if ((buttons & SDL_BUTTON_RMASK) != 0) shift.Include(TShiftFlag::Right);
  if ((buttons & SDL_BUTTON_MMASK) != 0) shift.Include(TShiftFlag::Middle);
  return shift;
}

TMouseButton ButtonFrom(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return TMouseButton::Left;
    case SDL_BUTTON_RIGHT:
      return TMouseButton::Right;
    case SDL_BUTTON_MIDDLE:
      return TMouseButton::Middle;
    default:
      return TMouseButton::Other;
  }
}

TWindowEvent Translate(const SDL_Event& e) {
  TWindowEvent out;
  switch (e.type) {
    case SDL_QUIT:
      out.kind = TWindowEvent::Kind::Quit;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
          out.kind = TWindowEvent::Kind::Exposed;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          out.kind = TWindowEvent::Kind::Resized;
          out.x = e.window.data1;
          out.y = e.window.data2;
          break;
        case SDL_WINDOWEVENT_CLOSE:
          out.kind = TWindowEvent::Kind::Quit;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      out.kind = TWindowEvent::Kind::KeyDown;
      out.key = static_cast<std::uint16_t>(e.key.keysym.scancode);
      out.shift = ShiftFromModifiers(e.key.keysym.mod, SDL_GetMouseState(nullptr, nullptr));
      break;
    case SDL_MOUSEBUTTONDOWN:
      out.kind = TWindowEvent::Kind::MouseDown;
      out.button = ButtonFrom(e.button.button);
      out.shift = ShiftFromModifiers(SDL_GetModState(), SDL_GetMouseState(nullptr, nullptr));
      out.x = e.button.x;
      out.y = e.button.y;
      break;
    case SDL_MOUSEMOTION:
      out.kind = TWindowEvent::Kind::MouseMove;
      out.shift = ShiftFromModifiers(SDL_GetModState(), e.motion.state);
      out.x = e.motion.x;
      out.y = e.motion.y;
      break;
    default:
      break;
  }
  return out;
}

// The window surfaces of one paint, each showing its part of the form's
// client area. The form's colour fills them unless the first frame
// presented covers all of them (a show's frame does): each pixel is then
// written once a paint. It notes the part of the client area it wrote, so
// that only that part is sent to the screen when the window kept its last
// paint.
class TSdlSurface final : public TWindowSurface {
 public:
  struct TPart {
    SDL_Surface* Surface;
    TRect Area;
  };
  // kept: the surfaces hold the last paint and the screen shows it. line is
  // a buffer kept from paint to paint.
  TSdlSurface(std::vector<TPart> parts, std::int32_t width, std::int32_t height, TColor fill,
              bool kept, std::vector<std::uint8_t>& line)
      : parts_(std::move(parts)),
        width_(width),
        height_(height),
        fill_(fill),
        kept_(kept),
        line_(line) {
    direct_ = std::all_of(parts_.begin(), parts_.end(), [](const TPart& part) {
      const SDL_PixelFormat& f = *part.Surface->format;
      return f.BytesPerPixel == 4 && !SDL_MUSTLOCK(part.Surface) && f.Rloss == 0 && f.Gloss == 0 &&
             f.Bloss == 0 && TPixelPacking::Fits(f.Rshift, f.Gshift, f.Bshift);
    });
  }
  std::int32_t Width() const override { return width_; }
  std::int32_t Height() const override { return height_; }

  using TWindowSurface::PresentBlend;
  // Fused: each row blended into a line that stays in the cache, then packed
  // straight into each surface's 32-bit pixels.
  void PresentBlend(const TFrame& from, const TFrame& to, unsigned weight,
                    const TRect& changed) override {
    if (from.Width() != to.Width() || from.Height() != to.Height()) return;
    const TRgbPixels a = Visible(from);
    if (a.Data == nullptr) return;
    // Outside the target the window shows these frames already: for the
    // fill, the whole of them is on it.
    Covering(0, 0, a.Width, a.Height);
    if (!direct_) {
      TWindowSurface::PresentBlend(from, to, weight, changed);
      return;
    }
    const TRect target = BlendTarget(from, changed);
    if (target.Width <= 0 || target.Height <= 0) return;
    Wrote(target);
    const TRgbView& fromView = from.View();
    const TRgbView& toView = to.View();
    line_.resize(static_cast<std::size_t>(target.Width) * 3);
    for (const TPart& part : parts_) {
      SDL_Surface* surface = part.Surface;
      const TVisiblePart on = VisiblePart(std::int64_t{target.Left} - part.Area.Left,
                                          std::int64_t{target.Top} - part.Area.Top, target.Width,
                                          target.Height, surface->w, surface->h);
      if (on.Empty()) continue;
      const TPixelPacking packing = PackingOf(*surface->format);
      const std::size_t offset = static_cast<std::size_t>(target.Left + on.SourceX) * 3;
      const std::size_t bytes = static_cast<std::size_t>(on.Width) * 3;
      for (std::int32_t y = 0; y < on.Height; ++y) {
        const std::int32_t row = target.Top + on.SourceY + y;
        BlendRow(fromView.Row(row) + offset, toView.Row(row) + offset, bytes, weight, line_.data());
        PackRgbRow(line_.data(), on.Width, packing, PixelAt(surface, on.DestX, on.DestY + y));
      }
    }
  }

  // Fills what no frame covered; called before the surfaces are shown.
  void Finish() {
    if (!fillPending_) return;
    fillPending_ = false;
    Wrote(TRect{0, 0, width_, height_});
    for (const TPart& part : parts_) {
      SDL_FillRect(part.Surface, nullptr,
                   SDL_MapRGB(part.Surface->format, fill_.R, fill_.G, fill_.B));
    }
  }

  // The part of the client area written in area's window, in that window's
  // coordinates; false when none was.
  bool WrittenIn(const TRect& area, SDL_Rect& rect) const {
    const TVisiblePart on =
        VisiblePart(std::int64_t{written_.Left} - area.Left, std::int64_t{written_.Top} - area.Top,
                    written_.Width, written_.Height, area.Width, area.Height);
    if (on.Empty()) return false;
    rect = SDL_Rect{on.DestX, on.DestY, on.Width, on.Height};
    return true;
  }

 protected:
  bool Kept() const override { return kept_; }

  void CopyPixels(const TRgbPixels& source, std::int32_t destX, std::int32_t destY) override {
    Covering(destX, destY, source.Width, source.Height);
    Wrote(TRect{destX, destY, source.Width, source.Height});
    if (direct_) {
      for (const TPart& part : parts_) {
        SDL_Surface* surface = part.Surface;
        const TVisiblePart on =
            VisiblePart(std::int64_t{destX} - part.Area.Left, std::int64_t{destY} - part.Area.Top,
                        source.Width, source.Height, surface->w, surface->h);
        if (on.Empty()) continue;
        const TPixelPacking packing = PackingOf(*surface->format);
        for (std::int32_t y = 0; y < on.Height; ++y) {
          PackRgbRow(source.At(on.SourceX, on.SourceY + y), on.Width, packing,
                     PixelAt(surface, on.DestX, on.DestY + y));
        }
      }
      return;
    }
    // Wraps the visible part in place: nothing the size of the picture is made.
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(source.Data), source.Width, source.Height, 24,
        static_cast<int>(source.Stride), SDL_PIXELFORMAT_RGB24);
    if (pixels == nullptr) return;
    for (const TPart& part : parts_) {
      // SDL clips what falls outside this part's surface.
      SDL_Rect target{destX - part.Area.Left, destY - part.Area.Top, source.Width, source.Height};
      SDL_BlitSurface(pixels, nullptr, part.Surface, &target);
    }
    SDL_FreeSurface(pixels);
  }

 private:
  // Before the first frame: the fill is left out when it covers everything.
  void Covering(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    if (!fillPending_) return;
    if (x <= 0 && y <= 0 && x + width >= width_ && y + height >= height_) {
      fillPending_ = false;
    } else {
      Finish();
    }
  }

  // Grows the written part to the bounds of it and rect.
  void Wrote(const TRect& rect) {
    if (rect.Width <= 0 || rect.Height <= 0) return;
    if (written_.Width <= 0) {
      written_ = rect;
      return;
    }
    const std::int32_t left = std::min(written_.Left, rect.Left);
    const std::int32_t top = std::min(written_.Top, rect.Top);
    const std::int32_t right = std::max(written_.Left + written_.Width, rect.Left + rect.Width);
    const std::int32_t bottom = std::max(written_.Top + written_.Height, rect.Top + rect.Height);
    written_ = TRect{left, top, right - left, bottom - top};
  }

  static TPixelPacking PackingOf(const SDL_PixelFormat& format) {
    return TPixelPacking{format.Rshift, format.Gshift, format.Bshift, format.Amask};
  }

  static std::uint32_t* PixelAt(SDL_Surface* surface, std::int32_t x, std::int32_t y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                            static_cast<std::size_t>(y) *
                                                static_cast<std::size_t>(surface->pitch)) +
           x;
  }

  std::vector<TPart> parts_;
  std::int32_t width_;
  std::int32_t height_;
  TColor fill_;
  bool kept_;
  std::vector<std::uint8_t>& line_;
  bool direct_ = false;  // 32-bit pixels of 8-bit channels, written straight
  bool fillPending_ = true;
  TRect written_;
};

// Each display's bounds as SDL sees them, in its order (the primary first).
std::vector<TRect> SdlDisplayBounds() {
  std::vector<TRect> displays;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r;
    displays.push_back(SDL_GetDisplayBounds(i, &r) == 0 ? TRect{r.x, r.y, r.w, r.h} : TRect{});
  }
  return displays;
}

std::uint32_t WindowIdOf(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      return e.button.windowID;
    case SDL_MOUSEMOTION:
      return e.motion.windowID;
    default:
      return 0;
  }
}

}  // namespace

void PrepareProcessForToolkit() {
  // A session stops a screen saver with SIGTERM; a shell may have left
  // SIGINT ignored for a background job. Both take their default action,
  // which ends the process wherever the UI thread is, in a box included.
  ::signal(SIGTERM, SIG_DFL);
  ::signal(SIGINT, SIG_DFL);
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  ::pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
  // SDL's own handlers would turn the signals into a quit event that no one
  // reads while a box is open.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // We are the screen saver; the session's own one is not ours to hold off.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // SDL connects to the session bus for input methods and screen-saver
  // inhibition, neither of which we use. Where no bus is named, libdbus
  // would autolaunch one that outlives us (dbus-launch and a dbus-daemon
  // left behind by every show); an address of a kind it cannot reach keeps
  // it from that.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);

  static bool registered = false;
  if (!registered) {
    registered = true;
    toolkitProcess = ::getpid();
    ::pthread_atfork(nullptr, nullptr, ChildDiesWithParent);
  }
}

TSdlWindow::TSdlWindow(TForm& form)
    : form_(form), covering_(form.WindowState == TWindowState::Maximized) {
  ChooseVideoDriver();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw EDisplayError(FormatText("Cannot open the display: %s", SDL_GetError()));
  }
  // With no display SDL falls back to drivers that draw nowhere; a window
  // there could never be seen nor closed by input, so that is no display,
  // unless someone asked for such a driver by name.
  const std::string driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && (asked == nullptr || driver != asked)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw EDisplayError("Cannot open the display: there is no screen to show on (is DISPLAY set?)");
  }
  PrepareVideoDriver();
  perDisplay_ = covering_ && CoversWithWindowPerDisplay();
  try {
    if (perDisplay_) {
      CoverEachDisplay();
    } else {
      std::uint32_t flags = SDL_WINDOW_HIDDEN;
      if (form.BorderStyle == TBorderStyle::None) flags |= SDL_WINDOW_BORDERLESS;
      if (form.BorderStyle == TBorderStyle::Sizeable) flags |= SDL_WINDOW_RESIZABLE;
      panes_.emplace_back().Window =
          OpenWindow(SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, flags);
      displayFd_ = DisplayConnectionFd(Handle());
      if (covering_) {
        displayEvents_ = WatchDisplayChanges(Handle());
        CoverDesktop();
      }
    }
  } catch (...) {
    ClosePanes();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw;
  }
  SDL_StopTextInput();
  for (const TPane& pane : panes_) SDL_ShowWindow(pane.Window);
  SDL_RaiseWindow(Handle());
  SDL_SetWindowInputFocus(Handle());
  if (!perDisplay_) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(Handle(), &w, &h);
    form_.SetSize(w, h);
  }
}

SDL_Window* TSdlWindow::OpenWindow(int x, int y, int width, int height, std::uint32_t flags) {
  SDL_Window* window = SDL_CreateWindow(form_.Caption.c_str(), x, y, width, height, flags);
  if (window == nullptr) {
    throw EDisplayError(FormatText("Cannot open the display: %s", SDL_GetError()));
  }
  return window;
}

void TSdlWindow::CoverDesktop() {
  std::vector<TRect> monitors = DisplayMonitors(Handle());
  if (monitors.empty()) monitors = SdlDisplayBounds();
  const TDesktop desktop = DesktopOf(monitors);
  if (desktop.Monitors.empty()) return;
  // Placed by its own request: without a window manager (a bare X server)
  // nothing else would size it.
  SDL_SetWindowPosition(Handle(), desktop.Bounds.Left, desktop.Bounds.Top);
  SDL_SetWindowSize(Handle(), desktop.Bounds.Width, desktop.Bounds.Height);
  form_.SetPosition(desktop.Bounds.Left, desktop.Bounds.Top);
  form_.SetMonitors(desktop.Monitors);
}

void TSdlWindow::CoverEachDisplay() {
  const std::vector<TRect> displays = SdlDisplayBounds();
  const TDesktop desktop = DesktopOf(displays);
  if (desktop.Monitors.empty()) {
    throw EDisplayError("Cannot open the display: there is no screen to show on");
  }
  // Displays come and go as a whole: every window is made anew.
  ClosePanes();
  for (const TRect& monitor : desktop.Monitors) {
    const TRect bounds{monitor.Left + desktop.Bounds.Left, monitor.Top + desktop.Bounds.Top,
                       monitor.Width, monitor.Height};
    const auto display =
        static_cast<int>(std::find(displays.begin(), displays.end(), bounds) - displays.begin());
    panes_.emplace_back().Area = monitor;
    panes_.back().Window =
        OpenWindow(SDL_WINDOWPOS_UNDEFINED_DISPLAY(display),
                   SDL_WINDOWPOS_UNDEFINED_DISPLAY(display), monitor.Width, monitor.Height,
                   SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  form_.SetPosition(desktop.Bounds.Left, desktop.Bounds.Top);
  form_.SetSize(desktop.Bounds.Width, desktop.Bounds.Height);
  form_.SetMonitors(desktop.Monitors);
}

void TSdlWindow::ClosePanes() noexcept {
  for (const TPane& pane : panes_) {
    if (pane.Window != nullptr) SDL_DestroyWindow(pane.Window);
  }
  panes_.clear();
}

TRect TSdlWindow::AreaOf(std::uint32_t windowId) const {
  for (const TPane& pane : panes_) {
    if (SDL_GetWindowID(pane.Window) == windowId) return pane.Area;
  }
  return TRect{};
}

TWindowEvent TSdlWindow::Take(const SDL_Event& e) {
  const bool displayChange =
      e.type == SDL_DISPLAYEVENT ||
      (e.type == SDL_SYSWMEVENT && IsDisplayChange(*e.syswm.msg, displayEvents_));
  if (!covering_ || !displayChange) {
    TWindowEvent out = Translate(e);
    // The screen lost what it showed, or the window its size: the next
    // paint is sent whole.
    if (out.kind == TWindowEvent::Kind::Exposed || out.kind == TWindowEvent::Kind::Resized) {
      intact_ = false;
    }
    if (perDisplay_) {
      // Positions are the form's, whichever display's window the pointer is in.
      const TRect area = AreaOf(WindowIdOf(e));
      out.x += area.Left;
      out.y += area.Top;
      // A window's own size is the compositor's to give; the form keeps the
      // desktop's.
      if (out.kind == TWindowEvent::Kind::Resized) out.kind = TWindowEvent::Kind::Exposed;
    }
    return out;
  }
  // A monitor came or went: cover what there is now and paint it afresh.
  intact_ = false;
  if (perDisplay_) {
    CoverEachDisplay();
    for (const TPane& pane : panes_) SDL_ShowWindow(pane.Window);
  } else {
    CoverDesktop();
  }
  TWindowEvent out;
  out.kind = TWindowEvent::Kind::Resized;
  if (perDisplay_) {
    out.x = form_.Width();
    out.y = form_.Height();
  } else {
    SDL_GetWindowSize(Handle(), &out.x, &out.y);
  }
  return out;
}

TSdlWindow::~TSdlWindow() {
  ClosePanes();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool TSdlWindow::WaitEvent(int timeoutMs, TWindowEvent& event) {
  SDL_Event e;
  if (displayFd_ >= 0) {
    // SDL's own wait wakes itself with an event sent to our window from a
    // second connection; sent as the window is destroyed at exit, that event
    // fails and Xlib's error handler ends the process with status 1. So we
    // wait on the display connection ourselves. Nothing is left in Xlib's
    // queue here: the poll before drained it.
    if (SDL_PollEvent(&e) == 0) {
      pollfd display{displayFd_, POLLIN, 0};
      ::poll(&display, 1, timeoutMs);
      if (SDL_PollEvent(&e) == 0) return false;
    }
  } else if ((timeoutMs < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeoutMs)) == 0) {
    return false;
  }
  event = Take(e);
  return true;
}

bool TSdlWindow::PollEvent(TWindowEvent& event) {
  SDL_Event e;
  if (SDL_PollEvent(&e) == 0) return false;
  event = Take(e);
  return true;
}

void TSdlWindow::Paint() {
  std::vector<TSdlSurface::TPart> parts;
  // The window kept its last paint when no event said otherwise and its
  // surfaces are the same: then only what this paint writes is sent.
  bool kept = intact_;
  for (TPane& pane : panes_) {
    SDL_Surface* surface = SDL_GetWindowSurface(pane.Window);
    if (surface == nullptr) return;
    // One window over the desktop is the whole client area, at its size.
    if (!perDisplay_) {
      pane.Area = TRect{0, 0, surface->w, surface->h};
      form_.SetSize(surface->w, surface->h);
    }
    const TRect size{0, 0, surface->w, surface->h};
    kept = kept && surface == pane.Painted && size == pane.PaintedSize;
    pane.Painted = surface;
    pane.PaintedSize = size;
    parts.push_back({surface, pane.Area});
  }
  // Until this paint ends well, the surfaces hold no paint as a whole.
  intact_ = false;
  TSdlSurface surface(std::move(parts), form_.Width(), form_.Height(), form_.Color, kept, line_);
  form_.PaintOn(surface, [&] {
    surface.Finish();
    for (const TPane& pane : panes_) {
      SDL_Rect written;
      if (!kept) {
        SDL_UpdateWindowSurface(pane.Window);
      } else if (surface.WrittenIn(pane.Area, written)) {
        SDL_UpdateWindowSurfaceRects(pane.Window, &written, 1);
      }
    }
  });
  intact_ = true;
}

std::unique_ptr<TNativeWindow> OpenMainWindow(TForm& form) {
  return std::make_unique<TSdlWindow>(form);
}

void ShowErrorBox(const std::string& title, const std::string& text, TNativeWindow* parent) {
  SDL_ShowSimpleMessageBox(
      SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(),
      parent != nullptr ? static_cast<TSdlWindow*>(parent)->Handle() : nullptr);
}

void ReleaseMouseCapture() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_CaptureMouse(SDL_FALSE);
}

}  // namespace ssaver
