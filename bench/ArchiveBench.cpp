// Inflation against zlib's one-shot uncompress, whole ticks against the floor
// (the same JPEG read from the page cache and decoded whole by libjpeg-turbo
// directly) at natural size on a 1024x768 screen and fitted to 1920x1080 (also
// against vipsthumbnail making the same fit), catalogue cost growth, a large
// show's entry read by name against resolved at load, and the peak memory of
// a tick.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <jpeglib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/PLComp.h"
#include "archive/Pelican.h"
#include "bench/BenchData.h"
#include "bench/BenchTable.h"
#include "picture/JPEGImage.h"
#include "platform/Format.h"

namespace ssaver::bench {

namespace {

constexpr double kMiB = 1 << 20;
// A tick takes a good part of a second: fewer runs of it.
constexpr int kTickRepetitions = 20;

// The screens of the ticks: the standalone show's, and the fitted show's.
struct Screen {
  int width, height;
  TPlacement placement;
  const char* label;
};
constexpr Screen kNaturalScreen{1024, 768, TPlacement::Natural, "natural"};
constexpr Screen kFitScreen{1920, 1080, TPlacement::Fit, "fit"};

void OursInflate(benchmark::State& state, std::string path) {
  const std::vector<std::byte> packed = ReadWholeFile(path);
  for (auto _ : state) {
    const std::vector<std::byte> entry = InflateEntry(kInflateEntrySize, packed);
    if (entry.size() != kInflateEntrySize) state.SkipWithError("short inflation");
  }
  state.SetBytesProcessed(state.iterations() * kInflateEntrySize);
}

void ZlibUncompress(benchmark::State& state, std::string path) {
  const std::vector<std::byte> packed = ReadWholeFile(path);
  for (auto _ : state) {
    // The destination is allocated each time, as InflateEntry's result is.
    std::unique_ptr<Bytef[]> out(new Bytef[kInflateEntrySize]);
    uLongf size = kInflateEntrySize;
    if (uncompress(out.get(), &size, reinterpret_cast<const Bytef*>(packed.data()),
                   static_cast<uLong>(packed.size())) != Z_OK) {
      state.SkipWithError("uncompress failed");
    }
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(state.iterations() * kInflateEntrySize);
}

const std::string& BenchPassword() {
  static const std::string password = kBenchPassword;
  return password;
}

// The entry the show reads for name: resolved once, as at the show's load.
const TFileEntry& ResolvedEntry(const TExtractFromEXE& reader, const std::string& name) {
  std::int32_t index = -1;
  if (!reader.FileList().FindEntry(name, index)) throw std::runtime_error("no entry " + name);
  const std::vector<std::int32_t> first = reader.FileList().FirstEntriesByName();
  return reader.FileList()[first[static_cast<std::size_t>(index)]];
}

// One timer tick without the window: the picture object lives on, as the
// window's does, so the previous picture is held while the next one decodes.
void Tick(benchmark::State& state, std::string archive, std::string name, Screen screen) {
  TExtractFromEXE reader;
  reader.ExeFileName = archive;
  reader.LoadCatalogue();
  const TFileEntry& entry = ResolvedEntry(reader, name);
  TJPEGImage picture;
  picture.SetViewport(screen.width, screen.height, screen.placement);
  for (auto _ : state) picture.LoadFromBytes(reader.ReadEntry(entry, BenchPassword));
  benchmark::DoNotOptimize(picture.Pixels().Data);
}

// A picture's entry in the middle of a large show as ticks read it before
// its entries were resolved at load: the catalogue read afresh and the name
// looked up (locale comparison) on every tick.
void EntryByName(benchmark::State& state, std::string archive, int count) {
  TExtractFromEXE reader;
  reader.ExeFileName = archive;
  reader.LoadCatalogue();
  const std::string name = CatalogueEntryName(count / 2);
  for (auto _ : state) {
    TMemoryStream stream;
    reader.ExtractFile(name, stream, kBenchPassword);
    benchmark::DoNotOptimize(stream.Memory());
  }
}

// The same entry as ticks read it now: resolved at load, read where it lies.
void EntryResolved(benchmark::State& state, std::string archive, int count) {
  TExtractFromEXE reader;
  reader.ExeFileName = archive;
  reader.LoadCatalogue();
  const TFileEntry& entry = ResolvedEntry(reader, CatalogueEntryName(count / 2));
  for (auto _ : state) benchmark::DoNotOptimize(reader.ReadEntry(entry, BenchPassword));
}

// What the resolution costs, once at the show's load.
void ResolveNames(benchmark::State& state, std::string archive) {
  TExtractFromEXE reader;
  reader.ExeFileName = archive;
  reader.LoadCatalogue();
  for (auto _ : state) benchmark::DoNotOptimize(reader.FileList().FirstEntriesByName());
}

// The floor: the JPEG read from the page cache and decoded straight into RGB.
void TickFloor(benchmark::State& state, std::string path) {
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
      state.SkipWithError("cannot open the picture");
      break;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    std::unique_ptr<unsigned char[]> data(new unsigned char[size]);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = read(fd, data.get() + done, size - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(fd);

    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.get(), static_cast<unsigned long>(done));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = std::size_t{cinfo.output_width} * 3;
    std::unique_ptr<JSAMPLE[]> pixels(new JSAMPLE[stride * cinfo.output_height]);
    std::vector<JSAMPROW> rows(cinfo.output_height);
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = pixels.get() + y * stride;
    while (cinfo.output_scanline < cinfo.output_height) {
      jpeg_read_scanlines(&cinfo, rows.data() + cinfo.output_scanline,
                          cinfo.output_height - cinfo.output_scanline);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels.get());
  }
}

// The peer users would pick for a fit: vipsthumbnail, a process per picture,
// writing libvips' own uncompressed format. Its time is the child's CPU time
// (user + system, all its threads), set as the iteration's manual time.
void VipsThumbnail(benchmark::State& state, std::string picture, std::string dir) {
  const std::string size = FormatText("%dx%d", kFitScreen.width, kFitScreen.height);
  const std::string out = dir + "/vipsthumbnail.v";
  const char* argv[] = {"vipsthumbnail", picture.c_str(), "-s", size.c_str(), "-o",
                        out.c_str(),     nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
        0) {
      state.SkipWithError("cannot run vipsthumbnail (scripts/install-deps --bench)");
      break;
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("vipsthumbnail failed");
      break;
    }
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    state.SetIterationTime(seconds(usage.ru_utime) + seconds(usage.ru_stime));
  }
}

// Load a catalogue and look up its last name (the longest search).
void Catalogue(benchmark::State& state, std::string archive, int count) {
  const std::string last = CatalogueEntryName(count - 1);
  for (auto _ : state) {
    TExtractFromEXE reader;
    reader.ExeFileName = archive;
    reader.LoadCatalogue();
    std::int32_t index = -1;
    if (!reader.FileList().FindEntry(last, index) || index != count - 1) {
      state.SkipWithError("lookup failed");
    }
  }
}

std::string TickName(int mebibytes, EntryKind kind, const Screen& screen = kNaturalScreen) {
  return FormatText("tick/%s/%dMiB/%s", screen.label, mebibytes, EntryKindLabel(kind));
}

// Peak memory cases: (archive MiB, kind, large picture, screen).
struct MemoryCase {
  int mebibytes;
  EntryKind kind;
  bool large;
  const Screen& screen;
};
constexpr MemoryCase kMemoryCases[] = {
    {10, EntryKind::Plain, true, kNaturalScreen},
    {200, EntryKind::Plain, true, kNaturalScreen},
    {200, EntryKind::Plain, false, kNaturalScreen},
    {10, EntryKind::EncryptedCompressed, true, kNaturalScreen},
    {200, EntryKind::Compressed, true, kNaturalScreen},
    {200, EntryKind::Encrypted, true, kNaturalScreen},
    {200, EntryKind::EncryptedCompressed, true, kNaturalScreen},
    {200, EntryKind::EncryptedCompressed, false, kNaturalScreen},
    {200, EntryKind::Plain, true, kFitScreen},
    {200, EntryKind::EncryptedCompressed, true, kFitScreen},
};

std::string MemoryKey(const MemoryCase& c) {
  return FormatText("peak/%s/%dMiB/%s/%s", c.screen.label, c.mebibytes, EntryKindLabel(c.kind),
                    c.large ? "24MP" : "6MP");
}

// Runs self --memory-case ARCHIVE NAME SCREEN in a fresh process; answers its
// peak resident size in bytes. This process is still small when it forks, so
// the child starts its count low.
double PeakOfFreshProcess(const char* self, const std::string& archive, const std::string& name,
                          const Screen& screen) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    execl(self, self, "--memory-case", archive.c_str(), name.c_str(), screen.label,
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("memory case failed: " + name);
  }
  return static_cast<double>(usage.ru_maxrss) * 1024;
}

}  // namespace

