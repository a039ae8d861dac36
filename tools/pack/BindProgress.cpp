/*
 * Shows one status line on standard error that is redrawn in place as pictures are done. Done
 * counts every picture but draws only on a terminal, with the text built by Line; Note and Finish
 * wipe the line first, so other output starts on an empty one. drawn_ records whether a line is
 * standing.
 */
#include "tools/pack/BindProgress.h"

#include <cstdio>

#include "platform/Format.h"
#include "platform/NameEscaping.h"
#include "platform/StandardStreams.h"

namespace ssaver::tools {
namespace {

std::string Duration(double seconds) {
  // Rounds to whole seconds: 59.6 gives 1:00, and 3725 gives 1:02:05.
  const auto total = static_cast<long long>(seconds + 0.5);
  if (total >= 3600)
    return FormatText("%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
  return FormatText("%lld:%02lld", total / 60, total % 60);
}

}  // namespace

BindProgress::BindProgress(std::size_t total, bool onTerminal)
    : total_(total), active_(onTerminal), start_(std::chrono::steady_clock::now()) {}

BindProgress::~BindProgress() {
  Finish();
}

std::string BindProgress::Line(std::size_t done, std::size_t total, const std::string& name,
                               double elapsed, std::size_t width) {
  const int digits = static_cast<int>(std::to_string(total).size());
  std::string head = FormatText("[%*zu/%zu] %3d%%", digits, done, total,
                                total == 0 ? 100 : static_cast<int>(done * 100 / total));
  std::string tail;
  if (done > 0 && elapsed > 0) {
    // With 30 of 120 done in 60 seconds the rate is 0.5 a second, and the 90 left give an ETA of
    // 3:00.
    const double rate = static_cast<double>(done) / elapsed;
    tail = FormatText("  %.1f/s  ETA %s", rate,
                      Duration(static_cast<double>(total - done) / rate).c_str());
  }
  // The name gets what is left, shortened from the front (its end is the
  // part that tells pictures apart).
  std::string shown = EscapeName(name);
  const std::size_t fixed = head.size() + 2 + tail.size();
  // Leaves the last column free, so the line does not wrap, where a carriage return could no
  // longer reach its start.
  const std::size_t room = width > fixed + 1 ? width - fixed - 1 : 0;
  if (shown.size() > room) {
    // With room 10 and a name of 20 bytes, cut is 13: three dots and the last 7 bytes.
    std::size_t cut = room > 3 ? shown.size() - (room - 3) : shown.size();
    // Never start inside a UTF-8 sequence.
    while (cut < shown.size() && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) ++cut;
    shown = room > 3 ? "..." + shown.substr(cut) : "";
  }
  return head + "  " + shown + tail;
}

void BindProgress::Done(const std::string& name) {
  ++done_;
  if (!active_) return;
  const auto now = std::chrono::steady_clock::now();
  // The first and the last picture are drawn whatever the time, and so is the next one after a
  // Note.
  if (drawn_ && done_ < total_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
  lastDraw_ = now;
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  const std::string line = Line(done_, total_, name, elapsed, StandardErrorColumns());
  std::fprintf(stderr, "\r\033[K%s", line.c_str());
  std::fflush(stderr);
  drawn_ = true;
}

void BindProgress::Note(const std::string& line) {
  Finish();
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void BindProgress::Finish() {
  // Repeated calls write nothing, so the destructor may follow an explicit Finish.
  if (drawn_) {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  }
  drawn_ = false;
}

}  // namespace ssaver::tools
