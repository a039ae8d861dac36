/*
 * Asks the X server for the size of its default screen through a library loaded at run time. A
 * missing library, entry point or display yields no size. The library stays loaded until the
 * function returns, after the last call through its pointers.
 */
#include "platform/ScreenSize.h"

#include <dlfcn.h>

#include <memory>

namespace ssaver {

// The X display named by DISPLAY, asked through libX11's stable C entry points.
std::optional<ScreenSize> CurrentScreenSize() {
  // unique_ptr calls its deleter only for a non-null pointer, so a failed dlopen never reaches
  // dlclose.
  struct Close {
    void operator()(void* library) const noexcept { dlclose(library); }
  };
  const std::unique_ptr<void, Close> x11(dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL));
  if (!x11) return std::nullopt;
  using OpenDisplay = void* (*)(const char*);
  using CloseDisplay = int (*)(void*);
  using DefaultScreen = int (*)(void*);
  using DisplaySide = int (*)(void*, int);
  const auto open = reinterpret_cast<OpenDisplay>(dlsym(x11.get(), "XOpenDisplay"));
  const auto close = reinterpret_cast<CloseDisplay>(dlsym(x11.get(), "XCloseDisplay"));
  const auto screen = reinterpret_cast<DefaultScreen>(dlsym(x11.get(), "XDefaultScreen"));
  const auto width = reinterpret_cast<DisplaySide>(dlsym(x11.get(), "XDisplayWidth"));
  const auto height = reinterpret_cast<DisplaySide>(dlsym(x11.get(), "XDisplayHeight"));
  if (!open || !close || !screen || !width || !height) return std::nullopt;
  // A null name makes XOpenDisplay take the display from DISPLAY.
  void* display = open(nullptr);
  if (display == nullptr) return std::nullopt;
  const int number = screen(display);
  const ScreenSize size{width(display, number), height(display, number)};
  close(display);
  if (size.width <= 0 || size.height <= 0) return std::nullopt;
  return size;
}

}  // namespace ssaver
