/*
 * Finds an archive body by the trailer at the end of a file, walks its catalogue and turns one
 * entry's data block into plain bytes. TExtractFromEXE keeps the file open and builds a fresh
 * TArchiveBody from the trailer for each request. The body lends itself to
 * TFileList::ReadCatalogue as a TBodyStream, while data blocks are read straight from the source.
 * Offsets stay relative to the body until start_ is added at the moment of reading. An entry's
 * sizes are checked before memory is taken for them, and DecodeStoredBytes does the decoding last.
 */
#include "archive/Pelican.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>

#include "archive/ArchiveFormat.h"
#include "archive/EntryEncryption.h"
#include "archive/PLComp.h"
#include "archive/ShowSettingsRecord.h"
#include "platform/Format.h"
#include "platform/Locale.h"
#include "platform/System.h"

namespace ssaver {

using namespace archive_format;

namespace {

// IsEncrypted tests just whether EncryptionMark is empty, so the wording does not steer
// decryption.
constexpr const char* kEncryptionMark = "ENTRYPTED";

// Reads exactly count catalogue bytes; the catalogue's bounds were checked
// beforehand, so a short read means a stream that changed under us.
void ReadCatalogueBytes(TStream& archive, void* buffer, std::int64_t count) {
  // A count of 0, as for an entry with an empty name, passes without touching the stream.
  if (count > 0 && archive.Read(buffer, count) != count) throw EPLInvalidCentralInfo();
}

// A body where it lies in its source, as a stream for the catalogue's many
// small reads: they go through a buffer, larger ones straight to the
// caller's memory. Offsets count from the body's first byte and Size is its
// length, as for a copy of the body in memory.
class TBodyStream final : public TStream {
 public:
  TBodyStream(TByteSource& source, std::int64_t start, std::int64_t length)
      : source_(source), start_(start), length_(length) {}

  std::int64_t Read(void* buffer, std::int64_t count) override {
    // Reading at or past the end answers 0 rather than throwing; ReadCatalogueBytes turns such a
    // short count into EPLInvalidCentralInfo.
    if (count <= 0 || position_ >= length_) return 0;
    const std::int64_t n = std::min(count, length_ - position_);
    auto* out = static_cast<std::byte*>(buffer);
    // Each pass copies from the buffer, fetches the rest directly, or refills the buffer and
    // leaves the copying to the next pass. With body bytes 0 to 65535 buffered, 100 bytes wanted
    // at 65500 come as 36 from the buffer, a refill at 65536, then the other 64.
    for (std::int64_t done = 0; done < n;) {
      const std::int64_t at = position_ + done;
      if (at >= bufferStart_ && at < bufferStart_ + bufferFill_) {
        const std::int64_t piece = std::min(n - done, bufferStart_ + bufferFill_ - at);
        std::memcpy(out + done, buffer_.data() + (at - bufferStart_),
                    static_cast<std::size_t>(piece));
        done += piece;
      } else if (n - done >= kBufferSize) {
        // The buffer is bypassed but keeps its window, which still matches the body bytes it was
        // filled from.
        Fetch(at, {out + done, static_cast<std::size_t>(n - done)});
        done = n;
      } else {
        buffer_.resize(kBufferSize);
        // The window is emptied before its bytes are overwritten: if Fetch throws, a later Read
        // must not serve a half-filled buffer under the old offsets.
        bufferFill_ = 0;
        // Cut at the body's end so the bytes behind it stay out of the buffer. As at is below
        // length_, fill is at least 1 and the loop advances.
        const std::int64_t fill = std::min(kBufferSize, length_ - at);
        Fetch(at, {buffer_.data(), static_cast<std::size_t>(fill)});
        bufferStart_ = at;
        bufferFill_ = fill;
      }
    }
    // Moved only once all n bytes have arrived, so a Fetch that throws leaves the position where
    // it was.
    position_ += n;
    return n;
  }

  std::int64_t Write(const void*, std::int64_t) override { return 0; }

