// ssaver-codec hash: the MD4 digest of files or of standard input, optionally
// keyed by a MAC password.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cipher/HashMD4.h"
#include "cipher/MAC.h"
#include "platform/Format.h"
#include "platform/PasswordFile.h"
#include "platform/StandardStreams.h"
#include "platform/Streams.h"
#include "protection/Progress.h"
#include "protection/StringFormats.h"
#include "tools/common/ToolCommand.h"
#include "tools/common/ToolSupport.h"

namespace ssaver::tools {

namespace {

constexpr CommandOption kOptions[] = {{"format", true}, {"mac-password-file", true}};
constexpr std::int32_t kDefaultFormat = 1016;
constexpr std::int32_t kRawFormat = 1;
constexpr std::int64_t kReadPiece = 1 << 20;

// A progress bar for whichever pass is running, fed by the framework's reports.
struct PassProgress {
  std::string label;
  std::optional<ProgressBar> bar;

  static void Report(void* context, TProtection*, std::int32_t current, std::int32_t total) {
    auto* self = static_cast<PassProgress*>(context);
    if (current == 0 && total == 0) {
      self->bar.reset();
      return;
    }
    if (!self->bar) self->bar.emplace(self->label, total);
    self->bar->Update(current);
  }
};

// A pass over a source whose size is not known beforehand (standard input,
// a pipe, a FIFO, a terminal): read in pieces until it ends, so memory stays
// the same however long it runs.
void HashPieces(THash_MD4& hash, TStream& source) {
  std::vector<std::byte> piece(static_cast<std::size_t>(kReadPiece));
  hash.CodingPass(actCalc, [&] {
    while (const std::size_t n = ReadSome(source, piece.data(), piece.size())) {
      hash.CodeBlock(piece.data(), static_cast<std::int32_t>(n), actCalc);
    }
  });
}

// One pass of actCalc over the whole stream; the digest is left in the hash.
void HashStream(THash_MD4& hash, TStream& stream, const std::string& label) {
  const std::int64_t size = stream.Size();
  PassProgress progress{label, {}};
  {
    const ScopedProgressHandler reporting({&PassProgress::Report, &progress});
    hash.ProcessStream(&stream, nullptr, -1, actCalc);
  }
  // A file that shrank under us must not pass for a digest of the whole.
  if (hash.ByteCount() != static_cast<std::uint64_t>(size)) throw EReadError();
}

void HashFile(THash_MD4& hash, const std::string& path) {
  TFileStream file(path, FileOpen::Read, FileShare::DenyNone);
  if (file.Size() > 0) {
    HashStream(hash, file, path);
    return;
  }
  // Pipes, terminals and the like answer size 0.
  HashPieces(hash, file);
}

void HashStandardInput(THash_MD4& hash) {
  HashPieces(hash, StandardInput());
}

// A name that would break its line is escaped, and the line marked with a
// leading backslash, as the usual checksum tools do.
std::string DigestLine(const std::string& digest, const std::string& name) {
  std::string escaped;
  bool marked = false;
  for (char c : name) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        marked = true;
        break;
      case '\n':
        escaped += "\\n";
        marked = true;
        break;
      case '\r':
        escaped += "\\r";
        marked = true;
        break;
      default:
        escaped += c;
    }
  }
  return (marked ? "\\" : "") + digest + "  " + escaped + "\n";
}

int RunHash(const CommandArguments& arguments) {
  const std::int32_t format = arguments.Number<std::int32_t>("format").value_or(kDefaultFormat);
  if (format == 0) throw UsageError("format 0 renders no digest");
  if (FindStringFormat(format) == nullptr) {
    throw UsageError(FormatText(kStringFormatNotExists, format));
  }
  const std::vector<std::string>& files = arguments.Operands();
  if (format == kRawFormat && files.size() > 1) {
    throw UsageError("format 1 writes the raw digest of exactly one input");
  }

  Ref<THash_MD4> hash;
  if (arguments.Has("mac-password-file")) {
    const SecretString password = ReadPasswordFile(arguments.Required("mac-password-file"));
    // A MAC with an empty password would be plain MD4 under another name.
    if (password.empty()) throw Exception("The MAC password is empty");
    hash = MakeRef<THash_MD4>(new TMAC(password.str()));
  } else {
    hash = MakeRef<THash_MD4>();
  }
  auto render = [&] {
    return ConvertToFormat(hash->DigestData().data(), THash_MD4::kDigestLength, format);
  };

  if (files.empty()) {
    HashStandardInput(*hash);
    const std::string digest = render();
    const std::string line = format == kRawFormat ? digest : digest + "\n";
    WriteAllStdout(line.data(), line.size());
    return kExitOk;
  }
  int status = kExitOk;
  for (const std::string& file : files) {
    try {
      HashFile(*hash, file);
    } catch (const Exception& e) {
      // The other files are still hashed; the status tells of the failure.
      ReportError("ssaver-codec", e);
      status = kExitFailure;
      continue;
    }
    const std::string line = format == kRawFormat ? render() : DigestLine(render(), file);
    WriteAllStdout(line.data(), line.size());
  }
  return status;
}

const ToolCommand kHashCommand{
    "hash",
    "MD4 digest of files or of standard input",
    "Usage: ssaver-codec hash [--format N] [--mac-password-file PWFILE] [FILE...]\n"
    "\n"
    "Prints the MD4 digest of each FILE as 'DIGEST  FILE', one line each, or\n"
    "of standard input as 'DIGEST' when no file is named. A file that cannot\n"
    "be read is reported on standard error; the others are still hashed and\n"
    "the exit status is 1. A name holding a backslash or a line break is\n"
    "escaped and its line starts with a backslash.\n"
    "\n"
    "  --format N   string format of the digest (default 1016, lower-case\n"
    "               hexadecimal). Format 1 writes the 16 raw digest bytes with\n"
    "               no newline and takes exactly one input; 0 is refused.\n"
    "  --mac-password-file PWFILE\n"
    "               key the digest with the password in PWFILE (its bytes with\n"
    "               one trailing line break removed): the digest of the password\n"
    "               is mixed into MD4's starting state. An empty password is\n"
    "               refused.\n"
    "\n"
    "Large inputs show a progress bar on standard error when it is a terminal.\n"
    "\n",
    kOptions,
    RunHash,
};

const ToolCommandRegistration kRegistration{kHashCommand};

}  // namespace

}  // namespace ssaver::tools
