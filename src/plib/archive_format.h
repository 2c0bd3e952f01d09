// The ".pak" archive layout and its reader, independent of where the bytes
// come from: the archive service reads files through it, the fuzzer memory.
//
// File header (16 bytes): "PAK\0", u16 index header offset H, two unread u16,
// u16 that must be 0, an unread u32. Index header (24 bytes at H): u32 its
// size I, unread u32, u32 top-level entry count, u32 unpacked index size, u32
// packed index size P, unread u32. The packed index (raw deflate) follows at
// H + I; entry data starts at D = H + I + P. The unpacked index holds 52-byte
// records, each followed by its zero-terminated name; a folder's children
// follow it directly. All integers little-endian.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plovik::pak {

constexpr size_t kFileHeaderSize = 16;
constexpr size_t kIndexHeaderSize = 24;
constexpr size_t kRecordSize = 52;
constexpr size_t kReadPieceSize = 65536;
constexpr uint32_t kFolderAttribute = 0x10;
// Folders nested deeper than a path of the system's length can hold are damage.
constexpr size_t kMaxFolderDepth = 128;

struct file_header_t {
  uint8_t magic[4];
  uint16_t index_offset;  // H
  uint16_t must_be_zero;  // the u16 at offset 10
};

struct index_header_t {
  uint32_t header_size;  // I
  uint32_t top_count;
  uint32_t unpacked_size;
  uint32_t packed_size;  // P
};

// One index record (the system's file-find layout).
struct record_t {
  uint64_t offset = 0;       // of the data, from D
  uint64_t size = 0;         // file bytes; a folder's child count in the low 32 bits
  uint64_t packed_size = 0;  // only the low 32 bits count
  uint32_t attributes = 0;
  uint64_t creation = 0;  // FILETIME values
  uint64_t last_access = 0;
  uint64_t last_write = 0;

  bool is_folder() const { return (attributes & kFolderAttribute) != 0; }
  uint32_t child_count() const { return static_cast<uint32_t>(size); }
  uint32_t packed() const { return static_cast<uint32_t>(packed_size); }
};

file_header_t read_file_header(const uint8_t* bytes);
index_header_t read_index_header(const uint8_t* bytes);
record_t read_record(const uint8_t* bytes);

// Random-access bytes of an archive.
class source_t {
 public:
  virtual ~source_t() = default;
  virtual uint64_t size() const = 0;
  // Exactly `count` bytes at `offset`, or false.
  virtual bool read_at(uint64_t offset, void* out, size_t count) = 0;
};

class memory_source_t : public source_t {
 public:
  memory_source_t(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint64_t size() const override { return size_; }
  bool read_at(uint64_t offset, void* out, size_t count) override;

 private:
  const uint8_t* data_;
  size_t size_;
};

// An archive's headers and its unpacked, checked index.
struct index_t {
  file_header_t file_header{};
  index_header_t index_header{};
  uint64_t data_base = 0;  // D
  std::vector<uint8_t> unpacked;
};

// Reads the headers and the index, inflates it and checks it. On failure
// `error` names the fault (a static text for the log).
bool read_index(source_t& source, index_t* index, const char** error);

// Checks an unpacked index: every record and name inside the index, child
// counts that the remaining bytes can hold, folders at most kMaxFolderDepth
// deep, file data inside the `data_size` bytes from D and sizes that deflate
// can produce from their packed sizes.
bool check_index(const uint8_t* index, size_t size, uint32_t top_count, uint64_t data_size,
                 const char** error);

// A record with its name key, in the index's depth-first order.
struct entry_t {
  record_t record;
  std::wstring key;
};
// The entries of a checked index.
std::vector<entry_t> parse_index(const uint8_t* index, size_t size, uint32_t top_count);

// A name as a directory key: code page 932 to wide, then upper case.
std::wstring make_key(std::string_view name);

// A raw inflater kept between reads (its reset costs no allocation).
class inflater_t {
 public:
  inflater_t();
  ~inflater_t();
  inflater_t(const inflater_t&) = delete;
  inflater_t& operator=(const inflater_t&) = delete;
  z_stream* get() { return ready_ ? &stream_ : nullptr; }

 private:
  z_stream stream_{};
  bool ready_ = false;
};

enum class read_result_t { ok, read_failed, damaged };

// Inflates the first `count` bytes of a file entry into `out`, reading its
// packed data in pieces through `piece` (kReadPieceSize bytes).
read_result_t inflate_entry(source_t& source, uint64_t data_base, const record_t& record, void* out,
                            uint32_t count, uint8_t* piece, inflater_t& inflater);

}  // namespace plovik::pak
