// The facade's marker operations on the battle screen: marking, resetting
// and refreshing the figures' markers, the marker mask and its field-marker
// switch, the freeze, and the revealed units as the battle save keeps them.
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "battle/interface/actor/marker.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "plib/log.h"
#include "plib/pdl.h"

namespace plovik::Interface {

void screen_t::set_marked(const std::set<unit_id_t>& marked) { body_ptr_->refresh_markers(marked); }

auto screen_t::marker(const std::set<unit_id_t>& ids) -> command_t {
  implement_t* body = body_ptr_;
  return make_command<callback_t>(
      body, [body, units = std::make_shared<const std::set<unit_id_t>>(ids)] { body->mark_units(*units); });
}

auto screen_t::set_marker_visible(uint32_t reveal) -> command_t {
  implement_t* body = body_ptr_;
  return make_command<callback_t>(body, [body, reveal] { body->marker_mask = reveal; });
}

auto screen_t::update_marker() -> command_t {
  implement_t* body = body_ptr_;
  return make_command<callback_t>(body, [body] { body->apply_field_markers(); });
}

void screen_t::update_marker_now() { body_ptr_->apply_field_markers(); }

auto screen_t::reset_markers(const std::set<unit_id_t>& ids) -> command_t {
  implement_t* body = body_ptr_;
  return make_command<callback_t>(body, [body, units = std::make_shared<const std::set<unit_id_t>>(ids)] {
    body->reset_markers(*units);
  });
}

auto screen_t::marker_blind(bool on) -> command_t {
  // Only the flag changes: the markers read it at their next update.
  return make_command<callback_t>(body_ptr_, [on] { marker_freeze = on ? 1 : 0; });
}

std::vector<uint8_t> screen_t::marker_bytes() {
  body_ptr_->revealed_array();
  return body_ptr_->revealed_bytes;
}

std::set<unit_id_t> screen_t::take_marker_bytes(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return body_ptr_->restore_revealed(pdlValue{});
  pdl_status_t status = pdl_status_t::ok;
  const pdlValue root = pdl_decode_range(std::span<const uint8_t>(bytes), false, &status);
  if (status != pdl_status_t::ok || !root.is_array()) {
    LogPrintf("battle screen: the saved revealed units are no array document (%s); no unit is revealed",
              pdl_status_text(status));
    return body_ptr_->restore_revealed(pdlValue{});
  }
  return body_ptr_->restore_revealed(root);
}

}  // namespace plovik::Interface
