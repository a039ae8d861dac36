// The Win32 backend of the toolkit: a window of its own class whose window
// procedure only queues what the message loop needs; painting happens when
// the loop asks for it, so an exception from a paint handler never crosses
// the system's frames. The same window serves as the main form's top-level
// window and, as a child of a host's window (the settings dialog's preview),
// as Windows' adoption of a host's window (HostWindow.h).
#include <windows.h>
#include <windowsx.h>
// TCanvas's TextOut, not the system's macro for TextOutW.
#undef TextOut

#include <deque>
#include <vector>

#include "platform/Format.h"
#include "platform/WideText_win32.h"
#include "toolkit/Desktop.h"
#include "toolkit/Form.h"
#include "toolkit/HostWindow.h"
#include "toolkit/NativeWindow.h"
#include "toolkit/WindowSurface.h"

namespace ssaver {

namespace {

constexpr wchar_t kWindowClass[] = L"ssaver.TForm";

TShiftState ShiftFromKeys(WPARAM keys) {
  TShiftState shift;
  if ((keys & MK_SHIFT) != 0) shift.Include(TShiftFlag::Shift);
  if ((keys & MK_CONTROL) != 0) shift.Include(TShiftFlag::Ctrl);
  if (::GetKeyState(VK_MENU) < 0) shift.Include(TShiftFlag::Alt);
  if ((keys & MK_LBUTTON) != 0) shift.Include(TShiftFlag::Left);
  if ((keys & MK_RBUTTON) != 0) shift.Include(TShiftFlag::Right);
  if ((keys & MK_MBUTTON) != 0) shift.Include(TShiftFlag::Middle);
  return shift;
}

WPARAM CurrentKeys() {
  WPARAM keys = 0;
  if (::GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
  if (::GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
  if (::GetKeyState(VK_LBUTTON) < 0) keys |= MK_LBUTTON;
  if (::GetKeyState(VK_RBUTTON) < 0) keys |= MK_RBUTTON;
  if (::GetKeyState(VK_MBUTTON) < 0) keys |= MK_MBUTTON;
  return keys;
}

// The window's device context during one paint. What is presented is
// turned into a top-down 24-bit DIB (B G R, rows padded to four bytes) in a
// buffer that the window keeps across paints.
class TDeviceSurface final : public TWindowSurface {
 public:
  TDeviceSurface(HDC dc, std::int32_t width, std::int32_t height, std::vector<std::uint8_t>& rows)
      : dc_(dc), width_(width), height_(height), rows_(rows) {}
  std::int32_t Width() const override { return width_; }
  std::int32_t Height() const override { return height_; }

 protected:
  void CopyPixels(const TRgbPixels& source, std::int32_t destX, std::int32_t destY) override {
    const std::size_t stride = (static_cast<std::size_t>(source.Width) * 3 + 3) & ~std::size_t{3};
    rows_.resize(stride * static_cast<std::size_t>(source.Height));
    for (std::int32_t y = 0; y < source.Height; ++y) {
      const std::uint8_t* in = source.At(0, y);
      std::uint8_t* out = rows_.data() + static_cast<std::size_t>(y) * stride;
      for (std::int32_t x = 0; x < source.Width; ++x, in += 3, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      }
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = source.Width;
    info.bmiHeader.biHeight = -source.Height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    ::SetDIBitsToDevice(dc_, destX, destY, static_cast<DWORD>(source.Width),
                        static_cast<DWORD>(source.Height), 0, 0, 0,
                        static_cast<UINT>(source.Height), rows_.data(), &info, DIB_RGB_COLORS);
    drawn_.push_back(RECT{destX, destY, destX + source.Width, destY + source.Height});
  }

 public:
  // Fills what no frame covered with the colour: drawn after the frames, so
  // the screen never shows the background alone where a frame goes.
  void FillAround(COLORREF colour) {
    for (const RECT& drawn : drawn_) {
      ::ExcludeClipRect(dc_, drawn.left, drawn.top, drawn.right, drawn.bottom);
    }
    const RECT all{0, 0, width_, height_};
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc_, &all, brush);
    ::DeleteObject(brush);
    ::SelectClipRgn(dc_, nullptr);
  }

 private:
  HDC dc_;
  std::int32_t width_;
  std::int32_t height_;
  std::vector<std::uint8_t>& rows_;
  std::vector<RECT> drawn_;
};

class TWin32Window final : public TNativeWindow {
 public:
  // host null: the main form's own top-level window.
  TWin32Window(TForm& form, HWND host);
  ~TWin32Window() override;

  bool WaitEvent(int timeoutMs, TWindowEvent& event) override;
  bool PollEvent(TWindowEvent& event) override;
  void Paint() override;

  HWND Handle() const noexcept { return window_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Queue(TWindowEvent event) { events_.push_back(event); }
  void QueueQuit();
  // Hosted: follows the host's size, and quits once the host is gone.
  void FollowHost();
  // Dispatches every waiting message; answers false when the thread was told to quit.
  bool Pump();
  bool Take(TWindowEvent& event);
  // Puts the window over the desktop and tells the form its monitors.
  void CoverDesktop();

  TForm& form_;
  HWND host_;
  HWND window_ = nullptr;
  std::deque<TWindowEvent> events_;
  std::vector<std::uint8_t> rows_;
};

void RegisterWindowClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProcW;  // replaced per window once it exists
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    return ::RegisterClassExW(&wc) != 0;
  }();
  if (!registered) {
    throw EDisplayError(FormatText(
        "Cannot open the display: window class not registered (error %lu)", ::GetLastError()));
  }
}

// How often a hosted window looks at its host: the host's program tells us
// nothing when it resizes or closes its window.
constexpr UINT kHostCheckMs = 200;
constexpr UINT_PTR kHostTimer = 1;

// Every monitor of the desktop, primary first; the virtual screen when the
// system names none.
TDesktop CurrentDesktop() {
  std::vector<TRect> monitors;
  const MONITORENUMPROC add = [](HMONITOR monitor, HDC, LPRECT, LPARAM list) -> BOOL {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoW(monitor, &info)) {
      const RECT& r = info.rcMonitor;
      auto& all = *reinterpret_cast<std::vector<TRect>*>(list);
      const TRect rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
      if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0) {
        all.insert(all.begin(), rect);
      } else {
        all.push_back(rect);
      }
    }
    return TRUE;
  };
  ::EnumDisplayMonitors(nullptr, nullptr, add, reinterpret_cast<LPARAM>(&monitors));
  TDesktop desktop = DesktopOf(monitors);
  if (desktop.Monitors.empty()) {
    desktop = DesktopOf(
        {TRect{::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN),
               ::GetSystemMetrics(SM_CXVIRTUALSCREEN), ::GetSystemMetrics(SM_CYVIRTUALSCREEN)}});
  }
  return desktop;
}

