// Fixed-record table header checks: the first byte picks the record size, the
// rest is the table file. Every record the reader reports is touched, so a
// range past the file's end shows up under the sanitizer.
#include "plib/fld_table.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t record_size = data[0];
  // A block of its own, exactly the file's size, as the loader would hold it.
  std::vector<uint8_t> file(data + 1, data + size);
  const uint8_t* begin = file.data();
  const uint8_t* end = begin + file.size();
  fld_records_t records = pdl_read_fld(begin, end, "fuzz", record_size);
  if (records.first && records.count > 0) {
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < records.count * record_size; ++i) sum = sum + records.first[i];
    (void)sum;
  }
  return 0;
}
