// Builds ".pak" archives for tests: files at backslash paths (folders are made
// from the paths), each with its own last-write time, and the pieces of the
// layout exposed so that a test can damage any field before assembling.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// A FILETIME value: 100 ns ticks since 1601 (2020-01-01 by default).
constexpr uint64_t kDefaultWriteTime = 132223104000000000ull;

class pak_writer_t {
 public:
  // `path` is code page 932 with backslashes ("data\\btFloor.dat").
  pak_writer_t& add_file(std::string_view path, std::string_view data,
                         uint64_t last_write = kDefaultWriteTime);
  // A folder with no files of its own (folders of files are made anyway).
  pak_writer_t& add_folder(std::string_view path, uint64_t last_write = kDefaultWriteTime);

  // The archive's parts before assembly; tests change fields here.
  struct layout_t {
    std::vector<uint8_t> index;             // the unpacked index
    std::vector<size_t> record_offsets;     // of each record in `index`, depth-first
    std::vector<std::string> record_paths;  // the path of each record
    uint32_t top_count = 0;
    std::vector<uint8_t> data;  // packed entry data, placed at the data base

    // The offset of the record of a path (asserts when missing).
    size_t record(std::string_view path) const;
    void set_u32(size_t offset, uint32_t value);
    void set_u64(size_t offset, uint64_t value);
  };
  layout_t layout() const;

  // The header fields; the defaults make a sound archive.
  struct header_t {
    char magic[4] = {'P', 'A', 'K', '\0'};
    uint16_t index_offset = 16;
    uint16_t must_be_zero = 0;
    uint32_t index_header_size = 24;
    int64_t top_count = -1;      // -1: the layout's
    int64_t unpacked_size = -1;  // -1: the index's size
    int64_t packed_size = -1;    // -1: the packed index's size
  };
  static std::vector<uint8_t> assemble(const layout_t& layout, const header_t& header);
  std::vector<uint8_t> build() const { return assemble(layout(), header_t{}); }

  // Raw deflate of bytes (the form of the index and of every entry).
  static std::vector<uint8_t> deflate_raw(std::string_view data);

 private:
  struct item_t {
    std::string path;
    std::string data;
    uint64_t last_write;
    bool folder;
  };
  std::vector<item_t> items_;
};

// Writes bytes to a file (OS path); false on failure.
bool write_bytes(const std::string& os_path, const std::vector<uint8_t>& bytes);

}  // namespace test_support
