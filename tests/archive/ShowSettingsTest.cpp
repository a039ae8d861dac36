/*
 * Checks the settings of a show: the table that describes them, the parsing and merging of their
 * values, the record that carries them in an executable, and the documents that list them.
 * SettingRows() is the common ground, and the document tests compare the XML, manual pages and
 * README with it. A TShowSettings holds only what one source sets, ResolveShow merges two of them
 * over the defaults into a TResolvedSettings, and the encode and decode functions turn one into
 * bytes and back. The document tests read the tree named by SSAVER_SOURCE_DIR and are skipped when
 * it is unset.
 */
#include "archive/ShowSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "archive/ArchiveFormat.h"
#include "archive/ArchiveWriter.h"
#include "archive/Pelican.h"
#include "archive/ShowSettingsRecord.h"
#include "tests/support/Files.h"

namespace ssaver {
namespace {

using namespace ssaver::testing;

// Every row is whole: a default within its range, a place of its own in the
// record, names for each value it may hold.
TEST(SettingsTable, EveryRowIsConsistent) {
  // bits gathers the Slot.Bit of the rows seen so far and used marks the record bytes their values
  // take, so a second row claiming either one fails.
  std::uint32_t bits = 0;
  std::vector<bool> used(archive_format::kSettingsRecordSize, false);
  for (const TSettingRow& row : SettingRows()) {
    SCOPED_TRACE(row.Name);
    // Comparing addresses also catches a repeated name, since the lookup can return just one of
    // the two rows.
    EXPECT_EQ(FindSettingRow(row.Name), &row);
    EXPECT_LE(row.Least, row.Most);
    for (const std::uint32_t value : {row.Default, row.HostedDefault}) {
      EXPECT_GE(value, row.Least);
      EXPECT_LE(value, row.Most);
    }
    // A switch is written as one of two option names and takes no value; the other kinds take a
    // value and have no negated name.
    EXPECT_EQ(row.Kind == TSettingKind::Switch, row.Negated != nullptr);
    EXPECT_EQ(row.Kind == TSettingKind::Switch, row.Value == nullptr);
    if (row.Kind != TSettingKind::Seconds) {
      // Outside the seconds rows a value is an index into Names, so four placements mean a range
      // of 0 to 3.
      EXPECT_EQ(row.Least, 0u);
      EXPECT_EQ(row.Most + 1, row.Names.size());
    }
    EXPECT_LT(row.Slot.Bit, 8);
    EXPECT_EQ(bits & (1u << row.Slot.Bit), 0u) << "bit shared";
    bits |= 1u << row.Slot.Bit;
    // After the magic, version, size and the byte of bits; before the check sum.
    EXPECT_GE(row.Slot.Offset, 13);
    EXPECT_LE(row.Slot.Offset + row.Slot.Width, archive_format::kSettingsRecordSize - 4);
    EXPECT_TRUE(row.Slot.Width == 1 || row.Slot.Width == 4);
    // A one-byte slot holds at most 255, so a row such as duration, which reaches 3600000 ms,
    // needs four bytes.
    EXPECT_TRUE(row.Slot.Width == 4 || row.Most <= 0xFF);
    for (int i = 0; i < row.Slot.Width; ++i) {
      EXPECT_FALSE(used[row.Slot.Offset + i]) << "byte shared";
      used[row.Slot.Offset + i] = true;
    }
    // Set and read back through the structs.
    TShowSettings settings;
    EXPECT_FALSE(row.Access.Get(settings).has_value());
    // The largest value is the one a field or conversion that is too narrow would cut.
    row.Access.Set(settings, row.Most);
    EXPECT_EQ(row.Access.Get(settings), row.Most);
    EXPECT_FALSE(settings.Empty());
    // Merging with an empty set must carry the field across; an Over that left this row out would
    // return something unequal.
    EXPECT_EQ(TShowSettings{}.Over(settings), settings);
  }
  // The lookup takes exact names: neither a switch's negated form nor a longer word that begins
  // with a row's name finds a row.
  EXPECT_EQ(FindSettingRow("no-shuffle"), nullptr);
  EXPECT_EQ(FindSettingRow("durations"), nullptr);
}

// A value as a command line writes it, by the row's own rule.
TEST(SettingsTable, ValuesAreReadByTheirRowAndBadOnesNameTheRange) {
  // The expected values are in stored units: seconds become milliseconds, so 2.5 gives 2500, and a
  // name becomes its index, so blur, the fourth placement, gives 3.
  const struct {
    const char* row;
    const char* text;
    std::uint32_t value;
  } good[] = {
      {"duration", "2.5", 2500}, {"duration", "3600", 3600000}, {"fade", "0", 0},
      {"fade", "1800", 1800000}, {"placement", "blur", 3},      {"caption", "date", 2},
      {"monitors", "each", 1},
  };
  for (const auto& c : good) {
    EXPECT_EQ(ParseSettingValue(*FindSettingRow(c.row), c.text), c.value) << c.row << " " << c.text;
  }
  // Each message repeats the option, its rule and the refused text. A fade of 1800.001 is 1800001
  // ms, one above the limit, and a name's index, such as 1 for monitors, is not accepted in place
  // of the name.
  const struct {
    const char* row;
    const char* text;
    const char* message;
  } bad[] = {
      {"duration", "0.4", "--duration must be from 0.5 to 3600 seconds, not \"0.4\""},
      {"fade", "1800.001", "--fade must be from 0 seconds to half the duration, not \"1800.001\""},
      {"placement", "", "--placement must be natural, fit, fill or blur, not \"\""},
      {"monitors", "1", "--monitors must be same or each, not \"1\""},
  };
  for (const auto& c : bad) {
    // The message has to be compared, which EXPECT_THROW cannot do. ADD_FAILURE does not leave the
    // function, so the remaining cases still run.
    try {
      ParseSettingValue(*FindSettingRow(c.row), c.text);
      ADD_FAILURE() << c.row << " " << c.text << " was accepted";
    } catch (const ESettingsError& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
  }
}

// Parts of a millisecond are rounded, not cut: 1.0005 seconds is 1000.5 ms and gives 1001. Digits
// may be missing on either side of the point.
TEST(SettingsOptions, SecondsAreReadToTheMillisecondWithoutTheLocale) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"1", 1000}, {"0.5", 500}, {"2.", 2000}, {".25", 250}, {"1.0005", 1001}, {"3600", 3600000},
  };
  for (const auto& [text, ms] : cases) EXPECT_EQ(ParseSeconds(text), ms) << text;
  // The way back drops trailing zeros and a bare point. The document tests search for numbers in
  // this form, so a change here changes what the pages must say.
  EXPECT_EQ(SecondsText(1500), "1.5");
  EXPECT_EQ(SecondsText(1000), "1");
  EXPECT_EQ(SecondsText(1), "0.001");
}

