// The screen's marked units in their saved form: a complete document whose
// root is the array of the marked ids, ascending.
#include "battle/battle_screen.h"
#include "plib/log.h"
#include "plib/pdl.h"

namespace plovik::Interface {

// An equal set returns early and keeps the encoded bytes valid; a real change only clears the
// flag, and marker_bytes encodes again when next asked.
void interface_t::keep_marked(const std::set<unit_id_t>& marked) {
  if (marked == marked_) return;
  marked_ = marked;
  marked_encoded_ = false;
}

void interface_t::add_marked(const std::set<unit_id_t>& ids) {
  // Inserting can only grow the set, so an unchanged size proves that every id was already there.
  const size_t before = marked_.size();
  marked_.insert(ids.begin(), ids.end());
  if (marked_.size() != before) marked_encoded_ = false;
}

std::vector<uint8_t> interface_t::marker_bytes() {
  if (!marked_encoded_) {
    pdlWriter writer(pdlWriter::array_root);
    for (const unit_id_t id : marked_) writer.put_int(static_cast<int32_t>(id));
    marked_bytes_ = writer.finish();
    marked_encoded_ = true;
  }
  return marked_bytes_;
}

std::set<unit_id_t> interface_t::take_marker_bytes(const std::vector<uint8_t>& bytes) {
  std::set<unit_id_t> ids;
  // Clearing comes before the early returns, so empty or unreadable bytes also remove the old
  // marks. The ids read go only to the caller and are not stored in marked_.
  marked_.clear();
  marked_encoded_ = false;
  if (bytes.empty()) return ids;
  pdl_status_t status = pdl_status_t::ok;
  const pdlValue root = pdl_decode_range(std::span<const uint8_t>(bytes), false, &status);
  if (status != pdl_status_t::ok || !root.is_array()) {
    LogPrintf("battle screen: the saved marker set is not an array document (%s); no unit is marked",
              pdl_status_text(status));
    return ids;
  }
  for (const pdlValue& element : root.elements()) {
    const pdl_result_t<int32_t> read = pdl_get_int(element);
    // Elements that are not integers and zeros are skipped, and duplicates merge: 5, 0, 3, 5 gives
    // 3 and 5.
    if (read.ok && read.value != 0) ids.insert(static_cast<unit_id_t>(read.value));
  }
  return ids;
}

}  // namespace plovik::Interface
