#include "system/save/slot_file.h"

#include <cstring>

#include "platform/base/local_heap.h"
#include "plib/compress.h"
#include "plib/file_load.h"
#include "plib/safe_save.h"
#include "system/save/slot_layout.h"

namespace {

namespace L = plovik::layout;

template <size_t N>
void read_text(const uint8_t* bytes, const L::text_field_t& field, std::array<char, N>& out) {
  static_assert(N > 0);
  out.fill(0);
  std::memcpy(out.data(), bytes + field.offset, N < field.width ? N : field.width);
}

template <size_t N>
void write_text(uint8_t* bytes, const L::text_field_t& field, const std::array<char, N>& text) {
  std::memcpy(bytes + field.offset, text.data(), N < field.width ? N : field.width);
}

uint32_t u32_at(std::span<const uint8_t> bytes, uint64_t offset) {
  return L::read(bytes.data(), L::field_t<uint32_t>{"", static_cast<size_t>(offset)});
}

void put_u32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

SlotFileHeader SlotFileHeader::Decode(const uint8_t* bytes) {
  using namespace slot_layout;
  SlotFileHeader header;
  header.total_size = L::read(bytes, kTotalSize);
  header.version = L::read(bytes, kVersion);
  header.marker = L::read(bytes, kMarker);
  header.product_version = L::read(bytes, kProductVersion);
  read_text(bytes, kProduct, header.product);
  read_text(bytes, kTitle, header.title);
  read_text(bytes, kScript, header.script);
  read_text(bytes, kLabel, header.label);
  return header;
}

void SlotFileHeader::Encode(uint8_t* out) const {
  using namespace slot_layout;
  std::memset(out, 0, kSlotHeaderSize);
  L::write(out, kTotalSize, total_size);
  L::write(out, kVersion, version);
  L::write(out, kMarker, marker);
  L::write(out, kProductVersion, product_version);
  write_text(out, kProduct, product);
  write_text(out, kTitle, title);
  write_text(out, kScript, script);
  write_text(out, kLabel, label);
}

void ResetSlotEntry(SaveSlotHeader& entry) {
  entry = SaveSlotHeader{};
  entry.header = SlotFileHeader{};
}

void ZeroSlotEntry(SaveSlotHeader& entry) {
  entry = SaveSlotHeader{};
  entry.header.total_size = 0;
  entry.header.version = 0;
}

SaveRecord::SaveRecord() { InitSaveRecord(*this); }

void InitSaveRecord(SaveRecord& record) {
  record.header = SlotFileHeader{};
  record.data.clear();
  record.data.reserve(kSlotRecordCapacity);
  record.chunks.clear();
  record.resume.clear();
}

std::vector<uint8_t> AssembleSlotFile(const SaveRecord& record) {
  std::vector<uint8_t> out;
  out.reserve(
      std::max<size_t>(kSlotRecordCapacity, kSlotHeaderSize + 8 + record.data.size() + record.resume.size()));
  out.resize(kSlotHeaderSize);
  record.header.Encode(out.data());
  put_u32(out, static_cast<uint32_t>(record.data.size()));
  out.insert(out.end(), record.data.begin(), record.data.end());
  put_u32(out, static_cast<uint32_t>(record.resume.size()));
  out.insert(out.end(), record.resume.begin(), record.resume.end());
  L::write(out.data(), slot_layout::kTotalSize, static_cast<uint32_t>(out.size()));
  return out;
}

bool ParseSlotFile(std::span<const uint8_t> contents, SaveRecord& record) {
  InitSaveRecord(record);
  if (contents.size() < kSlotHeaderSize) return false;
  record.header = SlotFileHeader::Decode(contents.data());
  // Every length is checked against the bytes held in 64-bit arithmetic.
  const uint64_t size = contents.size();
  uint64_t data_taken = 0;
  if (size >= kSlotHeaderSize + 4) {
    const uint64_t d = u32_at(contents, kSlotHeaderSize);
    if (d != 0 && kSlotHeaderSize + 4 + d <= size) {
      record.data.assign(contents.begin() + kSlotHeaderSize + 4, contents.begin() + kSlotHeaderSize + 4 + d);
      data_taken = d;
    }
  }
  if (record.header.version > 1) {
    const uint64_t r_at = kSlotHeaderSize + 4 + data_taken;
    if (r_at + 4 <= size) {
      const uint64_t r = u32_at(contents, r_at);
      if (r != 0 && r_at + 4 + r <= size)
        record.resume.assign(contents.begin() + static_cast<ptrdiff_t>(r_at + 4),
                             contents.begin() + static_cast<ptrdiff_t>(r_at + 4 + r));
    }
  }
  return true;
}

bool WriteSlotFile(const wchar_t* path, const SaveRecord& record, bool flush) {
  if (!path) return false;
  const std::vector<uint8_t> contents = AssembleSlotFile(record);
  uint32_t packed_size = 0;
  local_block_t<uint8_t> packed(static_cast<uint8_t*>(
      CompressBuffer(-1, contents.data(), static_cast<uint32_t>(contents.size()), &packed_size)));
  if (!packed) return false;
  return SaveFileSafely(path, packed.get(), packed_size, flush);
}

bool ReadSlotFile(const wchar_t* path, SaveRecord& record) {
  InitSaveRecord(record);
  if (!path) return false;
  loaded_file_t file = LoadFileOwned(path);
  if (!file || file.size() < kZfHeaderSize) return false;
  uint32_t size = 0;
  local_block_t<uint8_t> contents(static_cast<uint8_t*>(DecompressBuffer(file.data(), file.size(), &size)));
  if (!contents || size < 8) return false;
  return ParseSlotFile({contents.get(), size}, record);
}
