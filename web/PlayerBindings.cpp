// What the page's worker calls: the show opened from the module's file
// system (the dropped file mounted there, read in slices), its entries as
// bytes, the password tries, the deck and the placement of a picture. Every
// failure comes back as the text the native show reports, never as a thrown
// WebAssembly exception.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/PictureDeck.h"
#include "picture/Fit.h"
#include "picture/Placement.h"
#include "platform/NameEscaping.h"
#include "platform/ReportLine.h"
#include "platform/SecureWipe.h"
#include "web/WebShow.h"

using emscripten::val;

namespace ssaver {

namespace {

std::unique_ptr<TWebShow> show;
std::unique_ptr<TPictureDeck> deck;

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

val Open(std::string path) {
  show.reset();
  deck.reset();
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

void Close() {
  show.reset();
  deck.reset();
}

// A show that was closed (another file opened while a frame was on its
// way) answers as a show without entries.
const TWebShow& Opened() {
  if (!show) throw EPLFileEntryNotFound();
  return *show;
}

val ReadEntry(std::int32_t index) {
  return Guarded([&] {
    Opened();
    std::vector<std::uint8_t> bytes;
    try {
      bytes = show->ReadEntry(index);
    } catch (Exception& error) {
      // The report names the picture, as the show's does.
      if (error.Subject().empty()) error.SetSubject(EscapeName(show->Name(index)));
      throw;
    }
    val out = val::object();
    // A copy in the page's memory: the module's is free again at once.
    out.set("bytes",
            val(emscripten::typed_memory_view(bytes.size(), bytes.data())).call<val>("slice"));
    return out;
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

// Where a width x height picture (upright) goes in a box: the part of the
// picture drawn (sx, sy, sw, sh) and where (dx, dy, dw, dh). Blur adds the
// part of the fitted picture its backdrop covers the box with (bx, by, bw, bh).
val Place(std::string placement, std::int32_t width, std::int32_t height, std::int32_t boxWidth,
          std::int32_t boxHeight) {
  val out = val::object();
  const TSize picture{width, height}, box{boxWidth, boxHeight};
  TCrop source{0, 0, picture};
  TSize shown = picture;
  if (placement == "fill") {
    source = CoverCrop(picture, box);
    shown = box;
  } else if (placement == "fit" || placement == "blur") {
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
  }
  return out;
}

// The name of the show's entry index; empty for an index it does not hold.
std::string EntryName(std::int32_t index) {
  return show && index >= 0 && index < show->Count() ? show->Name(index) : std::string();
}

// The caption of the show's entry index.
std::string Caption(int caption, std::int32_t index, std::string takenAt) {
  return WebCaptionText(static_cast<TCaption>(caption & 3), EntryName(index), takenAt);
}

// How a report names the show's entry index.
std::string ReportName(std::int32_t index) {
  return EscapeName(EntryName(index));
}

}  // namespace

EMSCRIPTEN_BINDINGS(ssaver_player) {
  emscripten::function("open", &Open);
  emscripten::function("close", &Close);
  emscripten::function("readEntry", &ReadEntry);
  emscripten::function("tryPassword", &TryPassword);
  emscripten::function("newDeck", &NewDeck);
  emscripten::function("deckEntry", &DeckEntry);
  emscripten::function("deckNextRound", &DeckNextRound);
  emscripten::function("place", &Place);
  emscripten::function("caption", &Caption);
  emscripten::function("reportName", &ReportName);
}

}  // namespace ssaver