  // The buffer is left alone, since Read compares the position with the window; going back inside
  // it costs no new fetch.
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override {
    position_ = SeekWithin(position_, length_, offset, origin);
    return position_;
  }

  std::int64_t Size() override { return length_; }
  void SetSize(std::int64_t) override { throw EWriteError(); }

 private:
  static constexpr std::int64_t kBufferSize = 64 * 1024;

  void Fetch(std::int64_t at, std::span<std::byte> out) { source_.ReadAt(start_ + at, out); }

  TByteSource& source_;
  std::int64_t start_;
  std::int64_t length_;
  std::int64_t position_ = 0;
  std::vector<std::byte> buffer_;
  std::int64_t bufferStart_ = 0;
  std::int64_t bufferFill_ = 0;
};

// The data block of entry in a body of bodySize bytes: its header read by
// readHeader (9 bytes at DataOffset), checked to lie inside the body.
template <class ReadAt>
TDataBlockHeader CheckedDataBlockHeader(const TFileEntry& entry, std::int64_t bodySize,
                                        ReadAt readAt) {
  const std::int64_t offset = entry.DataOffset;
  // In a body shorter than the header the right side is negative, so no offset passes. In a body
  // of 100 bytes the last offset accepted is 91, which leaves room for the 9 header bytes alone.
  if (offset < 0 || offset > bodySize - kDataHeaderSize) throw EReadError();
  std::uint8_t raw[kDataHeaderSize];
  readAt(offset, std::as_writable_bytes(std::span(raw)));
  TDataBlockHeader header;
  header.Reserved = raw[0];
  header.StoredSize = LoadI32(raw + 1);
  header.UncompressedSize = LoadI32(raw + 5);
  // Written as a subtraction from what is known to fit: in a body of 100 bytes, a block at 60 may
  // store at most 100 - 60 - 9 = 31 bytes. UncompressedSize is not judged here; ExtractedSize and
  // InflateEntry deal with it.
  if (header.StoredSize < 0 || header.StoredSize > bodySize - offset - kDataHeaderSize) {
    throw EReadError();
  }
  return header;
}

}  // namespace

// ---- TFileEntry ------------------------------------------------------------

std::optional<std::int64_t> TFileEntry::ExtractedSize(const TDataBlockHeader& header) const {
  if (Compression != 0) {
    if (header.UncompressedSize > kMaxInflatedEntrySize) return std::nullopt;
    // A negative size counts as 0, matching InflateEntry, which gives no bytes for it. The marker
    // plays no part here, because this size describes the data after inflation.
    return std::max<std::int64_t>(header.UncompressedSize, 0);
  }
  std::int64_t size = header.StoredSize;
  // The marker is 4 bytes: 10 stored bytes give 6, while 3 give -1 and so no size.
  if (IsEncrypted()) size -= static_cast<std::int64_t>(PasswordMarker.size());
  if (size < 0) return std::nullopt;
  return size;
}

std::vector<std::byte> TFileEntry::DecodeStoredBytes(const TDataBlockHeader& header,
                                                     std::vector<std::byte> stored,
                                                     const TPasswordSource& password) const {
  // Decryption always comes before inflation: the binder compresses first.
  if (IsEncrypted()) stored = DecryptEntry(password(), stored);
  if (Compression != 0) stored = InflateEntry(header.UncompressedSize, stored);
  return stored;
}

// ---- TFileList -------------------------------------------------------------

const TFileEntry& TFileList::operator[](std::int32_t index) const {
  if (index < 0 || index >= Count()) {
    throw Exception(FormatText("List index out of bounds (%d)", static_cast<int>(index)));
  }
  // Entries are held by pointer, so the reference outlives a later Add, but not Clear or a
  // successful ReadCatalogue.
  return *entries_[static_cast<std::size_t>(index)];
}

void TFileList::Add(std::unique_ptr<TFileEntry> entry) {
  // Lookups dereference every element unchecked, so a null must not get into the list.
  if (!entry) throw EInvalidPointer();
  entries_.push_back(std::move(entry));
}

void TFileList::ReadCatalogue(TStream& archive) {
  const std::int64_t bodySize = archive.Size();
  if (bodySize < kEndRecordSize) throw EPLInvalidCentralInfo();
  std::uint8_t end[kEndRecordSize];
  archive.SetPosition(bodySize - kEndRecordSize);
  ReadCatalogueBytes(archive, end, kEndRecordSize);
  if (std::memcmp(end, kEndMagic, sizeof kEndMagic) != 0) throw EPLInvalidCentralInfo();
  // A 16-bit count held in 64 bits, so the product with the record size below cannot overflow.
  const std::int64_t count = LoadU16(end + 4);
  const std::int64_t offset = LoadI32(end + 10);

  // The records must lie between the catalogue offset and the end record.
  const std::int64_t catalogueEnd = bodySize - kEndRecordSize;
  // Counts the fixed parts alone, as name lengths are not known yet. It also bounds the reserve
  // below by what the body could really hold.
  if (offset < 0 || offset > catalogueEnd || count * kRecordFixedSize > catalogueEnd - offset) {
    throw EPLInvalidCentralInfo();
  }
  std::int64_t left = catalogueEnd - offset;
  archive.SetPosition(offset);

  std::vector<std::unique_ptr<TFileEntry>> fresh;
  fresh.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    std::uint8_t record[kRecordFixedSize];
    // Needed despite the check on count, because the names of earlier records may have used up the
    // room meant for this one.
    if (left < kRecordFixedSize) throw EPLInvalidCentralInfo();
    ReadCatalogueBytes(archive, record, kRecordFixedSize);
    left -= kRecordFixedSize;
    const std::int64_t nameLength = LoadU16(record + 9);
    // Checked before Name is resized, so a false length can neither allocate nor read beyond the
    // catalogue.
    if (nameLength > left) throw EPLInvalidCentralInfo();

    auto entry = std::make_unique<TFileEntry>();
    entry->DataOffset = LoadI32(record);
    entry->Flags = record[4];
    // Flags 0x81 gives Compression 1 and the encryption mark; 0x80 gives the mark with Compression
    // 0, an encrypted entry that is not inflated.
    entry->Compression = entry->Flags & kCompressionMask;
    if (entry->Flags & kEncryptedFlag) entry->EncryptionMark = kEncryptionMark;
    entry->ExtraValue = LoadI32(record + 5);
    entry->Name.resize(static_cast<std::size_t>(nameLength));
    ReadCatalogueBytes(archive, entry->Name.data(), nameLength);
    left -= nameLength;
    fresh.push_back(std::move(entry));
  }
  // The old entries die with fresh, so references taken from this list earlier end here. Bytes
  // left over before the end record are accepted.
  entries_.swap(fresh);
}

