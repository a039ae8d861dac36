#include "archive/Pelican.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "archive/ArchiveFormat.h"
#include "archive/EntryEncryption.h"
#include "archive/PLComp.h"
#include "platform/Format.h"
#include "platform/Locale.h"
#include "platform/System.h"

namespace ssaver {

using namespace archive_format;

namespace {

constexpr const char* kEncryptionMark = "ENTRYPTED";

// Reads exactly count catalogue bytes; the catalogue's bounds were checked
// beforehand, so a short read means a stream that changed under us.
void ReadCatalogueBytes(TStream& archive, void* buffer, std::int64_t count) {
  if (count > 0 && archive.Read(buffer, count) != count) throw EPLInvalidCentralInfo();
}

// The archive body where it lies in the file, read as a copy of it would be:
// offsets count from the body's first byte and Size is L. Only what is read
// is fetched: small reads (the catalogue's) through a buffer, large ones
// (stored bytes) straight into the caller's memory. L was checked against
// the file's size, so a read that comes up short means a file that changed
// under us, which fails as the copy would: "Stream read error".
class TBodyInFile final : public TStream {
 public:
  TBodyInFile(TFileStream& file, std::int64_t length)
      : file_(file), start_(file.Position()), length_(length) {}

  std::int64_t Read(void* buffer, std::int64_t count) override {
    if (count <= 0 || position_ >= length_) return 0;
    const std::int64_t n = std::min(count, length_ - position_);
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (std::int64_t done = 0; done < n;) {
      const std::int64_t at = position_ + done;
      if (at >= bufferStart_ && at < bufferStart_ + bufferFill_) {
        const std::int64_t piece = std::min(n - done, bufferStart_ + bufferFill_ - at);
        std::memcpy(out + done, buffer_.get() + (at - bufferStart_),
                    static_cast<std::size_t>(piece));
        done += piece;
      } else if (n - done >= kBufferSize) {
        Fetch(at, out + done, n - done);
        done = n;
      } else {
        if (!buffer_) buffer_ = std::make_unique<std::uint8_t[]>(kBufferSize);
        bufferFill_ = 0;
        const std::int64_t fill = std::min(kBufferSize, length_ - at);
        Fetch(at, buffer_.get(), fill);
        bufferStart_ = at;
        bufferFill_ = fill;
      }
    }
    position_ += n;
    return n;
  }

  std::int64_t Write(const void*, std::int64_t) override { return 0; }

  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override {
    position_ = SeekWithin(position_, length_, offset, origin);
    return position_;
  }

  std::int64_t Size() override { return length_; }
  void SetSize(std::int64_t) override { throw EWriteError(); }

 private:
  static constexpr std::int64_t kBufferSize = 64 * 1024;

  void Fetch(std::int64_t at, std::uint8_t* out, std::int64_t count) {
    file_.SetPosition(start_ + at);
    file_.ReadBuffer(out, count);
  }

