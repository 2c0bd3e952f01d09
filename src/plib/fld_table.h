// Fixed-record table files: the master-data tables, each a file of records of
// one size, optionally behind an "FLD0" header (magic, total size) or an
// "FLD1" header (magic, total size, record size, record count). The records
// are used in place in the loaded block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/local_heap.h"

// A loaded table: the whole file and its record range (both null when the
// table has no records; the block is kept even then).
struct fld_table_t {
  local_block_t<uint8_t> block;
  const uint8_t* begin = nullptr;
  const uint8_t* end = nullptr;
  size_t size = 0;  // the file's bytes

  bool empty() const { return begin == end; }
  // The bytes from the first record to the end of the file (whole records or not).
  size_t body_size() const { return begin ? size - static_cast<size_t>(begin - block.get()) : 0; }
  size_t count(size_t record_size) const {
    return record_size ? static_cast<size_t>(end - begin) / record_size : 0;
  }
  template <class T>
  const T* records() const {
    return reinterpret_cast<const T*>(begin);
  }
};

struct fld_records_t {
  const uint8_t* first = nullptr;
  size_t count = 0;
};

// Checks a table file's header and counts its records; every fault is logged
// as "plib\pdlFLD(line): error: ..." (or a warning) with the file's name.
fld_records_t pdl_read_fld(const uint8_t* begin, const uint8_t* end, const char* name, uint32_t record_size);

// Loads the table `name` of the data folder ("data\<name>.dat", on disk or in
// an archive). With `header` the file carries an FLD header; without it the
// whole file is records.
fld_table_t LoadFLDTable(const char* name, bool header, uint32_t record_size);
