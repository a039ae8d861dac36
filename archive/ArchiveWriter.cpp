/*
 * Builds the bound archive front to back in a single pass. StoreEntry turns a file's bytes into
 * their stored form without needing a writer; AddStoredEntry sends that form to the output at once
 * and collects its catalogue record in memory; Finish writes the collected records, the end record
 * and the trailer. Offsets come from the writer's own count of data bytes, not from the stream's
 * position, so nothing else may write to the output between the first entry and Finish.
 */
#include "archive/ArchiveWriter.h"

#include <zlib.h>

#include <new>

#include "archive/ArchiveFormat.h"
#include "archive/EntryEncryption.h"
#include "archive/PLComp.h"
#include "platform/Format.h"

namespace ssaver {

using namespace archive_format;

TArchiveWriter::TArchiveWriter(TStream& output) : output_(output) {}

std::vector<std::byte> CompressEntryBytes(std::span<const std::byte> bytes) {
  // compressBound gives the worst-case length, so the buffer cannot be too short; compress2 then
  // overwrites size with the length really used, and the vector is cut to it.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<std::byte> packed(size);
  const int result =
      compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()), 9);
  if (result == Z_MEM_ERROR) throw std::bad_alloc();
  if (result != Z_OK) throw Exception("zlib could not compress an entry");
  packed.resize(size);
  return packed;
}

void CheckEntrySize(const std::string& name, std::int64_t size) {
  if (size > kMaxEntrySize) {
    throw EArchiveLimit(
        FormatText("%s is larger than the 2 GiB an archive entry may hold", name.c_str()));
  }
}

TStoredEntry StoreEntry(const std::string& name, std::span<const std::byte> bytes,
                        TEntryCompression compression, bool encrypt, const std::string& password) {
  CheckEntrySize(name, static_cast<std::int64_t>(bytes.size()));
  TStoredEntry entry;
  entry.UncompressedSize = static_cast<std::int32_t>(bytes.size());
  std::span<const std::byte> final = bytes;
  if (compression != TEntryCompression::None) {
    if (static_cast<std::int64_t>(bytes.size()) > kMaxInflatedEntrySize) {
      throw EArchiveLimit(
          FormatText("%s is larger than the 1 GiB a compressed entry may hold", name.c_str()));
    }
    std::vector<std::byte> packed = CompressEntryBytes(bytes);
    // At least 1 % smaller, in integers: packed <= 99 % of the bytes.
    const bool gains = static_cast<std::uint64_t>(packed.size()) * 100 <=
                       static_cast<std::uint64_t>(bytes.size()) * 99;
    // Of 1000 bytes, a stream of 990 gains (99000 <= 99000) and one of 991 does not (99100). An
    // empty entry never gains, as a zlib stream has at least its header and checksum.
    if (compression == TEntryCompression::Always || gains) {
      entry.Stored = std::move(packed);
      // The view has to move to entry.Stored, because packed ends with this block.
      final = entry.Stored;
      entry.Flags |= 1;
    }
  }
  // final may be a view of entry.Stored itself; EncryptEntry has read it and returned a new vector
  // before the assignment replaces it.
  if (encrypt) {
    // The encrypted password marker follows the body.
    CheckEntrySize(name, static_cast<std::int64_t>(final.size() + PasswordMarker.size()));
    // Compress first, encrypt second: the reader decrypts, then inflates.
    entry.Stored = EncryptEntry(password, final);
    entry.Flags |= kEncryptedFlag;
  } else if (final.data() == bytes.data()) {
    // Neither step replaced the bytes, so the caller's own are copied: the entry must not depend
    // on their lifetime.
    entry.Stored.assign(bytes.begin(), bytes.end());
  }
  return entry;
}

void TArchiveWriter::AddEntry(const std::string& name, std::span<const std::byte> bytes,
                              bool compress, bool encrypt, const std::string& password) {
  AddStoredEntry(
      name, StoreEntry(name, bytes, compress ? TEntryCompression::Always : TEntryCompression::None,
                       encrypt, password));
}

