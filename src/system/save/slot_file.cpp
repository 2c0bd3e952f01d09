/*
 * Turns a save record into a compressed slot file and back. Writing assembles header, data array
 * and resume block, packs them and hands the result to the safe file writer. Reading runs the
 * other way through ReadSlotFile, ParseCompressedSlotFile and ParseSlotFile, each of which empties
 * the record before its checks, so a refused file leaves an empty record and not the previous
 * save. The lengths in the file are compared with the bytes present before they are used to copy.
 */
#include "system/save/slot_file.h"

#include <cstring>
#include <string>
#include <utility>

#include "platform/base/local_heap.h"
#include "plib/compress.h"
#include "plib/file_load.h"
#include "plib/safe_save.h"
#include "system/save/slot_layout.h"

namespace {

namespace L = plovik::layout;

// A save is written inside a frame: zlib's fastest level packs a slot a few
// per cent larger than its default one in an eighth of the time, and every
// level inflates alike.
constexpr int kSlotFileLevel = Z_BEST_SPEED;

// Copies the smaller of array and field size and adds no terminator: a field filled to its last
// byte stays unterminated, which is why readers go through FieldText.
template <size_t N>
void read_text(const uint8_t* bytes, const L::text_field_t& field, std::array<char, N>& out) {
  static_assert(N > 0);
  out.fill(0);
  std::memcpy(out.data(), bytes + field.offset, N < field.width ? N : field.width);
}

// Bytes of the field beyond the array are not touched; Encode has zeroed them beforehand.
template <size_t N>
void write_text(uint8_t* bytes, const L::text_field_t& field, const std::array<char, N>& text) {
  std::memcpy(bytes + field.offset, text.data(), N < field.width ? N : field.width);
}

// Only the data pointer is passed on, so the span's size is not consulted: callers must first make
// sure that offset + 4 lies within it.
uint32_t u32_at(std::span<const uint8_t> bytes, uint64_t offset) {
  return L::read(bytes.data(), L::field_t<uint32_t>{"", static_cast<size_t>(offset)});
}

// Lowest byte first, whatever the machine's byte order: 208 is stored as D0 00 00 00.
void put_u32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The constant false lets a check report its reason and leave in a single return statement.
bool refuse(std::string* reason, std::string why) {
  if (reason) *reason = std::move(why);
  return false;
}

std::string count(uint64_t n) { return std::to_string(n); }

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
  // Clears the whole header first so that no stale bytes of the caller's buffer reach the file.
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
  // A default header carries 208 and 5, so these two words must be cleared by hand to get an
  // all-zero entry.
  entry.header.total_size = 0;
  entry.header.version = 0;
}

SaveRecord::SaveRecord() { InitSaveRecord(*this); }

void InitSaveRecord(SaveRecord& record) {
  record.header = SlotFileHeader{};
  // clear() keeps the vector's storage, so a record used again does not have to allocate anew.
  record.data.clear();
  record.data.reserve(kSlotRecordCapacity);
  record.chunks.clear();
  record.resume.clear();
}

// Layout: header, data length, data, resume length, resume. With 100 data bytes and 20 resume
// bytes that is 208 + 4 + 100 + 4 + 20 = 336 bytes.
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
  // The total is known only now, so it overwrites what Encode stored from the record. The record's
  // own total_size is left unchanged.
  L::write(out.data(), slot_layout::kTotalSize, static_cast<uint32_t>(out.size()));
  return out;
}