// Where each setting comes from: defaults < the show's record < the command line.
TEST(SettingsSources, LaterSourcesOverrideOnlyWhatTheySet) {
  // Both sources set the duration, so 3000 must replace 5000; fade and caption come from the
  // record alone and shuffle from the command line alone.
  TShowSettings record;
  record.DurationMs = 5000;
  record.FadeMs = 1000;
  record.Caption = TCaption::Date;
  TShowSettings commandLine;
  commandLine.DurationMs = 3000;
  commandLine.Shuffle = true;
  struct Case {
    const char* name;
    TShowSettings record, commandLine;
    bool hosted;
    TResolvedSettings expected;
  };
  const auto resolved = [](std::uint32_t duration, std::uint32_t fade, TPlacement placement,
                           bool shuffle = false, TCaption caption = TCaption::None) {
    // Monitors is not a parameter, so each case expects it to stay at its default.
    TResolvedSettings settings;
    settings.DurationMs = duration;
    settings.FadeMs = fade;
    settings.Placement = placement;
    settings.Shuffle = shuffle;
    settings.Caption = caption;
    return settings;
  };
  // Being hosted changes the default placement to Fit. In the last case neither source sets a
  // placement, so the hosted default must still show through.
  const Case cases[] = {
      {"nothing anywhere", {}, {}, false, resolved(1000, 0, TPlacement::Natural)},
      {"nothing, in a host", {}, {}, true, resolved(1000, 0, TPlacement::Fit)},
      {"record only",
       record,
       {},
       false,
       resolved(5000, 1000, TPlacement::Natural, false, TCaption::Date)},
      {"command line over record", record, commandLine, true,
       resolved(3000, 1000, TPlacement::Fit, true, TCaption::Date)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TResolvedSettings got = ResolveShow(c.hosted, c.record, c.commandLine);
    EXPECT_EQ(got.DurationMs, c.expected.DurationMs);
    EXPECT_EQ(got.FadeMs, c.expected.FadeMs);
    EXPECT_EQ(got.Placement, c.expected.Placement);
    EXPECT_EQ(got.Shuffle, c.expected.Shuffle);
    EXPECT_EQ(got.Caption, c.expected.Caption);
    EXPECT_EQ(got.Monitors, c.expected.Monitors);
  }
}

// Neither source is wrong alone, so the check has to follow the merge. Half of 1999 ms is 999 in
// whole milliseconds, which refuses the record's fade of 1000 and gives the 0.999 in the message.
TEST(SettingsSources, AFadeLongerThanHalfTheMergedDurationIsRefused) {
  TShowSettings record;
  record.FadeMs = 1000;
  TShowSettings commandLine;
  commandLine.DurationMs = 1999;
  try {
    ResolveShow(false, record, commandLine);
    ADD_FAILURE() << "accepted";
  } catch (const ESettingsError& error) {
    EXPECT_EQ(error.Message(),
              "--fade must be from 0 to 0.999 seconds (half the duration of 1.999), not 1");
  }
  // Half of 2000 is exactly 1000, and a fade equal to the limit is allowed.
  commandLine.DurationMs = 2000;
  EXPECT_EQ(ResolveShow(false, record, commandLine).FadeMs, 1000u);
  // Made without a source, the settings hold the defaults of a show standing alone.
  const TResolvedSettings defaults;
  EXPECT_EQ(defaults.DurationMs, 1000u);
  EXPECT_EQ(defaults.Placement, TPlacement::Natural);
  EXPECT_EQ(defaults.Monitors, TMonitors::Same);
}

TEST(SettingsRecord, RoundTripsEverySettingAndNothingSetIsNoRecord) {
  EXPECT_TRUE(EncodeSettingsRecord({}).empty());
  std::vector<TShowSettings> cases(3);
  cases[0].DurationMs = 3600000;
  // Shuffle is set to false here, and must come back as set, not as absent; equality of the
  // structs tells the two apart.
  cases[1] = {500, 250, TPlacement::Blur, false, TCaption::Both, TMonitors::Each};
  cases[2].Shuffle = true;
  cases[2].Placement = TPlacement::Natural;
  for (const TShowSettings& settings : cases) {
    const std::vector<std::uint8_t> record = EncodeSettingsRecord(settings);
    // This must be an ASSERT: the span below reads 32 bytes from the vector and would run past the
    // end of a shorter one.
    ASSERT_EQ(record.size(), 32u);
    EXPECT_EQ(DecodeSettingsRecord(std::span<const std::uint8_t, 32>(record.data(), 32)), settings);
  }
}

TEST(SettingsRecord, DamageIsRefusedAndBytesWithoutTheMarkAreNoRecord) {
  TShowSettings settings;
  settings.Caption = TCaption::Name;
  const std::vector<std::uint8_t> good = EncodeSettingsRecord(settings);
  std::vector<std::uint8_t> unmarked = good;
  // One changed bit in the first byte spoils the mark. The bytes then count as something other
  // than a record, which is an ordinary answer and not an error.
  unmarked[0] ^= 1;
  EXPECT_EQ(DecodeSettingsRecord(std::span<const std::uint8_t, 32>(unmarked.data(), 32)),
            std::nullopt);
  // One byte broken in the version, the size, a value, the check sum.
  for (const std::size_t at : {std::size_t{8}, std::size_t{10}, std::size_t{15}, std::size_t{31}}) {
    std::vector<std::uint8_t> bad = good;
    bad[at] ^= 0x40;
    // The mark is intact in these copies, so they claim to be a record, and any mismatch must
    // throw instead of passing for a show without settings.
    EXPECT_THROW(DecodeSettingsRecord(std::span<const std::uint8_t, 32>(bad.data(), 32)),
                 ESettingsError)
        << at;
  }
}

TEST(SettingsRecord, TheReaderFindsItAtTheEndOfTheImageWithOrWithoutAnArchive) {
  ScratchFolder folder;
  TShowSettings settings;
  settings.DurationMs = 7000;
  settings.Shuffle = true;
  // The literal is split because a hex escape takes in every hex digit that follows, and the E of
  // ELF is one.
  const std::string image =
      "\x7f"
      "ELF stand-in image";
  // The record directly follows the image and an archive is written after it, so the reader must
  // find the record both at the end of the file and in front of an archive.
  for (const bool archive : {false, true}) {
    SCOPED_TRACE(archive ? "with an archive" : "without one");
    const std::string path = folder.File(archive ? "bound" : "plain");
    {
      // The stream lives only in this block, so it is gone, with its exclusive share, before the
      // reader opens the path; the writer, declared later, is destroyed before it.
      TFileStream file(path, FileOpen::Create, FileShare::Exclusive);
      file.WriteBuffer(image.data(), static_cast<std::int64_t>(image.size()));
      WriteSettingsRecord(file, settings);
      if (archive) {
        TArchiveWriter writer(file);
        writer.AddEntry("a.jpg", std::as_bytes(std::span<const char>("abc", 3)), false, false, "");
        writer.Finish();
      }
    }
    TExtractFromEXE reader;
    reader.ExeFileName = path;
    EXPECT_EQ(reader.ReadSettings(), settings);
    // Neither the record nor the archive counts here: the size is that of the 19 image bytes
    // alone.
    EXPECT_EQ(reader.ExecutableSizeWithoutSettings(), static_cast<std::int64_t>(image.size()));
    if (archive) {
      reader.LoadCatalogue();
      EXPECT_EQ(reader.FileList().Count(), 1);
    }
  }
  TExtractFromEXE none;
  // Without a record the reader reports empty settings, and the whole file counts as the
  // executable.
  none.ExeFileName = folder.Write("none", image);
  EXPECT_TRUE(none.ReadSettings().Empty());
  EXPECT_EQ(none.ExecutableSizeWithoutSettings(), static_cast<std::int64_t>(image.size()));
}

// The documents that list the settings say what the table says. A changed
// row, or a document that drifts, fails here.
class SettingsDocuments : public ::testing::Test {
 protected:
  static std::string Source(const std::string& path) {
    const char* sources = std::getenv("SSAVER_SOURCE_DIR");
    if (sources == nullptr) return {};
    return ReadWholeFile(std::filesystem::path(sources) / path);
  }
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the bodies may build paths from the
    // variable without checking it for null.
    if (std::getenv("SSAVER_SOURCE_DIR") == nullptr) GTEST_SKIP() << "SSAVER_SOURCE_DIR unset";
  }
};