bool TFileList::FindEntry(const std::string& name, std::int32_t& index) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (LocaleTextEquals(entries_[i]->Name, name)) {
      index = static_cast<std::int32_t>(i);
      return true;
    }
  }
  return false;
}

std::vector<std::int32_t> TFileList::FirstEntriesByName() const {
  std::vector<std::int32_t> first(entries_.size());
  std::unordered_map<std::string, std::int32_t> byKey;
  byKey.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const auto index = static_cast<std::int32_t>(i);
    // try_emplace keeps an index already stored under the key and answers it, so names a, b, a
    // give 0, 1, 0. To agree with FindEntry, LocaleTextKey must give equal keys exactly where
    // LocaleTextEquals finds names equal.
    first[i] = byKey.try_emplace(LocaleTextKey(entries_[i]->Name), index).first->second;
  }
  return first;
}

// ---- TArchiveBody ----------------------------------------------------------

TArchiveBody TArchiveBody::Bound(TByteSource& source) {
  const std::int64_t size = source.Size();
  // Must precede the subtraction below, which would otherwise give a negative offset for a tiny
  // source.
  if (size <= kTrailerSize) throw EPLInvalidEXESignature();
  std::uint8_t trailer[kTrailerSize];
  source.ReadAt(size - kTrailerSize, std::as_writable_bytes(std::span(trailer)));
  if (std::memcmp(trailer + 4, kTrailerMagic, sizeof kTrailerMagic) != 0) {
    throw EPLInvalidEXESignature();
  }
  const std::int64_t length = LoadI32(trailer);
  // A body that would begin before the source does cannot be read.
  if (length < 0 || length > size - kTrailerSize) throw EReadError();
  return TArchiveBody(source, size - kTrailerSize - length, length);
}