// For the 336-byte example, the data length 100 at offset 208 ends the array at 312; the resume
// length 20 at 312 ends the block at 336, which just fits. A bare 208-byte header is accepted too,
// with both arrays empty.
bool ParseSlotFile(std::span<const uint8_t> contents, SaveRecord& record, std::string* reason) {
  InitSaveRecord(record);
  if (contents.size() < kSlotHeaderSize)
    return refuse(reason, "unpacks to " + count(contents.size()) + " bytes, less than a header");
  const SlotFileHeader header = SlotFileHeader::Decode(contents.data());
  // Every length is checked against the bytes held in 64-bit arithmetic.
  const uint64_t size = contents.size();
  if (header.total_size != size)
    return refuse(reason, "its header gives a length of " + count(header.total_size) + " bytes, " +
                              count(size) + " unpacked");
  uint64_t data_taken = 0;
  if (size >= kSlotHeaderSize + 4) {
    const uint64_t d = u32_at(contents, kSlotHeaderSize);
    if (kSlotHeaderSize + 4 + d > size)
      return refuse(reason, "data array of " + count(d) + " bytes past the end (" +
                                count(size - kSlotHeaderSize - 4) + " there)");
    data_taken = d;
  }
  uint64_t resume_taken = 0;
  const uint64_t r_at = kSlotHeaderSize + 4 + data_taken;
  // Files of version 1 or lower are read without a resume block. When even the data length is
  // absent, r_at is 212 and this test fails as well, so nothing is read past the end.
  if (header.version > 1 && r_at + 4 <= size) {
    const uint64_t r = u32_at(contents, r_at);
    if (r_at + 4 + r > size)
      return refuse(reason,
                    "resume block of " + count(r) + " bytes past the end (" + count(size - r_at - 4) + " there)");
    resume_taken = r;
  }
  // The record is filled only after the last check, so a refusal cannot leave it half loaded.
  record.header = header;
  const auto at = [&contents](uint64_t offset) { return contents.begin() + static_cast<ptrdiff_t>(offset); };
  if (data_taken) record.data.assign(at(kSlotHeaderSize + 4), at(kSlotHeaderSize + 4 + data_taken));
  if (resume_taken) record.resume.assign(at(r_at + 4), at(r_at + 4 + resume_taken));
  return true;
}

bool ParseCompressedSlotFile(std::span<const uint8_t> file, SaveRecord& record, std::string* reason) {
  InitSaveRecord(record);
  if (file.size() < kZfHeaderSize)
    return refuse(reason, "only " + count(file.size()) + " bytes, shorter than the compressed header");
  const uint8_t* bytes = file.data();
  if (bytes[0] != 'Z' || bytes[1] != 'F') return refuse(reason, "not a compressed save (no \"ZF\" at its start)");
  const uint32_t unpacked = u32_at(file, 4);
  const uint32_t packed = u32_at(file, 8);
  // Widened to 64 bits because a damaged packed size near the 32-bit limit would wrap in the
  // addition and pass. Bytes beyond the packed size are tolerated by this check.
  if (uint64_t{packed} + kZfHeaderSize > file.size())
    return refuse(reason, "cut short: " + count(file.size() - kZfHeaderSize) + " of " + count(packed) +
                              " compressed bytes");
  // Tested before inflating, so a file that cannot hold a header costs no decompression.
  if (unpacked < kSlotHeaderSize)
    return refuse(reason, "unpacks to " + count(unpacked) + " bytes, less than a header");
  uint32_t produced = 0;
  local_block_t<uint8_t> contents(static_cast<uint8_t*>(DecompressBuffer(bytes, file.size(), &produced)));
  if (!contents)
    return refuse(reason, "compressed data damaged: it does not inflate completely into " + count(unpacked) +
                              " bytes");
  if (produced != unpacked)
    return refuse(reason, "unpacks to " + count(produced) + " bytes, " + count(unpacked) + " recorded");
  // ParseSlotFile copies what it needs into the record's vectors, so nothing refers to the
  // inflated block once it is released on return.
  return ParseSlotFile({contents.get(), produced}, record, reason);
}

bool WriteSlotFile(const wchar_t* path, const SaveRecord& record, bool flush) {
  if (!path) return false;
  const std::vector<uint8_t> contents = AssembleSlotFile(record);
  uint32_t packed_size = 0;
  local_block_t<uint8_t> packed(static_cast<uint8_t*>(
      CompressBuffer(kSlotFileLevel, contents.data(), static_cast<uint32_t>(contents.size()), &packed_size)));
  if (!packed) return false;
  // Success is reported only if the file writer succeeds too; a failed compression returns
  // earlier, before the path is touched.
  return SaveFileSafely(path, packed.get(), packed_size, flush);
}

bool ReadSlotFile(const wchar_t* path, SaveRecord& record, std::string* reason) {
  InitSaveRecord(record);
  if (!path) return refuse(reason, "has no path");
  loaded_file_t file = LoadFileOwned(path);
  if (!file) return refuse(reason, "cannot be read");
  return ParseCompressedSlotFile({file.data(), file.size()}, record, reason);
}