  TFileStream& file_;
  std::int64_t start_;
  std::int64_t length_;
  std::int64_t position_ = 0;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::int64_t bufferStart_ = 0;
  std::int64_t bufferFill_ = 0;
};

}  // namespace

// ---- TFileEntry ------------------------------------------------------------

std::optional<std::int64_t> TFileEntry::ExtractedSize(const TDataBlockHeader& header) const {
  if (Compression != 0) {
    if (header.UncompressedSize > kMaxInflatedEntrySize) return std::nullopt;
    return std::max<std::int64_t>(header.UncompressedSize, 0);
  }
  std::int64_t size = header.StoredSize;
  if (IsEncrypted()) size -= static_cast<std::int64_t>(PasswordMarker.size());
  if (size < 0) return std::nullopt;
  return size;
}

TDataBlockHeader TFileEntry::ReadDataBlockHeader(TStream& archive) const {
  const std::int64_t bodySize = archive.Size();
  if (DataOffset < 0 || DataOffset > bodySize - kDataHeaderSize) throw EReadError();
  archive.SetPosition(DataOffset);
  std::uint8_t raw[kDataHeaderSize];
  archive.ReadBuffer(raw, kDataHeaderSize);
  TDataBlockHeader header;
  header.Reserved = raw[0];
  header.StoredSize = LoadI32(raw + 1);
  header.UncompressedSize = LoadI32(raw + 5);
  if (header.StoredSize < 0 || header.StoredSize > bodySize - DataOffset - kDataHeaderSize) {
    throw EReadError();
  }
  return header;
}

TDataBlockHeader TFileEntry::CopyStoredBytes(TStream& archive, TMemoryStream& output) const {
  const TDataBlockHeader header = ReadDataBlockHeader(archive);
  output.SetSize(0);
  output.SetPosition(0);
  // A count of 0 would be the whole-source copy: an empty entry copies nothing.
  if (header.StoredSize > 0) output.CopyFrom(archive, header.StoredSize);
  return header;
}

void TFileEntry::DecodeStoredBytes(const TDataBlockHeader& header, TMemoryStream& output,
                                   const std::string& password) const {
  DecodeStoredBytes(header, output, [&]() -> const std::string& { return password; });
}

void TFileEntry::DecodeStoredBytes(const TDataBlockHeader& header, TMemoryStream& output,
                                   const std::function<const std::string&()>& password) const {
  // Decryption always comes before inflation: the binder compresses first.
  if (IsEncrypted()) DecryptEntry(password(), output);
  if (Compression != 0) InflateEntry(header.UncompressedSize, output);
  output.SetPosition(0);
}

void TFileEntry::ExtractEntry(TStream& archive, TMemoryStream& output,
                              const std::string& password) const {
  DecodeStoredBytes(CopyStoredBytes(archive, output), output, password);
}

// ---- TFileList -------------------------------------------------------------

const TFileEntry& TFileList::operator[](std::int32_t index) const {
  if (index < 0 || index >= Count()) {
    throw Exception(FormatText("List index out of bounds (%d)", static_cast<int>(index)));
  }
  return *entries_[static_cast<std::size_t>(index)];
}

void TFileList::Add(std::unique_ptr<TFileEntry> entry) {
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
  const std::int64_t count = LoadU16(end + 4);
  const std::int64_t offset = LoadI32(end + 10);

  // The records must lie between the catalogue offset and the end record.
  const std::int64_t catalogueEnd = bodySize - kEndRecordSize;
  if (offset < 0 || offset > catalogueEnd || count * kRecordFixedSize > catalogueEnd - offset) {
    throw EPLInvalidCentralInfo();
  }
  std::int64_t left = catalogueEnd - offset;
  archive.SetPosition(offset);

  std::vector<std::unique_ptr<TFileEntry>> fresh;
  fresh.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    std::uint8_t record[kRecordFixedSize];
    if (left < kRecordFixedSize) throw EPLInvalidCentralInfo();
    ReadCatalogueBytes(archive, record, kRecordFixedSize);
    left -= kRecordFixedSize;
    const std::int64_t nameLength = LoadU16(record + 9);
    if (nameLength > left) throw EPLInvalidCentralInfo();

    auto entry = std::make_unique<TFileEntry>();
    entry->DataOffset = LoadI32(record);
    entry->Flags = record[4];
    entry->Compression = entry->Flags & kCompressionMask;
    if (entry->Flags & kEncryptedFlag) entry->EncryptionMark = kEncryptionMark;
    entry->ExtraValue = LoadI32(record + 5);
    entry->Name.resize(static_cast<std::size_t>(nameLength));
    ReadCatalogueBytes(archive, entry->Name.data(), nameLength);
    left -= nameLength;
    fresh.push_back(std::move(entry));
  }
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

// ---- TExtractFromEXE -------------------------------------------------------

std::int64_t TExtractFromEXE::LocateBody(TFileStream& file) {
  const std::int64_t fileSize = file.Size();
  if (fileSize <= kTrailerSize) throw EPLInvalidEXESignature();
  std::uint8_t trailer[kTrailerSize];
  file.Seek(-kTrailerSize, SeekOrigin::End);
  file.ReadBuffer(trailer, kTrailerSize);
  if (std::memcmp(trailer + 4, kTrailerMagic, sizeof kTrailerMagic) != 0) {
    throw EPLInvalidEXESignature();
  }
  const std::int64_t length = LoadI32(trailer);
  // A body that would begin before the file does cannot be read.
  if (length < 0 || length > fileSize - kTrailerSize) throw EReadError();
  file.Seek(-(length + kTrailerSize), SeekOrigin::End);
  return length;
}

TFileStream& TExtractFromEXE::ArchiveFile() {
  if (file_ && openedPath_ == ExeFileName) return *file_;
  file_.reset();
  if (ExeFileName.empty()) {
    ExeFileName = RunningExecutablePath();
    file_ = OpenRunningExecutable(FileShare::DenyWrite);
  } else {
    file_ = std::make_unique<TFileStream>(ExeFileName, FileOpen::Read, FileShare::DenyWrite);
  }
  openedPath_ = ExeFileName;
  return *file_;
}

void TExtractFromEXE::ReadArchive(TMemoryStream& target) {
  TFileStream& file = ArchiveFile();
  const std::int64_t length = LocateBody(file);
  target.SetSize(0);
  target.SetPosition(0);
  if (length > 0) target.CopyFrom(file, length);
}

// LoadCatalogue and ExtractFile read the body where it lies instead of
// copying it whole: the same checks in the same order, the same bytes at the
// same offsets, but only the end record, the catalogue and one data block
// are read, so a tick costs the same in a large archive as in a small one.

void TExtractFromEXE::LoadCatalogue() {
  TFileStream& file = ArchiveFile();
  TBodyInFile body(file, LocateBody(file));
  fileList_.ReadCatalogue(body);
}

void TExtractFromEXE::ExtractFile(const std::string& name, TMemoryStream& output,
                                  const std::string& password) {
  ExtractFile(name, output, [&]() -> const std::string& { return password; });
}

void TExtractFromEXE::ExtractFile(const std::string& name, TMemoryStream& output,
                                  const std::function<const std::string&()>& password) {
  TFileList catalogue;
  std::int32_t index = 0;
  TDataBlockHeader header;
  {
    TFileStream& file = ArchiveFile();
    TBodyInFile body(file, LocateBody(file));
    catalogue.ReadCatalogue(body);
    if (!catalogue.FindEntry(name, index)) throw EPLFileEntryNotFound();
    header = catalogue[index].CopyStoredBytes(body, output);
  }
  catalogue[index].DecodeStoredBytes(header, output, password);
}

TDataBlockHeader TExtractFromEXE::ReadDataBlockHeader(const TFileEntry& entry) {
  TFileStream& file = ArchiveFile();
  TBodyInFile body(file, LocateBody(file));
  return entry.ReadDataBlockHeader(body);
}

TDataBlockHeader TExtractFromEXE::CopyStoredBytes(const TFileEntry& entry, TMemoryStream& output) {
  TFileStream& file = ArchiveFile();
  TBodyInFile body(file, LocateBody(file));
  return entry.CopyStoredBytes(body, output);
}

std::int64_t TExtractFromEXE::ExecutableSize() {
  TFileStream& file = ArchiveFile();
  try {
    LocateBody(file);
  } catch (const EPLInvalidEXESignature&) {
    return file.Size();
  }
  return file.Position();
}

void ExtractByName(const std::string& name, TStream& archive, TMemoryStream& output,
                   const std::string& password) {
  TFileList catalogue;
  catalogue.ReadCatalogue(archive);
  std::int32_t index = 0;
  if (!catalogue.FindEntry(name, index)) throw EPLFileEntryNotFound();
  catalogue[index].ExtractEntry(archive, output, password);
}

}  // namespace ssaver
