// The Win32 backend's hosted window, drawn in this process (a window of
// another process shows no drawing under Wine): a child of the host that
// covers it, paints the form, follows the host's size and quits when the host
// goes away.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "toolkit/Form.h"
#include "toolkit/Frame.h"
#include "toolkit/Graphics.h"
#include "toolkit/HostWindow.h"

namespace ssaver {
namespace {

// A plain 2x2 picture of one colour.
class TSolid final {
 public:
  TSolid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    for (int i = 0; i < 4; ++i) pixels_.insert(pixels_.end(), {r, g, b});
  }
  TRgbPixels Pixels() const { return {pixels_.data(), 2, 2, 6}; }

 private:
  std::vector<std::uint8_t> pixels_;
};

HWND MakeHost(int width, int height) {
  HWND host = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  EXPECT_NE(host, nullptr);
  return host;
}

// Waits for an event of the kind, up to a deadline.
bool WaitFor(TNativeWindow& window, TWindowEvent::Kind kind, TWindowEvent& seen) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (window.WaitEvent(100, seen) && seen.kind == kind) return true;
  }
  return false;
}

std::uint64_t HandleOf(HWND window) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));
}

TEST(HostedWindow, ChildCoveringTheHostPaintsTheFormCentredOnItsColour) {
  HWND host = MakeHost(120, 80);
  TForm form;
  form.Color = clBlack;
  const TSolid red(255, 0, 0);
  TFrame frame;
  form.OnPaint = [&](TObject&) {
    frame.Reset(form.Width(), form.Height());
    frame.RegionCanvas({0, 0, form.Width(), form.Height()})
        ->Draw((form.Width() - 2) / 2, (form.Height() - 2) / 2, red.Pixels());
    form.Surface().Present(frame);
  };
  auto window = AdoptHostWindow(form, HandleOf(host));
  HWND child = ::GetWindow(host, GW_CHILD);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(::GetParent(child), host);
  EXPECT_EQ(form.Width(), 120);
  EXPECT_EQ(form.Height(), 80);

  window->Paint();
  HDC dc = ::GetDC(child);
  EXPECT_EQ(::GetPixel(dc, 60, 40), RGB(255, 0, 0));
  EXPECT_EQ(::GetPixel(dc, 59, 39), RGB(255, 0, 0));
  EXPECT_EQ(::GetPixel(dc, 58, 40), RGB(0, 0, 0));
  EXPECT_EQ(::GetPixel(dc, 0, 0), RGB(0, 0, 0));
  ::ReleaseDC(child, dc);
  window.reset();
  ::DestroyWindow(host);
}

TEST(HostedWindow, FollowsTheHostsSizeAndQuitsWhenItGoesAway) {
  HWND host = MakeHost(100, 60);
  TForm form;
  auto window = AdoptHostWindow(form, HandleOf(host));
  ::SetWindowPos(host, nullptr, 0, 0, 150, 90, SWP_NOMOVE | SWP_NOZORDER);
  TWindowEvent event;
  ASSERT_TRUE(WaitFor(*window, TWindowEvent::Kind::Resized, event));
  EXPECT_EQ(event.x, 150);
  EXPECT_EQ(event.y, 90);
  ::DestroyWindow(host);
  EXPECT_TRUE(WaitFor(*window, TWindowEvent::Kind::Quit, event));
}

TEST(HostedWindow, AHostThatDoesNotExistIsADisplayError) {
  TForm form;
  HWND gone = MakeHost(10, 10);
  ::DestroyWindow(gone);
  EXPECT_THROW(AdoptHostWindow(form, HandleOf(gone)), EDisplayError);
}

}  // namespace
}  // namespace ssaver
