#include "archive/Pelican.h"

#include <cstring>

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

}  // namespace

// ---- TFileEntry ------------------------------------------------------------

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

void TFileEntry::ExtractEntry(TStream& archive, TMemoryStream& output,
                              const std::string& password) const {
  const TDataBlockHeader header = ReadDataBlockHeader(archive);
  output.SetSize(0);
  output.SetPosition(0);
  // A count of 0 would be the whole-source copy: an empty entry copies nothing.
  if (header.StoredSize > 0) output.CopyFrom(archive, header.StoredSize);
  // Decryption always comes before inflation: the binder compresses first.
  if (IsEncrypted()) DecryptEntry(password, output);
  if (Compression != 0) InflateEntry(header.UncompressedSize, output);
  output.SetPosition(0);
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

void TExtractFromEXE::ReadArchive(TMemoryStream& target) {
  if (ExeFileName.empty()) ExeFileName = RunningExecutablePath();
  TFileStream file(ExeFileName, FileOpen::Read, FileShare::DenyWrite);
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
  target.SetSize(0);
  target.SetPosition(0);
  if (length > 0) target.CopyFrom(file, length);
}

void TExtractFromEXE::LoadCatalogue() {
  TMemoryStream body;
  ReadArchive(body);
  fileList_.ReadCatalogue(body);
}

void TExtractFromEXE::ExtractFile(const std::string& name, TMemoryStream& output,
                                  const std::string& password) {
  TMemoryStream body;
  ReadArchive(body);
  ExtractByName(name, body, output, password);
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
