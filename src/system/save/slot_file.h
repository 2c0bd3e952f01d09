// The slot file: its 208-byte header, the in-memory save record, the slot
// table entry, and the compressed file that holds a header with the data
// array and the resume block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/files.h"

constexpr uint32_t kSlotHeaderSize = 208;
constexpr uint32_t kSlotFormatVersion = 5;
constexpr uint32_t kSlotMarker = 0xFFFFFFFFu;
constexpr const char* kSlotProductId = "ostrawen_9";
constexpr size_t kSlotRecordCapacity = 2048;

// The header as stored, little-endian; the texts are zero-terminated in
// fields of fixed size.
struct SlotFileHeader {
  uint32_t total_size = kSlotHeaderSize;
  uint32_t version = kSlotFormatVersion;
  uint32_t marker = 0;
  uint32_t product_version = 0;
  std::array<char, 64> product{};
  std::array<char, 64> title{};
  std::array<char, 32> script{};
  std::array<char, 32> label{};

  // Field by field from the first 208 bytes of `bytes` (which must hold them).
  static SlotFileHeader Decode(const uint8_t* bytes);
  void Encode(uint8_t* out) const;
  bool operator==(const SlotFileHeader&) const = default;
};

// Copies text into a fixed field, cut to the field's size less one.
template <size_t N>
void SetField(std::array<char, N>& field, std::string_view text) {
  field.fill(0);
  const size_t n = text.size() < N - 1 ? text.size() : N - 1;
  for (size_t i = 0; i < n; ++i) field[i] = text[i];
}
template <size_t N>
std::string_view FieldText(const std::array<char, N>& field) {
  size_t n = 0;
  while (n < N && field[n]) ++n;
  return {field.data(), n};
}

// One slot table entry: the file's header, its time and whether it is used.
// `damaged`: the scan found a file that holds no readable save (it matters
// only while the slot is not used).
struct SaveSlotHeader {
  SlotFileHeader header;
  FILETIME time{};
  uint8_t used = 0;
  uint8_t damaged = 0;
};
// 208 and 5 in the first two words, zeros elsewhere.
void ResetSlotEntry(SaveSlotHeader& entry);
// All zero (the scan's empty slot).
void ZeroSlotEntry(SaveSlotHeader& entry);

// A save as it is built and written: header, data array (with the offsets
// and lengths of the chunks written into it) and resume block.
struct SaveRecord {
  SaveRecord();
  SlotFileHeader header;
  std::vector<uint8_t> data;
  std::vector<std::pair<uint32_t, uint32_t>> chunks;  // never stored
  std::vector<uint8_t> resume;
};
// The empty record: an empty header (208, 5, no marker) and empty arrays.
void InitSaveRecord(SaveRecord& record);

// The uncompressed contents of a record.
std::vector<uint8_t> AssembleSlotFile(const SaveRecord& record);
// Splits uncompressed contents into a record. False, with the reason in
// `reason` when given, when the header does not fit, its total length is not
// the length of the contents, or the data array or the resume block runs past
// the end (the format has no checksum: these lengths are what shows damage).
// A resume length that is not there at all leaves the resume block empty.
bool ParseSlotFile(std::span<const uint8_t> contents, SaveRecord& record, std::string* reason = nullptr);
// The same over a compressed slot file: it must start with "ZF", hold the
// packed bytes it records, and inflate completely to the unpacked size it
// records.
bool ParseCompressedSlotFile(std::span<const uint8_t> file, SaveRecord& record, std::string* reason = nullptr);

// Compresses the record and writes it safely; false when either fails.
bool WriteSlotFile(const wchar_t* path, const SaveRecord& record, bool flush);
// Reads, decompresses and splits; false when the file is missing or
// `ParseCompressedSlotFile` refuses it.
bool ReadSlotFile(const wchar_t* path, SaveRecord& record, std::string* reason = nullptr);
