// A saved unit's "pc" and "ai" decision logs read from any document: wrong
// kinds, missing elements, other versions and long lists must restore
// without crashing, with bounded lists and the tension in its range. What
// was restored, saved and restored again (at a clock that advances nothing)
// must save to the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/logic/ai/decision_log_save.h"
#include "fuzz_fail.h"
#include "plib/pdl.h"

namespace {

namespace logic = plovik::battle::logic;

double clock_at_zero() { return 0.0; }

void check_bounds(const logic::decision_logs_t& logs) {
  if (logs.plain) fuzz_support::fail("a plain log was restored");
  if (logs.pc &&
      (logs.pc->trail.size() > logic::kTrailLimit || logs.pc->tension < -2 || logs.pc->tension > 2))
    fuzz_support::fail("pc log out of bounds");
  if (logs.ai && (logs.ai->trail.size() > logic::kTrailLimit || logs.ai->exits.size() > logic::kExitLimit ||
                  logs.ai->tension < -2 || logs.ai->tension > 2))
    fuzz_support::fail("ai log out of bounds");
}

std::vector<uint8_t> save(const logic::decision_logs_t& logs) {
  pdlWriter out(pdlWriter::object_root);
  logic::save_decision_logs(out, logs.pc.get(), logs.ai.get());
  return out.finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const pdlValue saved = pdl_decode_range(data, data + size, false);
  const logic::decision_logs_t first = logic::load_decision_logs(saved, &clock_at_zero);
  check_bounds(first);
  const std::vector<uint8_t> bytes = save(first);
  const pdlValue again = pdl_decode_range(bytes.data(), bytes.data() + bytes.size(), false);
  const logic::decision_logs_t second = logic::load_decision_logs(again, &clock_at_zero);
  if (save(second) != bytes) fuzz_support::fail("a restored log does not save to the same bytes");
  return 0;
}
