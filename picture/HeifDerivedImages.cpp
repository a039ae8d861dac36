#include "picture/HeifDerivedImages.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "picture/PictureError.h"

namespace ssaver::picture_detail {
namespace {

constexpr std::uint32_t FourCC(const char (&name)[5]) {
  return std::uint32_t{static_cast<std::uint8_t>(name[0])} << 24 |
         std::uint32_t{static_cast<std::uint8_t>(name[1])} << 16 |
         std::uint32_t{static_cast<std::uint8_t>(name[2])} << 8 |
         std::uint32_t{static_cast<std::uint8_t>(name[3])};
}

// Thrown by TReader past its end: the structure is then left to the decoder.
struct TCutShort {};

// Big-endian fields, one after the other.
class TReader {
 public:
  explicit TReader(std::span<const std::uint8_t> data) : data_(data) {}

  std::uint64_t Read(std::size_t bytes) {
    if (Remaining() < bytes) throw TCutShort{};
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) value = value << 8 | data_[pos_ + i];
    pos_ += bytes;
    return value;
  }
  void Skip(std::size_t bytes) {
    if (Remaining() < bytes) throw TCutShort{};
    pos_ += bytes;
  }
  std::size_t Remaining() const { return data_.size() - pos_; }
  std::size_t Position() const { return pos_; }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

struct TBox {
  std::uint32_t type;
  std::span<const std::uint8_t> payload;
};

// The boxes laid one after the other in data, up to the first that does not
// fit in it.
std::vector<TBox> Boxes(std::span<const std::uint8_t> data) {
  std::vector<TBox> boxes;
  TReader reader(data);
  try {
    while (reader.Remaining() >= 8) {
      const std::size_t start = reader.Position();
      std::uint64_t size = reader.Read(4);
      const auto type = static_cast<std::uint32_t>(reader.Read(4));
      if (size == 1) size = reader.Read(8);
      if (size == 0) size = data.size() - start;
      const std::size_t header = reader.Position() - start;
      if (size < header || size > data.size() - start) break;
      boxes.push_back({type, data.subspan(reader.Position(), size - header)});
      reader.Skip(size - header);
    }
  } catch (const TCutShort&) {
  }
  return boxes;
}

std::optional<std::span<const std::uint8_t>> Find(const std::vector<TBox>& boxes,
                                                  std::uint32_t type) {
  const auto box =
      std::find_if(boxes.begin(), boxes.end(), [type](const TBox& b) { return b.type == type; });
  if (box == boxes.end()) return std::nullopt;
  return box->payload;
}

// The item types from an iinf box: item id and type of each entry that
// tells them (entries of versions 2 and 3).
std::vector<std::pair<std::uint32_t, std::uint32_t>> ItemTypes(std::span<const std::uint8_t> iinf) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> types;
  TReader reader(iinf);
  const auto version = reader.Read(1);
  reader.Skip(3);
  reader.Skip(version == 0 ? 2 : 4);
  for (const TBox& entry : Boxes(iinf.subspan(reader.Position()))) {
    if (entry.type != FourCC("infe")) continue;
    try {
      TReader infe(entry.payload);
      const auto infeVersion = infe.Read(1);
      infe.Skip(3);
      if (infeVersion < 2) continue;
      const auto id = static_cast<std::uint32_t>(infe.Read(infeVersion == 2 ? 2 : 4));
      infe.Skip(2);
      types.emplace_back(id, static_cast<std::uint32_t>(infe.Read(4)));
    } catch (const TCutShort&) {
    }
  }
  return types;
}

// Appends to `bytes` the first `wanted` bytes of an item's data (fewer when
// it has fewer or they lie where this reader does not follow), from its iloc
// entry: extents in the file (construction method 0) or in the idat box
// (method 1).
void ReadItemStart(std::span<const std::uint8_t> file, std::span<const std::uint8_t> iloc,
                   std::span<const std::uint8_t> idat, std::uint32_t item, std::size_t wanted,
                   std::vector<std::uint8_t>& bytes) {
  TReader reader(iloc);
  const auto version = reader.Read(1);
  reader.Skip(3);
  const auto sizes = reader.Read(1);
  const std::size_t offsetSize = sizes >> 4, lengthSize = sizes & 15;
  const auto more = reader.Read(1);
  const std::size_t baseSize = more >> 4, indexSize = version >= 1 ? (more & 15) : 0;
  const auto count = reader.Read(version < 2 ? 2 : 4);
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto id = reader.Read(version < 2 ? 2 : 4);
    const auto method = version >= 1 ? reader.Read(2) & 15 : 0;
    reader.Skip(2);
    const auto base = reader.Read(baseSize);
    const auto extents = reader.Read(2);
    for (std::uint64_t e = 0; e < extents; ++e) {
      reader.Skip(indexSize);
      const auto offset = reader.Read(offsetSize);
      auto length = reader.Read(lengthSize);
      if (id != item || bytes.size() >= wanted) continue;
      const std::span<const std::uint8_t> source = method == 0 ? file : idat;
      if (method > 1 || base > source.size() || offset > source.size() - base) return;
      const std::size_t start = base + offset;
      if (length == 0 && method == 0) length = source.size() - start;
      const std::size_t take =
          std::min<std::uint64_t>({length, source.size() - start, wanted - bytes.size()});
      bytes.insert(bytes.end(), source.begin() + start, source.begin() + start + take);
    }
  }
}

std::vector<std::uint8_t> ItemStart(std::span<const std::uint8_t> file,
                                    std::span<const std::uint8_t> iloc,
                                    std::span<const std::uint8_t> idat, std::uint32_t item,
                                    std::size_t wanted) {
  std::vector<std::uint8_t> bytes;
  try {
    ReadItemStart(file, iloc, idat, item, wanted, bytes);
  } catch (const TCutShort&) {
  }
  return bytes;
}

// The canvas of a grid or overlay item from the start of its data: version,
// flags (bit 0: 32-bit sizes), then the grid's rows and columns or the
// overlay's four 16-bit fill values, then width and height.
std::optional<std::pair<std::int64_t, std::int64_t>> CanvasSize(
    std::uint32_t type, std::span<const std::uint8_t> data) {
  try {
    TReader reader(data);
    reader.Skip(1);
    const std::size_t field = (reader.Read(1) & 1) != 0 ? 4 : 2;
    reader.Skip(type == FourCC("grid") ? 2 : 8);
    const auto width = static_cast<std::int64_t>(reader.Read(field));
    return std::pair{width, static_cast<std::int64_t>(reader.Read(field))};
  } catch (const TCutShort&) {
    return std::nullopt;
  }
}

}  // namespace

void CheckHeifDerivedImages(std::span<const std::uint8_t> data) {
  const std::vector<TBox> top = Boxes(data);
  const auto meta = Find(top, FourCC("meta"));
  if (!meta || meta->size() < 4) return;
  const std::vector<TBox> boxes = Boxes(meta->subspan(4));
  const auto iinf = Find(boxes, FourCC("iinf"));
  const auto iloc = Find(boxes, FourCC("iloc"));
  if (!iinf || !iloc) return;
  const auto idat = Find(boxes, FourCC("idat")).value_or(std::span<const std::uint8_t>{});
  try {
    for (const auto& [id, type] : ItemTypes(*iinf)) {
      if (type != FourCC("grid") && type != FourCC("iovl")) continue;
      const std::vector<std::uint8_t> start = ItemStart(data, *iloc, idat, id, 20);
      if (const auto size = CanvasSize(type, start)) CheckPictureSize(size->first, size->second);
    }
  } catch (const TCutShort&) {
  }
}

}  // namespace ssaver::picture_detail