void RegisterArchiveBenchmarks(Table& table, const BenchData& data) {
  table.Section("Inflation (ratio: uncompress time / InflateEntry time)");
  Register("inflate16MiB/ours", OursInflate, data.InflateInput());
  Register("inflate16MiB/zlib-uncompress", ZlibUncompress, data.InflateInput());
  table.Compare("InflateEntry 16 MiB vs uncompress (<= 1.10x time)", "inflate16MiB/ours",
                {"inflate16MiB/zlib-uncompress"}, 1 / 1.10);

  table.Section(
      "Tick, 24 MP picture at natural size on a 1024x768 screen (ratio: floor time / tick time)");
  Register("tick/floor", TickFloor, data.Picture(true))
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(kTickRepetitions);
  for (const int mebibytes : {10, 200}) {
    for (const EntryKind kind : kEntryKinds) {
      Register(TickName(mebibytes, kind), Tick, data.Archive(mebibytes, kind),
               EntryName(kind, true), kNaturalScreen)
          ->Unit(benchmark::kMillisecond)
          ->Repetitions(kTickRepetitions);
      // At most 0.40x the floor's time.
      const bool targeted =
          mebibytes == 200 && (kind == EntryKind::Plain || kind == EntryKind::EncryptedCompressed);
      table.Compare(FormatText("tick %s, %d MiB archive", EntryKindLabel(kind), mebibytes),
                    TickName(mebibytes, kind), {"tick/floor"}, targeted ? 2.5 : 0);
    }
  }

  table.Section(
      "Tick, 24 MP picture fitted to 1920x1080 (ratio: floor or vipsthumbnail time / tick time)");
  Register("fit/vipsthumbnail", VipsThumbnail, data.Picture(true), data.Dir())
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Repetitions(kTickRepetitions);
  for (const EntryKind kind : {EntryKind::Plain, EntryKind::EncryptedCompressed}) {
    const std::string name = TickName(200, kind, kFitScreen);
    Register(name, Tick, data.Archive(200, kind), EntryName(kind, true), kFitScreen)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(kTickRepetitions);
    // At most 0.75x the floor's time, and no slower than vipsthumbnail.
    table.Compare(FormatText("fit %s, 200 MiB archive vs floor", EntryKindLabel(kind)), name,
                  {"tick/floor"}, 1 / 0.75);
    table.Compare(FormatText("fit %s, 200 MiB archive vs vipsthumbnail", EntryKindLabel(kind)),
                  name, {"fit/vipsthumbnail"}, kind == EntryKind::Plain ? 1.0 : 0);
  }

  table.Section("Catalogue load + lookup of the last name (ratio: 100 ms / time)");
  for (const int count : kCatalogueSizes) {
    const std::string name = FormatText("catalogue/%d", count);
    Register(name, Catalogue, data.CatalogueArchive(count), count)->Unit(benchmark::kMillisecond);
    table.AgainstLimit(FormatText("catalogue of %d entries", count), name, 0.1,
                       count == 65535 ? 1.0 : 0.0, Unit::Seconds);
  }

  table.Section(
      "An entry of a show of 30000 (ratio: time read by name per tick / time resolved at load)");
  {
    const int count = kResolvedShowSize;
    const std::string archive = data.CatalogueArchive(count);
    Register(FormatText("entry/%d/by-name", count), EntryByName, archive, count)
        ->Unit(benchmark::kMicrosecond);
    Register(FormatText("entry/%d/resolved", count), EntryResolved, archive, count)
        ->Unit(benchmark::kMicrosecond);
    Register(FormatText("resolve/%d", count), ResolveNames, archive)->Unit(benchmark::kMillisecond);
    table.Compare(FormatText("entry of %d, resolved at load vs found by name (>= 100x)", count),
                  FormatText("entry/%d/resolved", count), {FormatText("entry/%d/by-name", count)},
                  100);
    table.Show("per tick, found by name (before)", FormatText("entry/%d/by-name", count),
               Unit::Seconds);
    table.Show("per tick, resolved at load (now)", FormatText("entry/%d/resolved", count),
               Unit::Seconds);
    table.Show("resolving every name, once at load", FormatText("resolve/%d", count),
               Unit::Seconds);
  }

  table.Section(
      "Peak memory of a tick, fresh process (ratio: bound / peak; bound = 2 stored + 2 entry "
      "+ 4 screens of 4-byte pixels + 32 MiB)");
  for (const MemoryCase& c : kMemoryCases) {
    const EntrySizes sizes = data.Sizes(c.kind, c.large);
    const double screenBytes = 4.0 * c.screen.width * c.screen.height;
    const double bound = 2.0 * sizes.stored + 2.0 * sizes.entry + 4 * screenBytes + 32 * kMiB;
    table.AgainstLimit(FormatText("peak %s %s %s, %d MiB archive", c.screen.label,
                                  EntryKindLabel(c.kind), c.large ? "24 MP" : "6 MP", c.mebibytes),
                       MemoryKey(c), bound, 1.0, Unit::Bytes);
  }
  table.Show("peak of a process that only starts (for scale)", "peak/baseline", Unit::Bytes);
}