TWin32Window::TWin32Window(TForm& form, HWND host) : form_(form), host_(host) {
  RegisterWindowClass();
  DWORD style = WS_OVERLAPPEDWINDOW;
  DWORD extended = 0;
  int x = CW_USEDEFAULT;
  int y = CW_USEDEFAULT;
  int w = 640;
  int h = 480;
  if (form.BorderStyle == TBorderStyle::None) style = WS_POPUP;
  if (form.BorderStyle == TBorderStyle::Single) style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  RECT hostArea{};
  if (host_ != nullptr) {
    if (!::IsWindow(host_) || !::GetClientRect(host_, &hostArea)) {
      throw EDisplayError(
          FormatText("Cannot open the display: no window %llu to show in",
                     static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(host_))));
    }
    style = WS_CHILD;
    x = 0;
    y = 0;
    w = VisibleExtent(hostArea.right, ::GetSystemMetrics(SM_CXVIRTUALSCREEN));
    h = VisibleExtent(hostArea.bottom, ::GetSystemMetrics(SM_CYVIRTUALSCREEN));
  } else if (form.WindowState == TWindowState::Maximized) {
    // Every monitor, above every normal window: what a screen saver covers.
    const TDesktop desktop = CurrentDesktop();
    x = desktop.Bounds.Left;
    y = desktop.Bounds.Top;
    w = desktop.Bounds.Width;
    h = desktop.Bounds.Height;
    form_.SetPosition(x, y);
    form_.SetMonitors(desktop.Monitors);
    if (form.BorderStyle == TBorderStyle::None) extended |= WS_EX_TOPMOST;
  }
  window_ = ::CreateWindowExW(extended, kWindowClass, WideFromUtf8(form.Caption).c_str(), style, x,
                              y, w, h, host_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (window_ == nullptr) {
    throw EDisplayError(
        FormatText("Cannot open the display: no window (error %lu)", ::GetLastError()));
  }
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
  if (host_ != nullptr) {
    ::ShowWindow(window_, SW_SHOWNA);
    ::SetTimer(window_, kHostTimer, kHostCheckMs, nullptr);
  } else {
    ::ShowWindow(window_, form.WindowState == TWindowState::Maximized && style != WS_POPUP
                              ? SW_SHOWMAXIMIZED
                              : SW_SHOW);
    ::SetForegroundWindow(window_);
    ::SetFocus(window_);
  }
  RECT client{};
  ::GetClientRect(window_, &client);
  form_.SetSize(client.right - client.left, client.bottom - client.top);
}

