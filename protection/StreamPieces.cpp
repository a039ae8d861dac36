/*
 * Drives a stream pass: the constructor fixes the byte count, then Code reads a piece, hands it to
 * the callback, writes it if asked, and reports progress until the count or the data runs out.
 */
#include "protection/StreamPieces.h"

#include <algorithm>
#include <memory>

#include "platform/Streams.h"
#include "protection/Progress.h"

namespace ssaver {

namespace {
constexpr std::int64_t kPieceSize = 4096;
}  // namespace

TStreamPieces::TStreamPieces(TStream& source, std::int32_t size) : source_(source), total_(size) {
  if (size < 0) {
    total_ = source.Size();
    source.SetPosition(0);
  }
}

void TStreamPieces::Code(TProtection* sender, TStream& dest, bool write,
                         const std::function<void(void*, std::int32_t)>& code) {
  TStream& source = source_;
  const std::int64_t total = total_;
  ReportLargeProgress(sender, 0, total);
  try {
    auto piece = std::make_unique<std::byte[]>(kPieceSize);
    std::int64_t destPosition = dest.Position();
    std::int64_t sourcePosition = source.Position();
    for (std::int64_t remaining = total; remaining > 0;) {
      if (write) source.SetPosition(sourcePosition);
      // Read may give fewer bytes than asked; a total of 10000 takes at least three reads, of
      // 4096, 4096 and 1808.
      const std::int64_t count = source.Read(piece.get(), std::min(remaining, kPieceSize));
      if (write) sourcePosition = source.Position();
      // A source that ends before total stops the pass here without an error, so the reported
      // progress never reaches total.
      if (count <= 0) break;
      code(piece.get(), static_cast<std::int32_t>(count));
      if (write) {
        dest.SetPosition(destPosition);
        // A short write (a full disk) must not pass for coded data.
        dest.WriteBuffer(piece.get(), count);
        destPosition = dest.Position();
      }
      remaining -= count;
      ReportLargeProgress(sender, total - remaining, total);
    }
  } catch (...) {
    ReportProgress(sender, 0, 0);
    throw;
  }
  ReportProgress(sender, 0, 0);
}

}  // namespace ssaver
