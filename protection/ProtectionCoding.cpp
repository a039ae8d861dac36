// The generic coding passes of TProtection over buffers, streams, files and texts.
#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>

#include "platform/FileInfo.h"
#include "platform/Streams.h"
#include "protection/Protection.h"
#include "protection/StreamPieces.h"
#include "protection/StringFormats.h"

namespace ssaver {

namespace {

constexpr std::int64_t kMaxPassSize = std::numeric_limits<std::int32_t>::max();

// A pass over the whole of a stream: its size when that fits the 32-bit
// interface, otherwise "whole source" (-1), which the pass counts in 64 bits.
std::int32_t WholeStreamSize(TStream& stream) {
  const std::int64_t size = stream.Size();
  // A stream of 2^31 bytes is one over the limit and gives -1; 2^31 - 1 still passes as itself.
  return size <= kMaxPassSize ? static_cast<std::int32_t>(size) : -1;
}

// True for an empty name too, so an empty dest asks ProcessFile for in-place coding; control
// characters count as blanks.
bool IsBlankName(const std::string& name) {
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

}  // namespace

std::int32_t TProtection::ProcessBuffer(void* buffer, std::int32_t size, ProtectionAction action) {
  CodingPass(action, [&] { CodeBlock(buffer, size, action); });
  return size;
}

void TProtection::ProcessStream(TStream* source, TStream* dest, std::int32_t size,
                                ProtectionAction action) {
  if (source == nullptr) return;
  if (dest == nullptr) dest = source;
  // Built before BeginCoding: a negative size makes it query and rewind the stream, and a failure
  // there leaves no pass begun.
  TStreamPieces pieces(*source, size);
  CodingPass(action, [&] {
    pieces.Code(this, *dest, action != actCalc,
                [&](void* piece, std::int32_t length) { CodeBlock(piece, length, action); });
  });
}

// Opens the files the action needs, runs ProcessStream over the whole source and trims a separate
// destination to the bytes written. With actCalc the source is opened read-only and dest is not
// opened.
void TProtection::ProcessFile(const std::string& source, const std::string& dest,
                              ProtectionAction action) {
  // One file under both names is coded through a single read-write stream instead of being opened
  // twice.
  const bool inPlace = IsBlankName(dest) || SameFile(source, dest);
  std::unique_ptr<TFileStream> input;
  std::unique_ptr<TFileStream> output;
  if (!inPlace || action == actCalc) {
    input = std::make_unique<TFileStream>(source, FileOpen::Read, FileShare::DenyNone);
    if (action != actCalc) {
      output = std::make_unique<TFileStream>(dest, FileOpen::Create, FileShare::Exclusive);
    }
  } else {
    input = std::make_unique<TFileStream>(source, FileOpen::ReadWrite, FileShare::Exclusive);
  }
  TStream* target = output ? static_cast<TStream*>(output.get()) : input.get();
  try {
    ProcessStream(input.get(), target, WholeStreamSize(*input), action);
  } catch (...) {
    input.reset();
    if (output) {
      try {
        // A failed pass leaves the partial destination in place, cut at its current position.
        output->SetSize(output->Position());
      } catch (...) {
        // The pass's own failure is the one to report.
      }
    }
    throw;
  }
  input.reset();
  // The destination holds exactly what was written.
  if (output) output->SetSize(output->Position());
}

// Formatted text becomes bytes before decoding, and the resulting bytes become formatted text
// after any other action. An empty text skips the pass entirely, hooks included.
std::string TProtection::ProcessText(const std::string& text, ProtectionAction action,
                                     std::int32_t formatNumber) {
  if (text.empty()) return {};
  TMemoryStream stream;
  if (action == actDecode) {
    const std::string bytes = ConvertFromFormat(text, formatNumber);
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  } else {
    stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  }
  stream.SetPosition(0);
  ProcessStream(&stream, &stream, WholeStreamSize(stream), action);
  const auto* bytes = reinterpret_cast<const char*>(stream.Memory());
  // Only a view into the stream's memory; both returns build their own string before the stream
  // goes.
  const std::string_view coded(bytes, static_cast<std::size_t>(stream.Size()));
  if (action == actDecode) return std::string(coded);
  return ConvertToFormat(coded, formatNumber);
}

}  // namespace ssaver
