// The archive reader: finds the archive bound to the end of a byte source
// (the executable), loads its catalogue and reads entries as bytes (the
// stored bytes, decrypted when the entry is encrypted, then inflated when
// compressed). TArchiveBody is the reader over any TByteSource;
// TExtractFromEXE is it over the file the show runs from.
//
// The archive's bytes are untrusted. Beyond the fixed checks (no trailer
// magic: EPLInvalidEXESignature; no end magic: EPLInvalidCentralInfo) these
// rules hold, so that no byte that was not read is ever used and no size
// field makes us allocate more than the file holds:
//  - a trailer L that is negative or larger than the file less 8 bytes is a
//    read past the file: "Stream read error";
//  - the catalogue must lie in front of the end record: a catalogue offset
//    that is negative or beyond the end record's start, or records (with
//    their names) that would run past it, make ReadCatalogue fail with
//    EPLInvalidCentralInfo, also when the count is 0;
//  - an entry's data block is checked when that entry is read: a data
//    offset that is negative, a header that runs past the body, a negative
//    stored size or stored bytes that run past the body are a read past the
//    body: "Stream read error". Other entries stay extractable;
//  - u matters only to compressed entries (see InflateEntry: u <= 0 gives an
//    empty entry, u above its cap is refused with "error").
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/ByteSource.h"
#include "archive/PLExcept.h"
#include "archive/ShowSettings.h"
#include "platform/Streams.h"

namespace ssaver {

// Asked for the password only when an entry is encrypted, so that a
// password setting that fails stops no plain entry.
using TPasswordSource = std::function<const std::string&()>;

// The 9-byte header in front of an entry's stored bytes.
struct TDataBlockHeader {
  std::uint8_t Reserved = 0;
  std::int32_t StoredSize = 0;        // s
  std::int32_t UncompressedSize = 0;  // u
};

// One catalogue record.
class TFileEntry {
 public:
  std::uint8_t Flags = 0;
  std::int32_t DataOffset = 0;
  std::string SpareText;  // carried, never set or read
  std::string Name;       // the record's name bytes, unconverted
  std::int32_t ExtraValue = -1;
  std::uint8_t Compression = 0;  // Flags without bit 7; not 0 means zlib
  std::string EncryptionMark;    // "ENTRYPTED" when bit 7 of Flags is set

  bool IsEncrypted() const noexcept { return !EncryptionMark.empty(); }

  // The bytes reading this entry gives, as its data block's header records
  // them: a compressed entry's uncompressed size (nothing for a size of 0 or
  // less), else the stored bytes less an encrypted entry's password marker.
  // None when reading refuses the sizes: past the inflation limit, or an
  // encrypted entry too short for its marker.
  std::optional<std::int64_t> ExtractedSize(const TDataBlockHeader& header) const;

  // The entry's bytes from its stored bytes: decrypted (DecryptEntry), then
  // inflated (InflateEntry), as the entry is marked; password is asked only
  // for an encrypted entry.
  std::vector<std::byte> DecodeStoredBytes(const TDataBlockHeader& header,
                                           std::vector<std::byte> stored,
                                           const TPasswordSource& password) const;
};

// The catalogue: entries in catalogue order, indexed from 0, owned.
class TFileList {
 public:
  std::int32_t Count() const noexcept { return static_cast<std::int32_t>(entries_.size()); }
  // Raises "List index out of bounds (%d)" for an index outside the list.
  const TFileEntry& operator[](std::int32_t index) const;
  void Add(std::unique_ptr<TFileEntry> entry);
  void Clear() noexcept { entries_.clear(); }

  // Rebuilds the list from archive, which holds exactly an archive body. The
  // new list is built aside: on any failure this list stays as it was.
  void ReadCatalogue(TStream& archive);

  // The first entry, in catalogue order, whose name equals name (byte-equal,
  // or equal under the user's locale; letter case always matters). Leaves
  // index untouched when there is none.
  bool FindEntry(const std::string& name, std::int32_t& index) const;

  // For each entry, the entry FindEntry answers for its name: itself, or an
  // earlier one whose name equals its name. One pass over the names, so a
  // show resolves its entries once instead of searching on every picture.
  std::vector<std::int32_t> FirstEntriesByName() const;

 private:
  std::vector<std::unique_ptr<TFileEntry>> entries_;
};

// An archive body where it lies in a byte source: offsets count from its
// first byte, and nothing but what is asked for is read. Holds the source
// by reference; many bodies may share one source.
class TArchiveBody {
 public:
  // The Length bytes of source from Start on.
  TArchiveBody(TByteSource& source, std::int64_t start, std::int64_t length)
      : source_(source), start_(start), length_(length) {}