void TArchiveBody::ReadCatalogue(TFileList& list) {
  TBodyStream body(source_, start_, length_);
  list.ReadCatalogue(body);
}

TDataBlockHeader TArchiveBody::ReadDataBlockHeader(const TFileEntry& entry) {
  return CheckedDataBlockHeader(entry, length_, [&](std::int64_t at, std::span<std::byte> out) {
    source_.ReadAt(start_ + at, out);
  });
}

std::vector<std::byte> TArchiveBody::ReadStoredBytes(const TFileEntry& entry,
                                                     TDataBlockHeader& header) {
  header = ReadDataBlockHeader(entry);
  // StoredSize has passed the header check by now, so it is not negative and no larger than the
  // body.
  std::vector<std::byte> stored(static_cast<std::size_t>(header.StoredSize));
  source_.ReadAt(start_ + entry.DataOffset + kDataHeaderSize, stored);
  return stored;
}

std::vector<std::byte> TArchiveBody::ReadEntry(const TFileEntry& entry,
                                               const TPasswordSource& password) {
  TDataBlockHeader header;
  std::vector<std::byte> stored = ReadStoredBytes(entry, header);
  return entry.DecodeStoredBytes(header, std::move(stored), password);
}

// ---- TExtractFromEXE -------------------------------------------------------

TExtractFromEXE::TExtractFromEXE() = default;
TExtractFromEXE::~TExtractFromEXE() = default;

TByteSource& TExtractFromEXE::ArchiveFile() {
  // Compares path texts, not files. Emptying ExeFileName again leads back to the running
  // executable.
  if (file_ && openedPath_ == ExeFileName) return *source_;
  // source_ is built over *file_, so it goes first. With both gone, an open that throws leaves
  // nothing held and the next call tries again.
  source_.reset();
  file_.reset();
  if (ExeFileName.empty()) {
    ExeFileName = RunningExecutablePath();
    file_ = OpenRunningExecutable(FileShare::DenyWrite);
  } else {
    file_ = std::make_unique<TFileStream>(ExeFileName, FileOpen::Read, FileShare::DenyWrite);
  }
  source_ = std::make_unique<TStreamByteSource>(*file_);
  openedPath_ = ExeFileName;
  return *source_;
}

void TExtractFromEXE::ReadArchive(TMemoryStream& target) {
  // Found before target is emptied, so a missing or bad trailer leaves target as it was.
  const TArchiveBody body = Body();
  target.SetSize(0);
  target.SetPosition(0);
  // CopyFrom takes a count of 0 as the whole source, so an empty body must not reach it or the
  // entire file would be copied.
  if (body.Size() > 0) {
    file_->SetPosition(body.Start());
    target.CopyFrom(*file_, body.Size());
  }
}

// Every read finds the body anew from the trailer but reads only what it
// needs where it lies (the end record and catalogue, or one data block), so
// a picture costs the same in a large archive as in a small one.

void TExtractFromEXE::LoadCatalogue() {
  Body().ReadCatalogue(fileList_);
}

std::vector<std::byte> TExtractFromEXE::ReadEntry(const TFileEntry& entry,
                                                  const TPasswordSource& password) {
  return Body().ReadEntry(entry, password);
}