void MeasurePeakMemory(Table& table, const BenchData& data, const char* self) {
  table.Record("peak/baseline", PeakOfFreshProcess(self, "", "", kNaturalScreen));
  for (const MemoryCase& c : kMemoryCases) {
    table.Record(MemoryKey(c), PeakOfFreshProcess(self, data.Archive(c.mebibytes, c.kind),
                                                  EntryName(c.kind, c.large), c.screen));
  }
}

int RunMemoryCase(int argc, char** argv) {
  if (argc != 5) return 2;
  const std::string archive = argv[2];
  if (archive.empty()) return 0;  // the baseline: a process that only starts
  const Screen& screen = std::strcmp(argv[4], kFitScreen.label) == 0 ? kFitScreen : kNaturalScreen;
  try {
    TExtractFromEXE reader;
    reader.ExeFileName = archive;
    reader.LoadCatalogue();
    const TFileEntry& entry = ResolvedEntry(reader, argv[3]);
    TJPEGImage picture;
    picture.SetViewport(screen.width, screen.height, screen.placement);
    // Two ticks: the second decodes while the first picture is still held.
    for (int tick = 0; tick < 2; ++tick)
      picture.LoadFromBytes(reader.ReadEntry(entry, BenchPassword));
    return picture.Empty() ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "memory case: %s\n", e.what());
    return 1;
  }
}

}  // namespace ssaver::bench