void TArchiveWriter::AddStoredEntry(const std::string& name, std::uint8_t flags,
                                    std::span<const std::byte> stored,
                                    std::int32_t uncompressedSize, std::int32_t extraValue) {
  if (finished_) throw Exception("The archive is already finished");
  if (count_ >= kMaxEntries) {
    throw EArchiveLimit("Too many entries: an archive holds at most 65535");
  }
  const auto nameLength = static_cast<std::int64_t>(name.size());
  if (nameLength > kMaxNameLength) {
    throw EArchiveLimit(FormatText("An entry name of %lld bytes is longer than the 65535 allowed",
                                   static_cast<long long>(nameLength)));
  }
  const auto storedSize = static_cast<std::int64_t>(stored.size());
  // The whole body must stay addressable by the signed 32-bit offsets and L;
  // later entries only add to it, so checking each addition is enough.
  const std::int64_t bodyAfter = dataSize_ + kDataHeaderSize + storedSize +
                                 static_cast<std::int64_t>(catalogue_.size()) + kRecordFixedSize +
                                 nameLength + kEndRecordSize;
  // Any refusal has to come before the first WriteBuffer, since bytes sent to the output are not
  // taken back. A first entry of 100 stored bytes named "a.jpg" gives 9 + 100 + 11 + 5 + 14 = 139;
  // the 8-byte trailer is not part of the body.
  if (storedSize > kMaxEntrySize || bodyAfter > kMaxBodySize) {
    throw EArchiveLimit(FormatText(
        "Adding %s would make the archive larger than the 2 GiB its format allows", name.c_str()));
  }

  std::uint8_t header[kDataHeaderSize] = {};
  StoreI32(header + 1, static_cast<std::int32_t>(storedSize));
  StoreI32(header + 5, uncompressedSize);
  output_.WriteBuffer(header, kDataHeaderSize);
  output_.WriteBuffer(stored);

  std::uint8_t record[kRecordFixedSize];
  // dataSize_ is not yet advanced, so it is the offset of this entry's header: 0 for the first
  // entry, 109 for the one after a first entry of 100 stored bytes.
  StoreI32(record, static_cast<std::int32_t>(dataSize_));
  record[4] = flags;
  StoreI32(record + 5, extraValue);
  StoreU16(record + 9, static_cast<std::uint16_t>(nameLength));
  catalogue_.insert(catalogue_.end(), record, record + kRecordFixedSize);
  catalogue_.insert(catalogue_.end(), name.begin(), name.end());

  dataSize_ += kDataHeaderSize + storedSize;
  ++count_;
}

void TArchiveWriter::Finish() {
  if (finished_) throw Exception("The archive is already finished");
  output_.WriteBuffer(catalogue_.data(), static_cast<std::int64_t>(catalogue_.size()));

  std::uint8_t end[kEndRecordSize] = {};
  for (int i = 0; i < 4; ++i) end[i] = kEndMagic[i];
  StoreU16(end + 4, static_cast<std::uint16_t>(count_));
  // The catalogue starts right behind the last data block, so the data size is its offset; bytes 6
  // to 9 stay zero.
  StoreI32(end + 10, static_cast<std::int32_t>(dataSize_));
  output_.WriteBuffer(end, kEndRecordSize);

  const std::int64_t bodySize =
      dataSize_ + static_cast<std::int64_t>(catalogue_.size()) + kEndRecordSize;
  std::uint8_t trailer[kTrailerSize];
  StoreI32(trailer, static_cast<std::int32_t>(bodySize));
  for (int i = 0; i < 4; ++i) trailer[4 + i] = kTrailerMagic[i];
  output_.WriteBuffer(trailer, kTrailerSize);
  finished_ = true;
}

}  // namespace ssaver
