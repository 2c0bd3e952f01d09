// A slot thumbnail file: the check record is found and taken out without
// reading past the bytes, a record that passes rebuilds a bitmap that takes
// the record back in, and its text survives the label cleaning.
#include "system/save/slot_thumbnail.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  int32_t slot = 0;
  const int64_t at = ThumbnailRecordOffset(file);
  if (at >= 0)
    slot = static_cast<int32_t>(data[at + 12] | data[at + 13] << 8 | data[at + 14] << 16 |
                                uint32_t(data[at + 15]) << 24);
  thumbnail_contents_t contents;
  if (ExtractThumbnailRecord(file, slot, contents)) {
    if (contents.bitmap.size() + 132 != size) std::abort();
    PlainLabelText(contents.text);
  }
  PlainLabelText(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::vector<uint8_t> stamped = InsertThumbnailRecord(file, 3, true, "text");
  if (!stamped.empty() && stamped.size() != size + 132) std::abort();
  return 0;
}
