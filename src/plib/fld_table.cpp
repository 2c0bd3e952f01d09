/*
 * Loads a file of equal-sized records and finds the record range inside it without copying a
 * record. LoadFLDTable resolves the name, gives the loaded block to the table and, when a header
 * is expected, has pdl_read_fld check it. The begin and end pointers point into that block, so
 * they are valid only while it lives. pdl_read_fld works on plain memory and reports each fault as
 * one line on the shared log stream.
 */
#include "plib/fld_table.h"

#include <cstring>
#include <ostream>

#include "plib/file_load.h"
#include "plib/logstream.h"
#include "plib/resource_path.h"

namespace {

// Builds a little-endian value byte by byte, so p needs no alignment, only four readable bytes: 10
// 01 00 00 (hex) gives 272.
uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// One compiler-like line of this reader. The name follows the text after a
// blank unless the text already ends in one.
class fld_line_t {
 public:
  fld_line_t(int line, bool warning) : out_(plovik::get_logstream()) {
    out_ << "plib\\pdlFLD"
         << "(" << line << (warning ? "): warning: " : "): error: ");
  }
  std::ostream& out() { return out_; }
  void end(const char* name, bool text_ends_in_blank) {
    if (!text_ends_in_blank) out_ << ' ';
    // Streaming a null char pointer is undefined, so a null name becomes empty text. The flush in
    // std::endl is what hands the line to the log.
    out_ << (name ? name : "") << std::endl;
  }

 private:
  std::ostream& out_;
};

constexpr size_t kFld0HeaderSize = 8;
constexpr size_t kFld1HeaderSize = 16;

}  // namespace

fld_records_t pdl_read_fld(const uint8_t* begin, const uint8_t* end, const char* name, uint32_t record_size) {
  // A null or reversed range counts as size 0 and ends in the first error below, before a header
  // byte is read.
  const size_t size = begin && end > begin ? static_cast<size_t>(end - begin) : 0;
  if (size < kFld0HeaderSize) {
    fld_line_t line(79, false);
    line.out() << "unknown file format. ";
    line.end(name, true);
    return {};
  }
  const uint32_t recorded_size = u32(begin + 4);
  if (recorded_size != size) {
    fld_line_t line(84, false);
    line.out() << "file size."
               << " read size:" << size << " wrote size:" << recorded_size;
    line.end(name, false);
    return {};
  }
  // A record size of 0 cannot count records; it only comes from a caller's mistake.
  if (std::memcmp(begin, "FLD0", 4) == 0) {
    if (record_size == 0) return {};
    // The division drops a partial last record: 50 bytes with 20-byte records give (50 - 8) / 20 =
    // 2.
    return {begin + kFld0HeaderSize, (size - kFld0HeaderSize) / record_size};
  }
  if (std::memcmp(begin, "FLD1", 4) != 0) {
    fld_line_t line(125, false);
    line.out() << "unknown file version. ";
    line.end(name, true);
    return {};
  }
  // Must come before the reads at offsets 8 and 12, which a file of 8 to 15 bytes does not have.
  if (size < kFld1HeaderSize) {
    fld_line_t line(104, false);
    line.out() << "header size."
               << " read size:" << size << " header size:" << kFld1HeaderSize;
    line.end(name, false);
    return {};
  }
  if (record_size == 0) return {};
  fld_records_t result{begin + kFld1HeaderSize, (size - kFld1HeaderSize) / record_size};
  const uint32_t recorded_record_size = u32(begin + 8);
  const auto recorded_count = static_cast<int32_t>(u32(begin + 12));
  if (result.count != 0 && recorded_record_size != record_size) {
    fld_line_t line(112, false);
    line.out() << "element size."
               << " request size:" << record_size << " recorded size:" << recorded_record_size;
    line.end(name, false);
    // Only the pointer is cleared; the count stays so that the check below can still warn. Callers
    // must therefore test first, not just count.
    result.first = nullptr;
  }
  // A wrong count is only a warning, and the smaller number wins: with 10 records present, a
  // recorded 7 gives 7 and a recorded 12 gives 10.
  if (recorded_count < 0 || static_cast<size_t>(recorded_count) != result.count) {
    fld_line_t line(117, true);
    line.out() << "element count."
               << " read count:" << result.count << " recorded count:" << recorded_count;
    line.end(name, false);
    // Never more records than the file holds; a negative count holds none.
    if (recorded_count < 0)
      result.count = 0;
    else if (static_cast<size_t>(recorded_count) < result.count)
      result.count = static_cast<size_t>(recorded_count);
  }
  return result;
}

fld_table_t LoadFLDTable(const char* name, bool header, uint32_t record_size) {
  fld_table_t table;
  const char* path = GetResourcePath(RESOURCE_FOLDER::DATA, name);
  if (!path) return table;
  DWORD size = 0;
  table.block.reset(static_cast<uint8_t*>(LoadFile(path, &size, 0)));
  if (!table.block || size == 0) return table;
  table.size = size;
  const uint8_t* data = table.block.get();
  fld_records_t records;
  if (header) {
    records = pdl_read_fld(data, data + size, name, record_size);
  } else if (record_size != 0) {
    records = {data, size / record_size};
  }
  if (records.first && records.count > 0) {
    table.begin = records.first;
    // The end follows from whole records, so leftover bytes of the file lie outside the range.
    table.end = records.first + records.count * record_size;
  }
  return table;
}
