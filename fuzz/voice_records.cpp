// Outside "btVoice" table files: whatever the header claims, only whole
// records inside the file are read, each name stays inside its 12 bytes and
// the key's parts are the layout's bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/sound/voice_layout.h"
#include "framework/sound/voice_table.h"
#include "fuzz_fail.h"
#include "plib/fld_table.h"
#include "plib/log.h"

using fuzz_support::fail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogEnabled = 0;
  using plovik::sound::voice_layout;
  using plovik::sound::voice_record_t;
  using plovik::sound::voice_t;
  namespace layout = plovik::layout;
  // A block of its own, exactly the file's size, so a read past it is caught.
  std::vector<uint8_t> file(data, data + size);
  const fld_records_t found =
      pdl_read_fld(file.data(), file.data() + file.size(), "btVoice", voice_layout::size);
  const std::vector<voice_record_t> records = plovik::sound::read_voice_records(found.first, found.count);
  if (records.size() != found.count) fail("a record was lost or invented");
  for (size_t i = 0; i < records.size(); ++i) {
    const voice_record_t& r = records[i];
    for (const char* name : r.names)
      if (strnlen(name, voice_record_t::kNameSize + 1) > voice_record_t::kNameSize)
        fail("a name runs past its field");
    const uint8_t* raw = found.first + i * voice_layout::size;
    const voice_t parts = voice_t::from_key(r.key);
    if (parts.id != layout::read(raw, voice_layout::line) ||
        parts.group != layout::read(raw, voice_layout::group) ||
        parts.situation != layout::read(raw, voice_layout::situation))
      fail("the key's parts are not its bytes");
  }
  return 0;
}
