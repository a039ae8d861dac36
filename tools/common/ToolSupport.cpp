/*
 * Turns whatever a tool's body throws into a report line and an exit status, moves bytes between
 * streams and memory, and draws a percentage bar. ReadStdin and ReadToEnd both go through
 * ReadSome, so a failed read leaves each of them as an exception, which RunTool catches when they
 * are called from its body.
 */
#include "tools/common/ToolSupport.h"

#include <cstdio>
#include <new>

#include "platform/FileInfo.h"
#include "platform/ReportLine.h"
#include "platform/StandardStreams.h"
#include "platform/NameEscaping.h"

namespace ssaver::tools {

void ReportError(const char* toolName, const Exception& error) {
  WriteReportLine(toolName, EscapeText(MessageWithReason(error)));
}

int RunTool(const char* toolName, const std::function<int()>& body) {
  try {
    return body();
  } catch (const UsageError& e) {
    // UsageError derives from Exception, so its handler has to come first; placed after the other,
    // a wrong command line would exit with 1.
    ReportError(toolName, e);
    std::fprintf(stderr, "Try '%s --help' for more information.\n", toolName);
    return kExitUsage;
  } catch (const Exception& e) {
    ReportError(toolName, e);
  } catch (const std::bad_alloc&) {
    WriteReportLine(toolName, "Out of memory");
  } catch (const std::exception& e) {
    ReportError(toolName, Exception(e.what()));
  }
  return kExitFailure;
}

std::size_t ReadSome(TStream& source, void* buffer, std::size_t size) {
  const std::int64_t n = source.Read(buffer, static_cast<std::int64_t>(size));
  if (!source.FailureReason().empty()) throw EReadError(source.FailureReason());
  return static_cast<std::size_t>(n);
}

std::size_t ReadStdin(void* buffer, std::size_t size) {
  return ReadSome(StandardInput(), buffer, size);
}

std::string ReadToEnd(TStream& source) {
  std::string text;
  // The loop ends when ReadSome answers 0, so the length need not be known beforehand.
  char chunk[1 << 16];
  while (const std::size_t n = ReadSome(source, chunk, sizeof chunk)) text.append(chunk, n);
  return text;
}

void WriteAllStdout(const void* data, std::size_t size) {
  StandardOutput().WriteBuffer(data, static_cast<std::int64_t>(size));
}

void RefuseOutputOverInput(const std::string& output, const std::vector<std::string>& inputs) {
  if (GetFileInfo(output).kind == FileKind::Missing) return;
  for (const std::string& input : inputs) {
    if (SameFile(input, output)) {
      throw EFCreateError(output, "it is also the input " + input);
    }
  }
}

ProgressBar::ProgressBar(std::string label, std::int64_t total)
    : label_(std::move(label)),
      total_(total),
      active_(total >= (8 << 20) && StandardErrorIsTerminal()) {}

ProgressBar::~ProgressBar() {
  // lastPercent_ is still -1 when no bar was drawn, and then there is nothing to wipe.
  if (active_ && lastPercent_ >= 0) std::fprintf(stderr, "\r\033[K");
}

void ProgressBar::Update(std::int64_t done) {
  if (!active_ || total_ <= 0) return;
  const int percent = static_cast<int>(done * 100 / total_);
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  constexpr int kWidth = 30;
  // At 45 percent this is 13: the precision cuts the 30 marks to 13 and 17 blanks follow.
  const int filled = percent * kWidth / 100;
  std::fprintf(stderr, "\r%s [%.*s%*s] %3d%%", label_.c_str(), filled,
               "##############################", kWidth - filled, "", percent);
  std::fflush(stderr);
}

}  // namespace ssaver::tools
