// Text coverage from GDI: the text drawn white on black, antialiased, into a
// 32-bit bitmap in memory, whose grey is the coverage.
#include <windows.h>

#include <algorithm>
#include <memory>

#include "platform/Utf8.h"
#include "toolkit/TextDrawing.h"

namespace ssaver {

namespace {

struct DcDelete {
  void operator()(HDC dc) const noexcept { ::DeleteDC(dc); }
};
struct ObjectDelete {
  void operator()(HGDIOBJ object) const noexcept { ::DeleteObject(object); }
};
using TOwnedDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDelete>;
using TOwnedObject = std::unique_ptr<std::remove_pointer_t<HGDIOBJ>, ObjectDelete>;

}  // namespace

std::optional<TTextMask> RenderTextMask(const std::string& text, std::int32_t height,
                                        std::int32_t maxWidth) {
  const TOwnedDc dc(::CreateCompatibleDC(nullptr));
  if (!dc) return std::nullopt;
  // A negative height asks for the em, not the cell, to be that many pixels.
  const TOwnedObject font(::CreateFontW(
      -height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
      CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS, L"Segoe UI"));
  if (!font) return std::nullopt;
  ::SelectObject(dc.get(), font.get());
  // Decoded as names are everywhere (platform/Utf8.h), then UTF-16.
  std::wstring wide;
  for (const char32_t c : DecodeUtf8(text)) {
    if (c < 0x10000) {
      wide += static_cast<wchar_t>(c);
    } else {
      wide += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      wide += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  SIZE extent{};
  TEXTMETRICW metrics{};
  if (!::GetTextExtentPoint32W(dc.get(), wide.c_str(), static_cast<int>(wide.size()), &extent) ||
      !::GetTextMetricsW(dc.get(), &metrics)) {
    return std::nullopt;
  }
  TTextMask mask;
  mask.Width = std::clamp<std::int32_t>(extent.cx, 0, maxWidth);
  mask.Height = metrics.tmHeight;
  if (mask.Width == 0 || mask.Height <= 0) {
    mask.Height = std::max<std::int32_t>(mask.Height, 0);
    mask.Coverage.assign(static_cast<std::size_t>(mask.Width) * mask.Height, 0);
    return mask;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = mask.Width;
  info.bmiHeader.biHeight = -mask.Height;  // top down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const TOwnedObject bitmap(::CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || bits == nullptr) return std::nullopt;
  ::SelectObject(dc.get(), bitmap.get());
  ::SetBkMode(dc.get(), OPAQUE);
  ::SetBkColor(dc.get(), RGB(0, 0, 0));
  ::SetTextColor(dc.get(), RGB(255, 255, 255));
  ::TextOutW(dc.get(), 0, 0, wide.c_str(), static_cast<int>(wide.size()));
  ::GdiFlush();
  const auto* pixels = static_cast<const std::uint8_t*>(bits);
  mask.Coverage.resize(static_cast<std::size_t>(mask.Width) * mask.Height);
  for (std::size_t i = 0; i < mask.Coverage.size(); ++i) {
    // B G R x: the brightest channel, as subpixel rendering may colour them.
    const std::uint8_t* p = pixels + i * 4;
    mask.Coverage[i] = std::max({p[0], p[1], p[2]});
  }
  return mask;
}

}  // namespace ssaver