TWin32Window::~TWin32Window() {
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  if (::IsWindow(window_)) ::DestroyWindow(window_);
}

LRESULT CALLBACK TWin32Window::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TWin32Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT TWin32Window::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  TWindowEvent event;
  switch (message) {
    case WM_PAINT:
      // Validated now; the loop paints through a device context of its own.
      ::ValidateRect(window_, nullptr);
      event.kind = TWindowEvent::Kind::Exposed;
      Queue(event);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint fills the whole window itself
    case WM_SIZE:
      event.kind = TWindowEvent::Kind::Resized;
      event.x = LOWORD(lParam);
      event.y = HIWORD(lParam);
      Queue(event);
      return 0;
    case WM_DISPLAYCHANGE:
      // A monitor came or went, or changed its mode.
      if (host_ == nullptr && form_.WindowState == TWindowState::Maximized &&
          form_.BorderStyle == TBorderStyle::None) {
        CoverDesktop();
      }
      return 0;
    case WM_CLOSE:
      QueueQuit();
      return 0;
    case WM_DESTROY:
      // Only a host that goes away destroys us while we still listen.
      QueueQuit();
      return 0;
    case WM_TIMER:
      if (wParam == kHostTimer) {
        FollowHost();
        return 0;
      }
      return ::DefWindowProcW(window_, message, wParam, lParam);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      event.kind = TWindowEvent::Kind::KeyDown;
      event.key = static_cast<std::uint16_t>(wParam);
      event.shift = ShiftFromKeys(CurrentKeys());
      Queue(event);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      event.kind = TWindowEvent::Kind::MouseDown;
      event.button = message == WM_LBUTTONDOWN   ? TMouseButton::Left
                     : message == WM_RBUTTONDOWN ? TMouseButton::Right
                     : message == WM_MBUTTONDOWN ? TMouseButton::Middle
                                                 : TMouseButton::Other;
      event.shift = ShiftFromKeys(GET_KEYSTATE_WPARAM(wParam));
      event.x = GET_X_LPARAM(lParam);
      event.y = GET_Y_LPARAM(lParam);
      Queue(event);
      return message == WM_XBUTTONDOWN ? TRUE : 0;
    case WM_MOUSEMOVE:
      event.kind = TWindowEvent::Kind::MouseMove;
      event.shift = ShiftFromKeys(wParam);
      event.x = GET_X_LPARAM(lParam);
      event.y = GET_Y_LPARAM(lParam);
      Queue(event);
      return 0;
    default:
      return ::DefWindowProcW(window_, message, wParam, lParam);
  }
}