void TExtractFromEXE::ExtractFile(const std::string& name, TMemoryStream& output,
                                  const std::string& password) {
  // The explicit return type matters: without it the lambda would return a copy, and the reference
  // handed on by TPasswordSource would dangle.
  ExtractFile(name, output, [&]() -> const std::string& { return password; });
}

void TExtractFromEXE::ExtractFile(const std::string& name, TMemoryStream& output,
                                  const TPasswordSource& password) {
  // One body serves both the catalogue and the entry, so the trailer is read once. The catalogue
  // is local, which leaves FileList untouched.
  TArchiveBody body = Body();
  TFileList catalogue;
  body.ReadCatalogue(catalogue);
  std::int32_t index = 0;
  if (!catalogue.FindEntry(name, index)) throw EPLFileEntryNotFound();
  const std::vector<std::byte> bytes = body.ReadEntry(catalogue[index], password);
  // Output is emptied only after the entry has been read and decoded, so a wrong password or
  // corrupt data leaves it unchanged.
  output.SetSize(0);
  output.SetPosition(0);
  output.WriteBuffer(bytes);
  output.SetPosition(0);
}

TDataBlockHeader TExtractFromEXE::ReadDataBlockHeader(const TFileEntry& entry) {
  return Body().ReadDataBlockHeader(entry);
}

TDataBlockHeader TExtractFromEXE::CopyStoredBytes(const TFileEntry& entry, TMemoryStream& output) {
  TDataBlockHeader header;
  // No decoding takes place, so no password is needed: the bytes stay encrypted and compressed as
  // they lie.
  const std::vector<std::byte> stored = Body().ReadStoredBytes(entry, header);
  output.SetSize(0);
  output.SetPosition(0);
  output.WriteBuffer(stored);
  return header;
}

std::int64_t TExtractFromEXE::ExecutableSize() {
  TByteSource& file = ArchiveFile();
  try {
    return Body().Start();
  } catch (const EPLInvalidEXESignature&) {
    // Only the missing signature means "no archive"; a length that does not fit still reaches the
    // caller as a read error. The reference stays valid, because Body asks ArchiveFile for the
    // same path.
    return file.Size();
  }
}

TShowSettings TExtractFromEXE::ReadSettings() {
  const std::int64_t image = ExecutableSize();
  // An image shorter than a record cannot hold one, and the offset below would be negative.
  if (image < kSettingsRecordSize) return {};
  std::array<std::uint8_t, kSettingsRecordSize> record;
  ArchiveFile().ReadAt(image - kSettingsRecordSize, std::as_writable_bytes(std::span(record)));
  return DecodeSettingsRecord(record).value_or(TShowSettings{});
}

std::int64_t TExtractFromEXE::ExecutableSizeWithoutSettings() {
  const std::int64_t image = ExecutableSize();
  if (image < kSettingsRecordSize) return image;
  std::array<std::uint8_t, kSettingsRecordSize> record;
  ArchiveFile().ReadAt(image - kSettingsRecordSize, std::as_writable_bytes(std::span(record)));
  // Only the magic is compared, so a damaged record that makes ReadSettings raise is still left
  // out of the size here.
  const bool marked = std::memcmp(record.data(), kSettingsMagic, sizeof kSettingsMagic) == 0;
  return marked ? image - kSettingsRecordSize : image;
}

void ExtractByName(const std::string& name, TStream& archive, TMemoryStream& output,
                   const std::string& password) {
  TStreamByteSource source(archive);
  // No trailer is looked for: the body is the whole stream, from offset 0 to its end.
  TArchiveBody body(source, 0, archive.Size());
  TFileList catalogue;
  body.ReadCatalogue(catalogue);
  std::int32_t index = 0;
  if (!catalogue.FindEntry(name, index)) throw EPLFileEntryNotFound();
  const std::vector<std::byte> bytes =
      body.ReadEntry(catalogue[index], [&]() -> const std::string& { return password; });
  output.SetSize(0);
  output.SetPosition(0);
  output.WriteBuffer(bytes);
  output.SetPosition(0);
}

}  // namespace ssaver
