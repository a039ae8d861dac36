/*
 * Prepares pictures on worker threads and writes their entries from the calling thread, in the
 * order given. Workers claim indexes from a shared Line, prepare each picture and deliver a result
 * or an exception into its slot. AddPictures takes the slots one after another, and each take lets
 * the claims move on by one. An error surfaces only when its picture's turn comes, so the failure
 * raised is the earliest in order, whichever thread fails first.
 */
#include "tools/pack/BindPipeline.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "picture/PictureError.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/Streams.h"
#include "platform/System.h"

namespace ssaver::tools {
namespace {

std::vector<std::byte> ReadPictureFile(const std::string& path) {
  TFileStream file(path, FileOpen::Read, FileShare::DenyNone);
  const std::int64_t size = file.Size();
  // Comes before the allocation, so a size refused here never gets a buffer.
  CheckEntrySize(path, size);
  std::vector<std::byte> bytes(static_cast<std::size_t>(size));
  file.ReadBuffer(bytes.data(), size);
  return bytes;
}

struct Prepared {
  bool skipped = false;  // a folder's picture that its decoder refused
  TStoredEntry entry;
  bool scaled = false;
  bool turned = false;
  TProfileMatch profile = TProfileMatch::Matches;
  std::int64_t bytesIn = 0;
};

Prepared Prepare(const BindPicture& picture, const BindSettings& settings, PixelMemory& memory) {
  // source is only a view, of picture.bytes, of read or of processed.bytes, so these must all stay
  // alive and unchanged until StoreEntry has run.
  std::vector<std::byte> read;
  std::span<const std::byte> source;
  if (picture.bytes) {
    source = std::as_bytes(std::span(*picture.bytes));
  } else {
    read = ReadPictureFile(picture.path);
    source = read;
  }
  Prepared prepared;
  // Taken before source may switch to the processed bytes, so it counts the input as it was read.
  prepared.bytesIn = static_cast<std::int64_t>(source.size());
  ProcessedPicture processed;
  try {
    processed = ProcessPicture(source, settings.processing, memory);
  } catch (const EPicture& e) {
    // Only a decoder's refusal skips a folder's picture. Reading the file happens outside this
    // try, so a read failure stops the work even for a picture found in a folder.
    if (picture.inFolder) {
      prepared.skipped = true;
      return prepared;
    }
    throw Exception(
        FormatText("Cannot read picture %s: %s", picture.path.c_str(), e.Message().c_str()));
  }
  // Empty processed bytes mean the source is stored as it is.
  if (!processed.bytes.empty()) source = std::as_bytes(std::span(processed.bytes));
  prepared.scaled = processed.scaled;
  prepared.turned = processed.turned;
  prepared.profile = processed.profile;
  // A named string rather than a temporary: both arms of the conditional are then const lvalues,
  // and choosing between them copies no password.
  static const std::string kNoPassword;
  prepared.entry = StoreEntry(picture.name, source, settings.compression, settings.encrypt,
                              settings.password ? *settings.password : kNoPassword);
  return prepared;
}

// What the workers and the writer share, under one lock.
class Line {
 public:
  Line(std::size_t count, std::size_t window) : slots_(count), window_(window) {}

  // The next picture to prepare, or nothing when the work is over. Waits
  // while the writer is too far behind.
  std::optional<std::size_t> Claim() {
    // With a window of 4 and nothing taken, indexes 0 to 3 can be claimed; index 4 waits until
    // Take(0) sets written_ to 1.
    std::unique_lock lock(mutex_);
    changed_.wait(lock,
                  [&] { return stopped_ || next_ >= slots_.size() || next_ < written_ + window_; });
    if (stopped_ || next_ >= slots_.size()) return std::nullopt;
    return next_++;
  }

  void Deliver(std::size_t index, std::optional<Prepared> prepared, std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    slots_[index].prepared = std::move(prepared);
    slots_[index].error = std::move(error);
    slots_[index].ready = true;
    // Workers and the writer wait on the same condition variable for different things. Waking just
    // one could pick a worker that still has to wait and leave the writer asleep.
    changed_.notify_all();
  }

  // Waits for picture index and takes it out; raises what preparing it raised.
  Prepared Take(std::size_t index) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return slots_[index].ready; });
    Slot slot = std::move(slots_[index]);
    // Empties the slot at once, so a finished picture's memory is not held until the whole bind
    // ends.
    slots_[index] = Slot{};
    // Indexes must be taken in ascending order, since this treats everything up to index as done.
    // It moves on before the entry is actually written, and also when the slot holds an error.
    written_ = index + 1;
    changed_.notify_all();
    if (slot.error) std::rethrow_exception(slot.error);
    return std::move(*slot.prepared);
  }

  // A worker in the middle of a picture still finishes and delivers it; its next Claim then
  // answers nothing.
  void Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }

 private:
  struct Slot {
    bool ready = false;
    std::optional<Prepared> prepared;
    std::exception_ptr error;
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  std::size_t window_;
  std::size_t next_ = 0;
  std::size_t written_ = 0;
  bool stopped_ = false;
};

