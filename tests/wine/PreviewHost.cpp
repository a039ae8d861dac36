// A stand-in for the screen-saver settings dialog: a frameless window (its
// client area is its whole size) whose handle it
// prints ("parent N"), and what it sees of a child another program puts into
// it ("child N WIDTHxHEIGHT"). It resizes its window to 300x200 once it has a
// child when asked with a second argument "resize", and destroys its window
// once the stop file named by its first argument exists.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring stopFile;
bool resize = false;
HWND child = nullptr;

BOOL CALLBACK FirstChild(HWND window, LPARAM) {
  child = window;
  return FALSE;
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER: {
      if (child == nullptr) {
        ::EnumChildWindows(window, FirstChild, 0);
        if (child != nullptr) {
          if (resize) {
            ::SetWindowPos(window, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
            RECT area{};
            ::GetClientRect(window, &area);
            std::printf("resized %ldx%ld\n", area.right, area.bottom);
          }
        }
      }
      if (child != nullptr) {
        static RECT reported{};
        RECT area{};
        if (::IsWindow(child) && ::GetClientRect(child, &area) &&
            (area.right != reported.right || area.bottom != reported.bottom)) {
          reported = area;
          std::printf("child %llu %ldx%ld\n",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(child)),
                      area.right, area.bottom);
          std::fflush(stdout);
        }
      }
      if (::GetFileAttributesW(stopFile.c_str()) != INVALID_FILE_ATTRIBUTES) {
        ::DestroyWindow(window);
      }
      return 0;
    }
    case WM_DESTROY:
      std::printf("destroyed\n");
      std::fflush(stdout);
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  stopFile = argv[1];
  resize = argc > 2 && std::wstring(argv[2]) == L"resize";
  WNDCLASSW wc{};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
  wc.lpszClassName = L"PreviewHost";
  ::RegisterClassW(&wc);
  HWND window = ::CreateWindowExW(0, L"PreviewHost", L"PreviewHost", WS_POPUP | WS_CLIPCHILDREN, 10,
                                  10, 200, 150, nullptr, nullptr, wc.hInstance, nullptr);
  if (window == nullptr) return 1;
  ::ShowWindow(window, SW_SHOW);
  ::SetTimer(window, 1, 50, nullptr);
  RECT area{};
  ::GetClientRect(window, &area);
  std::printf("parent %llu %ldx%ld\n",
              static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)), area.right,
              area.bottom);
  std::fflush(stdout);
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}
