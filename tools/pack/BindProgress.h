// The progress of a bind on a terminal: one line on standard error with the
// count, the picture just done, the rate and the time left, redrawn at most
// ten times a second and erased at the end. Off the terminal it draws nothing.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace ssaver::tools {

class BindProgress {
 public:
  explicit BindProgress(std::size_t total, bool onTerminal);
  ~BindProgress();
  BindProgress(const BindProgress&) = delete;
  BindProgress& operator=(const BindProgress&) = delete;

  // One more picture is done.
  void Done(const std::string& name);
  // Prints a whole line (a warning) on standard error, erasing the progress
  // line first; the next picture draws it again.
  void Note(const std::string& line);
  // Erases the line, so that what follows starts on a clean one.
  void Finish();

  // The line for done of total pictures after elapsed seconds, fitted into
  // width columns (exposed for tests).
  static std::string Line(std::size_t done, std::size_t total, const std::string& name,
                          double elapsed, std::size_t width);

 private:
  std::size_t total_;
  std::size_t done_ = 0;
  bool active_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace ssaver::tools