void TWin32Window::CoverDesktop() {
  const TDesktop desktop = CurrentDesktop();
  form_.SetPosition(desktop.Bounds.Left, desktop.Bounds.Top);
  form_.SetMonitors(desktop.Monitors);
  ::SetWindowPos(window_, HWND_TOPMOST, desktop.Bounds.Left, desktop.Bounds.Top,
                 desktop.Bounds.Width, desktop.Bounds.Height, SWP_NOACTIVATE);
  // Painted afresh also when the size stays and only the monitors moved.
  TWindowEvent resized;
  resized.kind = TWindowEvent::Kind::Resized;
  resized.x = desktop.Bounds.Width;
  resized.y = desktop.Bounds.Height;
  Queue(resized);
}

void TWin32Window::QueueQuit() {
  TWindowEvent quit;
  quit.kind = TWindowEvent::Kind::Quit;
  Queue(quit);
}

void TWin32Window::FollowHost() {
  RECT area{};
  if (!::IsWindow(host_) || !::GetClientRect(host_, &area)) {
    QueueQuit();
    return;
  }
  const std::int32_t width = VisibleExtent(area.right, ::GetSystemMetrics(SM_CXVIRTUALSCREEN));
  const std::int32_t height = VisibleExtent(area.bottom, ::GetSystemMetrics(SM_CYVIRTUALSCREEN));
  RECT own{};
  ::GetClientRect(window_, &own);
  if (own.right != width || own.bottom != height) ::MoveWindow(window_, 0, 0, width, height, TRUE);
}

bool TWin32Window::Pump() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      QueueQuit();
      return false;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return true;
}

bool TWin32Window::Take(TWindowEvent& event) {
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  return true;
}

bool TWin32Window::WaitEvent(int timeoutMs, TWindowEvent& event) {
  if (Take(event)) return true;
  Pump();
  if (Take(event)) return true;
  ::MsgWaitForMultipleObjectsEx(0, nullptr,
                                timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs),
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  Pump();
  return Take(event);
}

bool TWin32Window::PollEvent(TWindowEvent& event) {
  if (Take(event)) return true;
  Pump();
  return Take(event);
}

void TWin32Window::Paint() {
  RECT client{};
  ::GetClientRect(window_, &client);
  form_.SetSize(client.right - client.left, client.bottom - client.top);
  HDC dc = ::GetDC(window_);
  if (dc == nullptr) return;
  const COLORREF colour = RGB(form_.Color.R, form_.Color.G, form_.Color.B);
  TDeviceSurface surface(dc, form_.Width(), form_.Height(), rows_);
  form_.PaintOn(surface, [&] {
    surface.FillAround(colour);
    ::ReleaseDC(window_, dc);
  });
}

}  // namespace

void PrepareProcessForToolkit() {
  // Windows ends a process at a termination request on its own; the window
  // and its box go with it. The display is connected now, before the form's
  // create event arms its timer, so that connecting (slow under Wine) does
  // not eat the first interval and shorten the first picture.
  try {
    RegisterWindowClass();
  } catch (const EDisplayError&) {
    return;  // reported when the window is opened
  }
  HWND probe = ::CreateWindowExW(0, kWindowClass, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
  if (probe != nullptr) ::DestroyWindow(probe);
}

std::unique_ptr<TNativeWindow> OpenMainWindow(TForm& form) {
  return std::make_unique<TWin32Window>(form, nullptr);
}

std::unique_ptr<TNativeWindow> AdoptHostWindow(TForm& form, THostWindowId id) {
  return std::make_unique<TWin32Window>(form,
                                        reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id)));
}

void ShowErrorBox(const std::string& title, const std::string& text, TNativeWindow* parent) {
  HWND owner = parent != nullptr ? static_cast<TWin32Window*>(parent)->Handle() : nullptr;
  ::MessageBoxW(owner, WideFromUtf8(text).c_str(), WideFromUtf8(title).c_str(),
                MB_ICONERROR | MB_OK);
}

void ReleaseMouseCapture() {
  if (::GetCapture() != nullptr) ::ReleaseCapture();
}

}  // namespace ssaver