// The value a decimal number of seconds in a document stands for.
std::uint32_t Milliseconds(const std::string& text) {
  const std::optional<std::uint32_t> ms = ParseSeconds(text);
  // Unreadable text fails the test but still yields 0, so the caller's own comparison goes on.
  EXPECT_TRUE(ms.has_value()) << text;
  return ms.value_or(0);
}

// XScreenSaver's settings dialog: every option it passes is a setting's, with
// a value the setting takes, and its sliders start at the setting's default.
TEST_F(SettingsDocuments, TheXScreenSaverDescriptionOffersOnlyWhatTheTableAllows) {
  const std::string xml = Source("dist/ssaver.xml");
  ASSERT_FALSE(xml.empty());
  std::size_t checked = 0;
  // The groups are the id, option, low, high and default, which must stand in this order;
  // excluding the closing bracket keeps a match inside one tag.
  const std::regex slider(
      R"re(<number id="(\w+)"[^>]*arg="--(\w+) %"[^>]*low="([0-9.]+)" high="([0-9.]+)" default="([0-9.]+)")re");
  for (auto m = std::sregex_iterator(xml.begin(), xml.end(), slider); m != std::sregex_iterator();
       ++m, ++checked) {
    SCOPED_TRACE((*m)[0].str());
    const TSettingRow* row = FindSettingRow((*m)[2]);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ((*m)[1].str(), row->Name);
    EXPECT_EQ(row->Kind, TSettingKind::Seconds);
    // A slider may offer less than the row's range but not more, while its default must be the
    // row's exactly.
    EXPECT_GE(Milliseconds((*m)[3]), row->Least);
    EXPECT_LE(Milliseconds((*m)[4]), row->Most);
    EXPECT_EQ(Milliseconds((*m)[5]), row->Default);
  }
  const std::regex choice(R"re(arg-set="--([\w-]+)(?: (\w+))?")re");
  for (auto m = std::sregex_iterator(xml.begin(), xml.end(), choice); m != std::sregex_iterator();
       ++m, ++checked) {
    SCOPED_TRACE((*m)[0].str());
    // The second group tells the kinds apart: an option followed by a word is a named setting, a
    // bare one a switch. A bare one must use the switch's plain name, as the lookup does not find
    // negated ones.
    if ((*m)[2].matched) {
      const TSettingRow* row = FindSettingRow((*m)[1]);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->Kind, TSettingKind::Named);
      EXPECT_NO_THROW(ParseSettingValue(*row, (*m)[2]));
    } else {
      const TSettingRow* row = FindSettingRow((*m)[1]);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->Kind, TSettingKind::Switch);
    }
  }
  // Both loops pass when nothing matches, so the count shows that the patterns still fit the file.
  EXPECT_GE(checked, 4u) << "the description's settings were not found";
  // Nothing but the settings and the host's own --root.
  const std::regex option(R"re(--([\w-]+))re");
  for (auto m = std::sregex_iterator(xml.begin(), xml.end(), option); m != std::sregex_iterator();
       ++m) {
    const std::string name = (*m)[1];
    bool known = name == "root" || name == "output" || FindSettingRow(name) != nullptr;
    // Negated names are compared here because FindSettingRow does not find them.
    for (const TSettingRow& row : SettingRows())
      known = known || (row.Negated && name == row.Negated);
    EXPECT_TRUE(known) << "--" << name;
  }
}

