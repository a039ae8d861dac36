#include "tools/common/ToolSupport.h"

#include <cstdio>
#include <new>

#include "platform/StandardStreams.h"
#include "platform/Streams.h"

namespace ssaver::tools {

int RunTool(const char* toolName, const std::function<int()>& body) {
  try {
    return body();
  } catch (const UsageError& e) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", toolName,
                 e.Message().c_str(), toolName);
    return kExitUsage;
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s: %s\n", toolName, e.Message().c_str());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: Out of memory\n", toolName);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", toolName, e.what());
  }
  return kExitFailure;
}

SecretString ReadPasswordFile(const std::string& path) {
  TFileStream file(path, FileOpen::Read, FileShare::DenyNone);
  const std::int64_t size = file.Size();
  // A password file is small; refuse to slurp something that is not one.
  constexpr std::int64_t kMaxPasswordFile = 1 << 20;
  if (size > kMaxPasswordFile) throw Exception("Password file " + path + " is too large");
  SecretString secret(std::string(static_cast<std::size_t>(size), '\0'));
  std::string& bytes = secret.Edit();
  bytes.resize(static_cast<std::size_t>(file.Read(bytes.data(), size)));
  if (!bytes.empty() && bytes.back() == '\n') {
    bytes.pop_back();
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  }
  return secret;
}

std::string ReadAllStdin() {
  std::string data;
  char chunk[1 << 16];
  while (const std::size_t n = ReadStandardInput(chunk, sizeof chunk)) data.append(chunk, n);
  return data;
}

void WriteAllStdout(const void* data, std::size_t size) {
  WriteStandardOutput(data, size);
}

ProgressBar::ProgressBar(std::string label, std::int64_t total)
    : label_(std::move(label)),
      total_(total),
      active_(total >= (8 << 20) && StandardErrorIsTerminal()) {}

ProgressBar::~ProgressBar() {
  if (active_ && lastPercent_ >= 0) std::fprintf(stderr, "\r\033[K");
}

void ProgressBar::Update(std::int64_t done) {
  if (!active_ || total_ <= 0) return;
  const int percent = static_cast<int>(done * 100 / total_);
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  constexpr int kWidth = 30;
  const int filled = percent * kWidth / 100;
  std::fprintf(stderr, "\r%s [%.*s%*s] %3d%%", label_.c_str(), filled,
               "##############################", kWidth - filled, "", percent);
  std::fflush(stderr);
}

}  // namespace ssaver::tools
