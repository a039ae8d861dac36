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
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/PictureDeck.h"
#include "picture/BackdropBlur.h"
#include "picture/Fit.h"
#include "picture/Placement.h"
#include "picture/jpeg/JpegDecoder.h"
#include "picture/jpeg/JpegMetadata.h"
#include "platform/NameEscaping.h"
#include "platform/ReportLine.h"
#include "platform/SecureWipe.h"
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

// The show's report line without the program's title: "NAME: MESSAGE."
// when the failure is a picture's.
std::string PageReport(const Exception& error) {
  const std::string text = ReportText(MessageWithReason(error));
  return error.Subject().empty() ? text : error.Subject() + ": " + text;
}

template <typename Step>
val Guarded(Step step) {
  try {
    return step();
  } catch (const EPLIncorrectPassword& error) {
    val out = val::object();
    out.set("error", PageReport(error));
    out.set("wrongPassword", true);
    return out;
  } catch (const Exception& error) {
    val out = val::object();
    out.set("error", PageReport(error));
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
    // The browser is given no EXIF: it would turn the picture by its own
    // reading of the orientation, where the show's reading decides.
    const std::optional<std::string> bare = WithoutJpegMetadata(held);
    if (bare) {
      out.set("bytes", val(emscripten::typed_memory_view(
                               bare->size(), reinterpret_cast<const std::uint8_t*>(bare->data())))
                           .call<val>("slice"));
    } else {
      out.set("bytes",
              val(emscripten::typed_memory_view(held.size(), held.data())).call<val>("slice"));
    }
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

// The canvas transform (a, b, c, d, e, f) that draws a picture as stored so
// that it shows turned by orientation, its turned w x h lying at (0, 0).
val TurnTransform(TOrientation orientation, std::int32_t w, std::int32_t h) {
  int m[6] = {1, 0, 0, 1, 0, 0};
  switch (orientation) {
    case TOrientation::Normal:
      break;
    case TOrientation::MirrorHorizontal:
      m[0] = -1, m[4] = w;
      break;
    case TOrientation::Rotate180:
      m[0] = -1, m[3] = -1, m[4] = w, m[5] = h;
      break;
    case TOrientation::MirrorVertical:
      m[3] = -1, m[5] = h;
      break;
    case TOrientation::Transpose:
      m[0] = 0, m[1] = 1, m[2] = 1, m[3] = 0;
      break;
    case TOrientation::Rotate90:
      m[0] = 0, m[1] = 1, m[2] = -1, m[3] = 0, m[4] = w;
      break;
    case TOrientation::Transverse:
      m[0] = 0, m[1] = -1, m[2] = -1, m[3] = 0, m[4] = w, m[5] = h;
      break;
    case TOrientation::Rotate270:
      m[0] = 0, m[1] = -1, m[2] = 1, m[3] = 0, m[5] = h;
      break;
  }
  val out = val::array();
  for (const int v : m) out.call<void>("push", v);
  return out;
}

TOrientation OrientationOf(int value) {
  return value >= 1 && value <= 8 ? static_cast<TOrientation>(value) : TOrientation::Normal;
}

// The size, as stored, a picture stored width x height and turned by
// orientation (the EXIF value) is decoded at to be fitted into (fit, blur) or
// to cover (fill) a box: the DCT scale the native show decodes it at.
val DecodeSize(std::string placement, std::int32_t width, std::int32_t height, int orientationValue,
               std::int32_t boxWidth, std::int32_t boxHeight) {
  const TSize stored{width, height};
  TSize box{boxWidth, boxHeight};
  if (SwapsAxes(OrientationOf(orientationValue))) std::swap(box.Width, box.Height);
  const int eighths = placement == "fill" ? CoveringDctEighths(stored, box)
                                          : DctEighthsFor(stored, FitSize(stored, box));
  val out = val::object();
  out.set("width", ScaledSide(width, eighths));
  out.set("height", ScaledSide(height, eighths));
  return out;
}

// Where a picture stored width x height, turned by orientation (the EXIF
// value), goes in a box, as the native show places it. The browser decodes
// it as stored (its EXIF is not given to it), at natural size or, for fit,
// fill and blur, scaled to decodedWidth x decodedHeight: the part of the
// decoded picture to use (sx, sy, sw, sh), the size it is resized to (rw,
// rh), the transform that turns it (turn, absent when it needs no turn) and
// where the turned picture goes (dx, dy, dw, dh). At natural size the turn
// is ignored. Blur adds the part of the turned fitted picture its backdrop
// covers the box with (bx, by, bw, bh) and the size the backdrop is blurred
// at (tw, th).
val Place(std::string placement, std::int32_t width, std::int32_t height, int orientationValue,
          std::int32_t boxWidth, std::int32_t boxHeight, std::int32_t decodedWidth,
          std::int32_t decodedHeight) {
  val out = val::object();
  const auto set = [&](const char* x, const char* y, std::int32_t a, std::int32_t b) {
    out.set(x, a);
    out.set(y, b);
  };
  if (placement == "natural") {
    const TVisiblePart part =
        VisiblePart(CentredOrigin(boxWidth, width), CentredOrigin(boxHeight, height), width, height,
                    boxWidth, boxHeight);
    set("sx", "sy", part.SourceX, part.SourceY);
    set("sw", "sh", part.Width, part.Height);
    set("rw", "rh", part.Width, part.Height);
    set("dx", "dy", part.DestX, part.DestY);
    set("dw", "dh", part.Width, part.Height);
    return out;
  }
  const TOrientation orientation = OrientationOf(orientationValue);
  const bool sideways = SwapsAxes(orientation);
  const TSize box{boxWidth, boxHeight};
  // As stored: the box turned back, the picture cropped and resized in it.
  const TSize storedBox = sideways ? TSize{boxHeight, boxWidth} : box;
  const TSize decoded{decodedWidth, decodedHeight};
  TCrop source{0, 0, decoded};
  TSize resized;
  if (placement == "fill") {
    source = CoverCrop(decoded, storedBox);
    resized = storedBox;
  } else {
    resized = FitSize({width, height}, storedBox);
  }
  const TSize shown = sideways ? TSize{resized.Height, resized.Width} : resized;
  set("sx", "sy", source.Left, source.Top);
  set("sw", "sh", source.Size.Width, source.Size.Height);
  set("rw", "rh", resized.Width, resized.Height);
  set("dx", "dy", CentredOrigin(boxWidth, shown.Width), CentredOrigin(boxHeight, shown.Height));
  set("dw", "dh", shown.Width, shown.Height);
  if (orientation != TOrientation::Normal) {
    out.set("turn", TurnTransform(orientation, shown.Width, shown.Height));
  }
  if (placement == "blur") {
    const TCrop back = CoverCrop(shown, box);
    set("bx", "by", back.Left, back.Top);
    set("bw", "bh", back.Size.Width, back.Size.Height);
    const TSize tiny = BackdropSmallSize(box);
    set("tw", "th", tiny.Width, tiny.Height);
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
  emscripten::function("decodeSize", &DecodeSize);
  emscripten::function("place", &Place);
  emscripten::function("blurBackdrop", &BlurBackdrop);
  emscripten::function("reportName", &ReportName);
}

}  // namespace ssaver