// The option as a manual page writes it: "\-\-no\-shuffle".
std::string Roff(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

// The screen saver's page lists every setting, with its value, names and
// range; ssaver-pack's synopsis takes every one.
TEST_F(SettingsDocuments, TheManualPagesListEverySetting) {
  const std::string page = Source("dist/ssaver.1");
  const std::size_t from = page.find(".SS Settings");
  ASSERT_NE(from, std::string::npos);
  // The search starts one past the heading so as not to find it again. If no other heading
  // follows, the count is huge and substr stops at the end of the page.
  const std::string section = page.substr(from, page.find(".SS ", from + 1) - from);
  // The first group stops at the first character that is neither an escaped hyphen nor a word
  // character, so each tagged paragraph adds just its leading option.
  const std::regex entry(R"re(\.TP\n\.B[IR] ((?:\\-|\w)+)(?: "? ?([A-Z]+)"?)?)re");
  std::vector<std::string> listed;
  for (auto m = std::sregex_iterator(section.begin(), section.end(), entry);
       m != std::sregex_iterator(); ++m) {
    listed.push_back((*m)[1]);
  }
  std::vector<std::string> rows;
  for (const TSettingRow& row : SettingRows()) {
    SCOPED_TRACE(row.Name);
    rows.push_back(Roff(std::string("--") + row.Name));
    const std::size_t at = section.find(rows.back());
    ASSERT_NE(at, std::string::npos);
    const std::string text = section.substr(at, section.find(".TP", at) - at);
    if (row.Value != nullptr) {
      // The macros join their arguments without a space, so the space before the value stands
      // inside the quotes.
      EXPECT_NE(text.find(std::string("\" ") + row.Value + "\""), std::string::npos) << text;
    }
    if (row.Kind == TSettingKind::Switch) {
      EXPECT_NE(text.find(Roff(std::string("--") + row.Negated)), std::string::npos) << text;
    }
    if (row.Kind == TSettingKind::Named) {
      for (const char* name : row.Names) {
        // The name must fill a bold line of its own, with at most a comma after it; a mention in
        // running text does not count.
        EXPECT_TRUE(std::regex_search(text, std::regex(std::string("\\.BR? ") + name + "( ,)?\n")))
            << name << " in " << text;
      }
    }
    // A row with RangeText words its limit itself. For the others the numbers are sought, 500 and
    // 3600000 ms as "0.5 to 3600".
    if (row.Kind == TSettingKind::Seconds && row.RangeText == nullptr) {
      EXPECT_NE(text.find(SecondsText(row.Least) + " to " + SecondsText(row.Most)),
                std::string::npos)
          << text;
    }
  }
  // Comparing the whole lists also checks the order and catches an option on the page that the
  // table lacks.
  EXPECT_EQ(listed, rows);

  const std::string pack = Source("dist/ssaver-pack.1");
  const std::size_t synopsis = pack.find(".B ssaver\\-pack settings");
  ASSERT_NE(synopsis, std::string::npos);
  const std::string usage = pack.substr(synopsis, pack.find(".br", synopsis) - synopsis);
  for (const TSettingRow& row : SettingRows()) {
    const std::string option = Roff(std::string("--") + row.Name);
    if (row.Kind == TSettingKind::Switch) {
      EXPECT_NE(usage.find(option + " | " + Roff(std::string("--") + row.Negated)),
                std::string::npos)
          << row.Name;
    } else {
      // Value can be joined without a check, as the table test requires it for every kind but the
      // switch.
      EXPECT_NE(usage.find(".RB [ " + option + "\n.IR " + row.Value + " ]"), std::string::npos)
          << row.Name;
    }
  }
}

// The README's (or a document's under docs/) table of settings: a line per
// setting with its option, every named value, and its default.
TEST_F(SettingsDocuments, TheReadmeTableHasARowPerSettingWithItsDefault) {
  std::string documents = Source("README.md");
  const char* sources = std::getenv("SSAVER_SOURCE_DIR");
  const std::filesystem::path docs = std::filesystem::path(sources) / "docs";
  if (std::filesystem::is_directory(docs)) {
    for (const auto& file : std::filesystem::recursive_directory_iterator(docs)) {
      if (file.path().extension() == ".md") documents += ReadWholeFile(file.path());
    }
  }
  for (const TSettingRow& row : SettingRows()) {
    SCOPED_TRACE(row.Name);
    std::string option =
        std::string("`--") + row.Name + (row.Value ? std::string(" ") + row.Value : "") + "`";
    if (row.Kind == TSettingKind::Switch) option += std::string(", `--") + row.Negated + "`";
    // The search text covers the first two cells, so the name and its option must stand in the
    // same line of the table.
    const std::string start = std::string("| ") + row.Name + " | " + option + " | ";
    const std::size_t at = documents.find(start);
    ASSERT_NE(at, std::string::npos) << start;
    const std::string line = documents.substr(at, documents.find('\n', at) - at);
    // The last separator divides the description from the default. In "| a | b | c | 1 |", 17
    // characters long, it is at 11; the default starts at 14 and has 17 - 11 - 5 = 1 character,
    // the 5 being the separator and the closing " |".
    const std::size_t lastBar = line.rfind(" | ", line.size() - 3);
    const std::string description = line.substr(start.size(), lastBar - start.size());
    const std::string byDefault = line.substr(lastBar + 3, line.size() - lastBar - 5);
    switch (row.Kind) {
      case TSettingKind::Seconds:
        EXPECT_EQ(byDefault, SecondsText(row.Default));
        if (row.RangeText == nullptr) {
          EXPECT_NE(description.find(SecondsText(row.Least) + " to " + SecondsText(row.Most)),
                    std::string::npos);
        }
        break;
      case TSettingKind::Named:
        for (const char* name : row.Names) {
          EXPECT_NE(description.find(std::string("`") + name + "`"), std::string::npos) << name;
        }
        // Both defaults must be named in the cell; where they are the same, one mention serves for
        // both.
        EXPECT_NE(byDefault.find(std::string("`") + row.Names[row.Default] + "`"),
                  std::string::npos);
        EXPECT_NE(byDefault.find(std::string("`") + row.Names[row.HostedDefault] + "`"),
                  std::string::npos);
        break;
      case TSettingKind::Switch:
        // A reverse search limited to position 0 tests how the cell begins, so more words may
        // follow the switch's default.
        EXPECT_EQ(byDefault.rfind(row.Names[row.Default], 0), 0u) << byDefault;
        break;
    }
  }
}

}  // namespace
}  // namespace ssaver
