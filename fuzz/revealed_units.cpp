// The battle save's "marker" block from outside bytes: the revealed units an
// array document names. Every id read is non-zero, no element counts twice,
// and the ids written back as the save writes them read back the same.
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <vector>

#include "battle/interface/markers/revealed_ids.h"
#include "fuzz_fail.h"
#include "plib/log.h"
#include "plib/pdl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogEnabled = 0;
  using plovik::Interface::saved_revealed_ids;
  using plovik::Interface::unit_id_t;
  const pdlValue root = pdl_decode_range(data, data + size, false);
  size_t skipped = 0;
  const std::set<unit_id_t> ids = saved_revealed_ids(root.elements(), skipped);
  if (ids.contains(0)) fuzz_support::fail("unit 0 read as revealed");
  if (ids.size() + skipped > root.elements().size()) fuzz_support::fail("more ids than elements");

  pdlWriter writer(pdlWriter::array_root);
  for (const unit_id_t id : ids) writer.put_int(static_cast<int32_t>(id));
  const std::vector<uint8_t> saved = writer.finish();
  const pdlValue again = pdl_decode_range(std::span<const uint8_t>(saved), false, nullptr);
  size_t skipped_again = 0;
  if (saved_revealed_ids(again.elements(), skipped_again) != ids || skipped_again != 0)
    fuzz_support::fail("the written ids read back differently");
  return 0;
}
