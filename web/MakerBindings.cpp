// What the maker page's workers call: the settings table for the page's
// form, the EXIF of a picture (its orientation, its date taken, and a fitted
// picture's EXIF reduced to that date), the stored form of an entry
// (compressed where that gains, encrypted under the password), and the show
// written in catalogue order over a base: front, entries, catalogue and
// trailer, handed out in pieces as they are written so that the module never
// holds the whole show. The same C++ as ssaver-pack's bind and settings.
// Every failure comes back as {error: TEXT}, never as a thrown exception.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/ArchiveWriter.h"
#include "archive/ShowFront.h"
#include "archive/ShowSettings.h"
#include "picture/Exif.h"
#include "picture/Fit.h"
#include "picture/PictureFacts.h"
#include "picture/jpeg/JpegDateTaken.h"
#include "picture/jpeg/JpegHeader.h"
#include "platform/ReportLine.h"
#include "platform/SecureWipe.h"
#include "platform/Streams.h"
#include "tools/pack/EntryNaming.h"

using emscripten::val;

namespace ssaver {

namespace {

std::string password;  // wiped when replaced
TMemoryStream output;  // what the writer wrote since it was last taken
std::unique_ptr<TArchiveWriter> writer;

template <typename Step>
val Guarded(Step step) {
  try {
    return step();
  } catch (const Exception& error) {
    val out = val::object();
    out.set("error", MessageWithReason(error));
    return out;
  } catch (const std::bad_alloc&) {
    val out = val::object();
    out.set("error", std::string("Out of memory"));
    return out;
  }
}

std::vector<std::uint8_t> BytesOf(const val& array) {
  return emscripten::convertJSArrayToNumberVector<std::uint8_t>(array);
}

// A copy in the page's memory: the module's is free again at once.
template <typename Byte>
val ArrayOf(const Byte* data, std::size_t size) {
  return val(emscripten::typed_memory_view(size, reinterpret_cast<const std::uint8_t*>(data)))
      .call<val>("slice");
}

const char* KindName(TSettingKind kind) {
  switch (kind) {
    case TSettingKind::Seconds:
      return "seconds";
    case TSettingKind::Named:
      return "named";
    case TSettingKind::Switch:
      return "switch";
  }
  return "";
}

// The table of settings, row by row, for the page's form.
val SettingRowsForPage() {
  val rows = val::array();
  for (const TSettingRow& row : SettingRows()) {
    val out = val::object();
    out.set("name", std::string(row.Name));
    out.set("kind", std::string(KindName(row.Kind)));
    out.set("least", row.Least);
    out.set("most", row.Most);
    out.set("default", row.Default);
    out.set("help", std::string(row.Help));
    val names = val::array();
    for (const char* name : row.Names) names.call<void>("push", std::string(name));
    out.set("names", names);
    rows.call<void>("push", out);
  }
  return rows;
}

// {name: value as the row holds it} to settings; names the table lacks are
// ignored.
TShowSettings SettingsOf(const val& chosen) {
  TShowSettings settings;
  for (const TSettingRow& row : SettingRows()) {
    const val value = chosen[row.Name];
    if (value.isUndefined() || value.isNull()) continue;
    row.Access.Set(settings, value.as<std::uint32_t>());
  }
  return settings;
}

// A value as a command line writes it ("2.5", "fill"), as the row holds it.
val ParseSetting(std::string name, std::string text) {
  return Guarded([&] {
    const TSettingRow* row = FindSettingRow(name);
    if (row == nullptr) throw ESettingsError("No setting named " + name);
    val out = val::object();
    out.set("value", ParseSettingValue(*row, text));
    return out;
  });
}

// Whether the chosen settings can stand together, as the binder checks them.
val CheckSettings(val chosen) {
  return Guarded([&] {
    ResolveShow(false, SettingsOf(chosen), {});
    return val::object();
  });
}

// What the picture's own bytes say: its kind ("" for none this reads) and,
// for a JPEG, its stored size (0 where the header does not give it), its
// EXIF orientation (1 to 8) and date taken, and whether it carries an ICC
// colour profile.
val PictureFacts(val array) {
  const std::vector<std::uint8_t> bytes = BytesOf(array);
  val out = val::object();
  const std::optional<TPictureKind> kind = RecognisePicture(bytes);
  out.set("kind", std::string(kind ? PictureKindName(*kind) : ""));
  picture_detail::ExifFacts facts;
  std::optional<TJpegFrameSize> size;
  if (kind == TPictureKind::Jpeg) {
    facts = picture_detail::ReadExifFacts(JpegExifPayload(bytes));
    size = JpegFrameSize(bytes);
  }
  out.set("icc", kind == TPictureKind::Jpeg && JpegCarriesIccProfile(bytes));
  out.set("width", size ? size->Width : 0);
  out.set("height", size ? size->Height : 0);
  out.set("orientation", static_cast<int>(facts.orientation));
  out.set("takenAt", facts.takenAt);
  return out;
}

// The size an upright width x height picture takes fitted into a box.
val FittedSize(std::int32_t width, std::int32_t height, std::int32_t boxWidth,
               std::int32_t boxHeight) {
  const TSize size = FitSize({width, height}, {boxWidth, boxHeight});
  val out = val::object();
  out.set("width", size.Width);
  out.set("height", size.Height);
  return out;
}

// A JPEG as a fitted show keeps it: without metadata but its date taken.
val KeepOnlyDateTaken(val array, std::string takenAt) {
  return Guarded([&] {
    const std::vector<std::uint8_t> bytes = BytesOf(array);
    const std::optional<std::string> kept = WithOnlyDateTaken(bytes, takenAt);
    if (!kept) throw Exception("its marker segments run past its end");
    val out = val::object();
    out.set("bytes", ArrayOf(kept->data(), kept->size()));
    return out;
  });
}

// The entry names of pictures with these file names, in their order: those
// stored as JPEG (jpeg[i] true where the picture's bytes are re-encoded)
// named .jpg, and a name taken already numbered, as the binder names the
// pictures of a folder.
val EntryNames(val fileNames, val converted) {
  return Guarded([&] {
    std::vector<tools::NamedPicture> pictures;
    const unsigned count = fileNames["length"].as<unsigned>();
    for (unsigned i = 0; i < count; ++i) {
      const std::string name = fileNames[i].as<std::string>();
      pictures.push_back(
          {name, converted[i].as<bool>() ? tools::WithJpegExtension(name) : name, true});
    }
    tools::AssignEntryNames(pictures);
    val out = val::array();
    for (const tools::NamedPicture& picture : pictures) out.call<void>("push", picture.name);
    return out;
  });
}

void SetPassword(std::string text) {
  SecureZero(password.data(), password.size());
  password = std::move(text);
  SecureZero(text.data(), text.size());
}

// The stored form of an entry as bind stores it: with a password,
// compressed where that gains at least 1 % and then encrypted; without,
// the bytes as they are.
val StoreEntryForShow(std::string name, val array) {
  return Guarded([&] {
    std::vector<std::uint8_t> bytes = BytesOf(array);
    const bool encrypt = !password.empty();
    const TStoredEntry entry = StoreEntry(
        name, std::as_bytes(std::span(bytes)),
        encrypt ? TEntryCompression::WhenItGains : TEntryCompression::None, encrypt, password);
    SecureZero(bytes.data(), bytes.size());
    val out = val::object();
    out.set("flags", entry.Flags);
    out.set("stored", ArrayOf(entry.Stored.data(), entry.Stored.size()));
    out.set("uncompressedSize", entry.UncompressedSize);
    return out;
  });
}

// Begins a show over the base at path (a file of the module's file system)
// with the chosen settings.
val BeginShow(std::string base, val chosen) {
  writer.reset();
  output.Clear();
  return Guarded([&] {
    WriteShowFront(output, base, SettingsOf(chosen));
    writer = std::make_unique<TArchiveWriter>(output);
    return val::object();
  });
}

val AddStored(std::string name, int flags, val stored, std::int32_t uncompressedSize) {
  return Guarded([&] {
    if (!writer) throw Exception("No show is being made");
    const std::vector<std::uint8_t> bytes = BytesOf(stored);
    writer->AddStoredEntry(name, static_cast<std::uint8_t>(flags), std::as_bytes(std::span(bytes)),
                           uncompressedSize);
    return val::object();
  });
}

val FinishShow() {
  return Guarded([&] {
    if (!writer) throw Exception("No show is being made");
    writer->Finish();
    writer.reset();
    return val::object();
  });
}

// What was written since the last call; the module lets go of it.
val TakeOutput() {
  const val out = ArrayOf(std::as_const(output).Memory(), static_cast<std::size_t>(output.Size()));
  output.SetSize(0);
  output.SetPosition(0);
  return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(ssaver_maker) {
  emscripten::function("settingRows", &SettingRowsForPage);
  emscripten::function("parseSetting", &ParseSetting);
  emscripten::function("checkSettings", &CheckSettings);
  emscripten::function("pictureFacts", &PictureFacts);
  emscripten::function("fittedSize", &FittedSize);
  emscripten::function("keepOnlyDateTaken", &KeepOnlyDateTaken);
  emscripten::function("entryNames", &EntryNames);
  emscripten::function("setPassword", &SetPassword);
  emscripten::function("storeEntry", &StoreEntryForShow);
  emscripten::function("beginShow", &BeginShow);
  emscripten::function("addStored", &AddStored);
  emscripten::function("finishShow", &FinishShow);
  emscripten::function("takeOutput", &TakeOutput);
}

}  // namespace ssaver