  // The body bound to the end of source (image | body | trailer): no trailer
  // magic (or a source of at most 8 bytes) raises EPLInvalidEXESignature, a
  // trailer whose L does not fit the source "Stream read error".
  static TArchiveBody Bound(TByteSource& source);

  std::int64_t Start() const noexcept { return start_; }
  std::int64_t Size() const noexcept { return length_; }

  // list.ReadCatalogue over this body.
  void ReadCatalogue(TFileList& list);
  // The data block header of entry; EReadError when the block is not inside
  // the body.
  TDataBlockHeader ReadDataBlockHeader(const TFileEntry& entry);
  // The stored bytes of entry, with the checks of ReadDataBlockHeader; the
  // header goes to header.
  std::vector<std::byte> ReadStoredBytes(const TFileEntry& entry, TDataBlockHeader& header);
  // The entry's bytes: its stored bytes, decoded as it is marked.
  std::vector<std::byte> ReadEntry(const TFileEntry& entry, const TPasswordSource& password);

 private:
  TByteSource& source_;
  std::int64_t start_;
  std::int64_t length_;
};

// The one reader of bound archives, for the screen saver and the tools
// alike. The file is opened by the first read (read-only, other readers
// allowed, writers denied) and held until the reader is freed, so every
// later read sees the image that was opened, even when the path has since
// been renamed over, rebound or removed. Setting ExeFileName to another path
// opens that one on the next read.
class TExtractFromEXE {
 public:
  TExtractFromEXE();
  ~TExtractFromEXE();

  // The file that carries the archive. Empty until the first read of the
  // archive sets it to the running executable, which is then opened as the
  // image that was started; tools and tests may set it first.
  std::string ExeFileName;

  TFileList& FileList() noexcept { return fileList_; }
  const TFileList& FileList() const noexcept { return fileList_; }

  // Copies the archive body into target (emptied first), which is then at
  // its end.
  void ReadArchive(TMemoryStream& target);

  // Fills FileList from the file's archive; on failure FileList is unchanged.
  // Like ExtractFile, it fails as a whole copy of the body would, but reads
  // only the trailer, the end record and the catalogue.
  void LoadCatalogue();

  // The bytes of entry (of FileList), read where its data block lies in the
  // body of the file as it is held now: the trailer and the data block are
  // read, nothing else. Fails as ExtractFile does for that entry.
  std::vector<std::byte> ReadEntry(const TFileEntry& entry, const TPasswordSource& password);

  // Reads the catalogue afresh, looks name up in it and extracts that entry
  // into output, positioned at 0. Of the body only the end record, the
  // catalogue and the entry's data block are read.
  void ExtractFile(const std::string& name, TMemoryStream& output, const std::string& password);
  // The same, asking password only when the entry is encrypted.
  void ExtractFile(const std::string& name, TMemoryStream& output, const TPasswordSource& password);

  // The data block header of entry (of FileList) where it lies, with the
  // checks of extraction: EReadError when the block is not inside the body.
  TDataBlockHeader ReadDataBlockHeader(const TFileEntry& entry);
  // The stored bytes of entry (of FileList) alone into output (emptied
  // first, left at its end), read where they lie with the same checks;
  // answers the header.
  TDataBlockHeader CopyStoredBytes(const TFileEntry& entry, TMemoryStream& output);

  // How many bytes of the file come before its archive body: all of them
  // when it carries no archive (no trailer magic). A trailer whose L does
  // not fit the file raises "Stream read error".
  std::int64_t ExecutableSize();

  // The settings the show carries at the end of its executable image (see
  // archive/ShowSettingsRecord.h); none set when it carries none. Raises as
  // ExecutableSize does, and ESettingsError for a damaged record.
  TShowSettings ReadSettings();
  // The executable image without the settings record, if it ends with one.
  std::int64_t ExecutableSizeWithoutSettings();

 private:
  // The held file as a byte source, opened first when there is none or
  // ExeFileName changed.
  TByteSource& ArchiveFile();
  // The body bound to the held file.
  TArchiveBody Body() { return TArchiveBody::Bound(ArchiveFile()); }

  TFileList fileList_;
  std::unique_ptr<TFileStream> file_;
  std::unique_ptr<TStreamByteSource> source_;
  std::string openedPath_;
};

// Lookup and extraction on an archive body already in memory (the whole of
// archive, at any position); raises EPLFileEntryNotFound when no entry has
// the name.
void ExtractByName(const std::string& name, TStream& archive, TMemoryStream& output,
                   const std::string& password);

}  // namespace ssaver
