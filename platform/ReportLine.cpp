/*
 * Builds the text of failure reports and writes each as one line to standard error.
 */
#include "platform/ReportLine.h"

#include <cstdio>

namespace ssaver {

void WriteReportLine(std::string_view subject, std::string_view text) {
  std::string line;
  line.reserve(subject.size() + text.size() + 3);
  line.append(subject).append(": ").append(text).append("\n");
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::string ReportText(const std::string& message) {
  // "failed" becomes "failed.", while "failed!" stays as it is, since "!" (0x21) sorts before "."
  // (0x2E).
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

std::string MessageWithReason(const Exception& error) {
  if (error.Reason().empty()) return error.Message();
  return error.Message() + ": " + error.Reason();
}

}  // namespace ssaver