// The warning for a picture whose colour profile was ignored, or nothing.
std::string ProfileWarning(const BindPicture& picture, TProfileMatch match) {
  if (match == TProfileMatch::Matches) return {};
  const bool greyProfile = match == TProfileMatch::GreyOnColour;
  return FormatText(
      "ssaver-pack: warning: %s: its colour profile is for %s pixels and the picture is %s; the "
      "profile is ignored\n",
      picture.path.c_str(), greyProfile ? "grey" : "colour", greyProfile ? "in colour" : "grey");
}

}  // namespace

unsigned DefaultJobs() {
  // The standard lets hardware_concurrency answer 0 when the number is not known.
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

unsigned JobsWithinMemory(unsigned requested, std::int64_t largestPixels, bool decodes,
                          std::optional<std::uint64_t> available) {
  // Also keeps the clamp below valid, whose upper bound must not be less than its lower bound of
  // 1.
  requested = std::max(requested, 1u);
  if (!decodes || !available || largestPixels <= 0) return requested;
  // For 121,000,000 pixels a job counts as 1,452,000,000 bytes: with 8,000,000,000 available, 8
  // requested jobs become 5, and with 1,000,000,000 the quotient 0 is raised to 1.
  const std::uint64_t perJob = static_cast<std::uint64_t>(largestPixels) * kJobBytesPerPixel;
  return static_cast<unsigned>(std::clamp<std::uint64_t>(*available / perJob, 1, requested));
}

BindTotals AddPictures(TArchiveWriter& writer, const std::vector<BindPicture>& pictures,
                       const BindSettings& settings, BindProgress& progress) {
  std::int64_t largest = 0;
  // One picture that needs decoding is enough to apply the memory limit, and the largest picture
  // sets it even if that one is stored as it is.
  bool decodes = settings.processing.Any();
  for (const BindPicture& picture : pictures) {
    largest = std::max(largest, picture.pixels);
    decodes = decodes || picture.kind != TPictureKind::Jpeg;
  }
  const unsigned jobs = JobsWithinMemory(settings.jobs, largest, decodes, AvailableMemory());
  // Enough pictures ahead that no worker waits for the writer, few enough
  // that memory stays a small multiple of one picture's.
  Line line(pictures.size(), 2 * static_cast<std::size_t>(jobs));
  // Declared after line, so the jthreads are joined before the slots they deliver into are
  // destroyed. That join would never end if a worker were still waiting in Claim for a writer that
  // has left, hence the Stop before it.
  std::vector<std::jthread> workers;
  // Declared after the workers: stops them first when leaving by an exception.
  struct StopOnExit {
    Line& line;
    ~StopOnExit() { line.Stop(); }
  } stopOnExit{line};
  for (unsigned i = 0; i < jobs && i < pictures.size(); ++i) {
    workers.emplace_back([&] {
      // One for each worker, reused from picture to picture and never shared between threads.
      PixelMemory memory;
      while (const std::optional<std::size_t> index = line.Claim()) {
        try {
          line.Deliver(*index, Prepare(pictures[*index], settings, memory), nullptr);
        } catch (...) {
          // An exception leaving a thread's function would end the program, so it travels through
          // the slot and is raised again by Take on the calling thread.
          line.Deliver(*index, std::nullopt, std::current_exception());
        }
      }
    });
  }

  BindTotals totals;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    Prepared prepared = line.Take(i);
    const auto kind = static_cast<std::size_t>(pictures[i].kind);
    if (prepared.skipped) {
      // A skipped picture counts here and not in pictures or the byte totals, but still moves the
      // progress on.
      ++totals.unreadable[kind];
      progress.Done(pictures[i].name);
      continue;
    }
    // Here, in catalogue order, so that warnings never interleave.
    if (const std::string warning = ProfileWarning(pictures[i], prepared.profile); !warning.empty())
      progress.Note(warning);
    writer.AddStoredEntry(pictures[i].name, prepared.entry);
    ++totals.pictures;
    ++totals.taken[kind];
    totals.scaled += prepared.scaled;
    totals.turned += prepared.turned;
    totals.bytesIn += prepared.bytesIn;
    totals.bytesOut += static_cast<std::int64_t>(prepared.entry.Stored.size());
    progress.Done(pictures[i].name);
  }
  return totals;
}

}  // namespace ssaver::tools
