// What the page's worker calls: the show opened from the module's file
// system (the dropped file mounted there, read in slices), its pictures as
// bytes with what their header says, the password tries, the deck, the
// placement of a picture and its backdrop's blur. The browser decodes the
// pixels; every failure comes back as the text the native show reports,
// never as a thrown WebAssembly exception.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/PictureDeck.h"
#include "picture/BackdropBlur.h"
#include "picture/Fit.h"
#include "picture/jpeg/JpegDecoder.h"
#include "platform/NameEscaping.h"
#include "platform/ReportLine.h"
#include "platform/SecureWipe.h"
#include "toolkit/Graphics.h"
#include "web/WebShow.h"

using emscripten::val;

namespace ssaver {

namespace {

std::unique_ptr<TWebShow> show;
std::unique_ptr<TPictureDeck> deck;
// The picture being shown next: its entry's bytes and index, kept until the
// browser has decoded it (a failure is then told by the native decoder).
std::vector<std::uint8_t> held;
std::int32_t heldIndex = -1;

void Release() {
  std::vector<std::uint8_t>().swap(held);
  heldIndex = -1;
}

// The report's text: "NAME: MESSAGE" when the failure is a picture's.
std::string ReportText(const Exception& error) {
  const std::string text = MessageWithReason(error);
  return error.Subject().empty() ? text : error.Subject() + ": " + text;
}

template <typename Step>
val Guarded(Step step) {
  try {
    return step();
  } catch (const EPLIncorrectPassword& error) {
    val out = val::object();
    out.set("error", ReportText(error));
    out.set("wrongPassword", true);
    return out;
  } catch (const Exception& error) {
    val out = val::object();
    out.set("error", ReportText(error));
    return out;
  } catch (const std::bad_alloc&) {
    val out = val::object();
    out.set("error", std::string("Out of memory"));
    return out;
  }
}

void Close() {
  show.reset();
  deck.reset();
  Release();
}

val Open(std::string path) {
  Close();
  return Guarded([&] {
    auto opened = std::make_unique<TWebShow>(std::move(path));
    const TResolvedSettings& s = opened->Settings();
    val out = val::object();
    out.set("count", opened->Count());
    out.set("durationMs", s.DurationMs);
    out.set("fadeMs", s.FadeMs);
    out.set("placement", std::string(PlacementName(s.Placement)));
    out.set("shuffle", s.Shuffle);
    out.set("caption", static_cast<int>(s.Caption));
    val names = val::array();
    for (std::int32_t i = 0; i < opened->Count(); ++i) names.call<void>("push", opened->Name(i));
    out.set("names", names);
    out.set("needsPassword", opened->NeedsPassword());
    show = std::move(opened);
    return out;
  });
}

// A show that was closed (another file opened while a frame was on its
// way) answers as a show without entries.
const TWebShow& Opened() {
  if (!show) throw EPLFileEntryNotFound();
  return *show;
}

// The picture of entry index: its bytes (a copy in the page's memory), its
// size as stored, its EXIF orientation and its caption, all as the native
// show reads them. A picture whose header the native decoder refuses fails
// here with its message.
val ReadPicture(std::int32_t index) {
  Release();
  return Guarded([&] {
    Opened();
    std::unique_ptr<TJpegDecoder> header;
    try {
      held = show->ReadEntry(index);
      header = std::make_unique<TJpegDecoder>(held);
    } catch (Exception& error) {
      // The report names the picture, as the show's does.
      if (error.Subject().empty()) error.SetSubject(EscapeName(show->Name(index)));
      Release();
      throw;
    }
    heldIndex = index;
    const TCaption caption = show->Settings().Caption;
    const bool dated = caption == TCaption::Date || caption == TCaption::Both;
    val out = val::object();
    out.set("bytes",
            val(emscripten::typed_memory_view(held.size(), held.data())).call<val>("slice"));
    out.set("width", header->Width());
    out.set("height", header->Height());
    out.set("orientation", static_cast<int>(header->Orientation()));
    out.set("caption", WebCaptionText(caption, show->Name(index),
                                      dated ? header->DateTaken() : std::string()));
    return out;
  });
}

// Why the picture read last does not decode, as the native show says it,
// once the browser's decoder has refused it: the native decoder decodes what
// the show decodes of it in a width x height box (at natural size the part
// on screen, otherwise the whole picture, here at its smallest scale).
// Nothing when the native decoder reads it.
val PictureFailure(std::string placement, std::int32_t boxWidth, std::int32_t boxHeight) {
  return Guarded([&] {
    if (heldIndex < 0) return val::object();
    try {
      TJpegDecoder decoder(held);
      TPixelBuffer pixels;
      if (placement == "natural") {
        const std::int32_t w = decoder.Width(), h = decoder.Height();
        const TVisiblePart part = VisiblePart(
            CentredOrigin(boxWidth, w), CentredOrigin(boxHeight, h), w, h, boxWidth, boxHeight);
        if (!part.Empty()) {
          decoder.DecodeWindow(part.SourceX, part.SourceY, part.Width, part.Height, pixels);
        }
      } else {
        decoder.DecodeScaled(1, pixels);
      }
    } catch (Exception& error) {
      if (error.Subject().empty()) error.SetSubject(EscapeName(show->Name(heldIndex)));
      throw;
    }
    return val::object();
  });
}

bool TryPassword(std::string password) {
  const bool opened = show && show->TryPassword(password);
  SecureZero(password.data(), password.size());
  return opened;
}

void NewDeck(std::int32_t count, bool shuffle, double seed) {
  deck = std::make_unique<TPictureDeck>(count, shuffle, static_cast<std::uint64_t>(seed));
}
std::int32_t DeckEntry(double position) {
  return deck->Entry(static_cast<std::int64_t>(position));
}
void DeckNextRound() {
  deck->NextRound();
}

// Where the stored part (left, top, width x height) of a stored W x H
// picture lies once orientation has turned the picture.
TCrop TurnedPart(TOrientation orientation, std::int32_t W, std::int32_t H, std::int32_t left,
                 std::int32_t top, std::int32_t width, std::int32_t height) {
  const std::int32_t right = W - left - width, bottom = H - top - height;
  switch (orientation) {
    case TOrientation::Normal:
      break;
    case TOrientation::MirrorHorizontal:
      return {right, top, {width, height}};
    case TOrientation::Rotate180:
      return {right, bottom, {width, height}};
    case TOrientation::MirrorVertical:
      return {left, bottom, {width, height}};
    case TOrientation::Transpose:
      return {top, left, {height, width}};
    case TOrientation::Rotate90:
      return {bottom, left, {height, width}};
    case TOrientation::Transverse:
      return {bottom, right, {height, width}};
    case TOrientation::Rotate270:
      return {top, right, {height, width}};
  }
  return {left, top, {width, height}};
}

// The canvas transform (a, b, c, d, e, f) that draws a turned w x h picture
// as it is stored, its top-left corner at (x, y): the turn undone.
val UnturnTransform(TOrientation orientation, std::int32_t x, std::int32_t y, std::int32_t w,
                    std::int32_t h) {
  int m[6] = {1, 0, 0, 1, x, y};
  switch (orientation) {
    case TOrientation::Normal:
      break;
    case TOrientation::MirrorHorizontal:
      m[0] = -1, m[4] = x + w;
      break;
    case TOrientation::Rotate180:
      m[0] = -1, m[3] = -1, m[4] = x + w, m[5] = y + h;
      break;
    case TOrientation::MirrorVertical:
      m[3] = -1, m[5] = y + h;
      break;
    case TOrientation::Transpose:
      m[0] = 0, m[1] = 1, m[2] = 1, m[3] = 0;
      break;
    case TOrientation::Rotate90:
      m[0] = 0, m[1] = -1, m[2] = 1, m[3] = 0, m[5] = y + h;
      break;
    case TOrientation::Transverse:
      m[0] = 0, m[1] = -1, m[2] = -1, m[3] = 0, m[4] = x + w, m[5] = y + h;
      break;
    case TOrientation::Rotate270:
      m[0] = 0, m[1] = 1, m[2] = -1, m[3] = 0, m[4] = x + w;
      break;
  }
  val out = val::array();
  for (const int v : m) out.call<void>("push", v);
  return out;
}

// Where a picture stored width x height, turned by orientation (the EXIF
// value), goes in a box, as the native show places it. The browser decodes
// it turned: the part of the turned picture to decode (sx, sy, sw, sh) and
// where it goes (dx, dy, dw, dh). At natural size the picture is shown as
// stored, the turn ignored: turn is the transform that draws the decoded
// part so. Fit, fill and blur apply the turn; blur adds the part of the
// fitted picture its backdrop covers the box with (bx, by, bw, bh) and the
// size the backdrop is blurred at (tw, th).
val Place(std::string placement, std::int32_t width, std::int32_t height, int orientationValue,
          std::int32_t boxWidth, std::int32_t boxHeight) {
  const TOrientation orientation = orientationValue >= 1 && orientationValue <= 8
                                       ? static_cast<TOrientation>(orientationValue)
                                       : TOrientation::Normal;
  val out = val::object();
  const TSize box{boxWidth, boxHeight};
  if (placement == "natural") {
    const TVisiblePart part =
        VisiblePart(CentredOrigin(boxWidth, width), CentredOrigin(boxHeight, height), width, height,
                    boxWidth, boxHeight);
    const TCrop turned =
        TurnedPart(orientation, width, height, part.SourceX, part.SourceY, part.Width, part.Height);
    out.set("sx", turned.Left);
    out.set("sy", turned.Top);
    out.set("sw", turned.Size.Width);
    out.set("sh", turned.Size.Height);
    out.set("dx", part.DestX);
    out.set("dy", part.DestY);
    out.set("dw", part.Width);
    out.set("dh", part.Height);
    out.set("turn", UnturnTransform(orientation, part.DestX, part.DestY, part.Width, part.Height));
    return out;
  }
  const TSize picture = SwapsAxes(orientation) ? TSize{height, width} : TSize{width, height};
  TCrop source{0, 0, picture};
  TSize shown = picture;
  if (placement == "fill") {
    source = CoverCrop(picture, box);
    shown = box;
  } else {
    shown = FitSize(picture, box);
  }
  out.set("sx", source.Left);
  out.set("sy", source.Top);
  out.set("sw", source.Size.Width);
  out.set("sh", source.Size.Height);
  out.set("dx", CentredOrigin(boxWidth, shown.Width));
  out.set("dy", CentredOrigin(boxHeight, shown.Height));
  out.set("dw", shown.Width);
  out.set("dh", shown.Height);
  if (placement == "blur") {
    const TCrop back = CoverCrop(shown, box);
    out.set("bx", back.Left);
    out.set("by", back.Top);
    out.set("bw", back.Size.Width);
    out.set("bh", back.Size.Height);
    const TSize tiny = BackdropSmallSize(box);
    out.set("tw", tiny.Width);
    out.set("th", tiny.Height);
  }
  return out;
}

// The backdrop's blur and darkening over a small picture of RGBA pixels,
// width x height; the pixels as they come out (the alpha kept).
val BlurBackdrop(val rgba, std::int32_t width, std::int32_t height) {
  std::vector<std::uint8_t> pixels = emscripten::convertJSArrayToNumberVector<std::uint8_t>(rgba);
  const std::size_t count = static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0);
  if (pixels.size() != count * 4) return rgba;
  std::vector<std::uint8_t> rgb(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = pixels[i * 4 + c];
  }
  BlurAndDarken({rgb.data(), width, height, static_cast<std::size_t>(width) * 3});
  for (std::size_t i = 0; i < count; ++i) {
    for (int c = 0; c < 3; ++c) pixels[i * 4 + c] = rgb[i * 3 + c];
  }
  return val(emscripten::typed_memory_view(pixels.size(), pixels.data())).call<val>("slice");
}

// The name of the show's entry index; empty for an index it does not hold.
std::string EntryName(std::int32_t index) {
  return show && index >= 0 && index < show->Count() ? show->Name(index) : std::string();
}

// How a report names the show's entry index.
std::string ReportName(std::int32_t index) {
  return EscapeName(EntryName(index));
}

}  // namespace

EMSCRIPTEN_BINDINGS(ssaver_player) {
  emscripten::function("open", &Open);
  emscripten::function("close", &Close);
  emscripten::function("readPicture", &ReadPicture);
  emscripten::function("pictureFailure", &PictureFailure);
  emscripten::function("release", &Release);
  emscripten::function("tryPassword", &TryPassword);
  emscripten::function("newDeck", &NewDeck);
  emscripten::function("deckEntry", &DeckEntry);
  emscripten::function("deckNextRound", &DeckNextRound);
  emscripten::function("place", &Place);
  emscripten::function("blurBackdrop", &BlurBackdrop);
  emscripten::function("reportName", &ReportName);
}

}  // namespace ssaver
