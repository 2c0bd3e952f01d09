// The cockpit's valet panels and the choice of the valet that joins the floor
// next (the dungeon's follow-up record).
#include <algorithm>
#include <cfloat>
#include <memory>
#include <optional>

#include "battle/battle_screen.h"
#include "battle/mode/battle_mode.h"
#include "battle/mode/point_figure.h"
#include "battle/unit/player_points.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_unit.h"
#include "battle/valet_cockpit.h"
#include "core/driver/driver.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/growth.h"
#include "data/passive_set.h"
#include "data/queries.h"
#include "data/tables.h"
#include "data/valet.h"

namespace plovik::battle {

namespace valet_panels_local {

constexpr uint32_t kTenBits = 0x3FF;
constexpr uint32_t kTopBits = 0xC0000000u;
// The level shown for a valet without a unit record.
constexpr int32_t kNoRecordLevel = 0x7FFF;

bool solo_floor() { return data::floor_context().floor_flag; }

}  // namespace valet_panels_local
using namespace valet_panels_local;

// Queues one panel record for each party valet that has data, then the player's dp and the redraw
// that closes the batch. The records are filled in at once, while the screen calls run later from
// the queue, so a panel shows the figures as they stood when this was called.
void system_t::implement_t::refresh_valet_panels(const std::shared_ptr<driver::container_t>& queue,
                                                 bool now) {
  if (solo_floor() || !screen) return;
  Interface::interface_t* shown = screen.get();
  const unit_ptr hero = player();
  const std::vector<int32_t>& party = data::party();
  auto queue_call = [&](Interface::interface_t::completion_t call) {
    driver::push(queue, shown->callback(std::move(call)));
  };
  auto finish = [&] {
    if (hero) driver::push(queue, shown->change_dp(unit::player_dp_capped(*hero)));
    queue_call([shown] { shown->update_valet(); });
  };
  // With no party there is no panel to add, but the dp and the redraw are still queued when a
  // player exists.
  if (party.empty()) {
    if (hero) finish();
    return;
  }

  // Must come before the reference is copied and the hp is read: it can name another valet and can
  // overwrite the stored hp of a fallen one.
  choose_follow_valet();
  const data::unit_ref_t follow = data::dung2_unit_ref();
  for (const int32_t id : party) {
    const data::valet_t* valet = data::find_valet(id);
    if (!valet) continue;
    auto record = std::make_shared<Interface::valet_cockpit_t>();
    record->valet_id = id;
    record->level = valet->level;
    record->now = now;
    const valet_ptr on_floor = valet_by_race(id, false);
    if (on_floor) {
      record->hp = point_figure(on_floor->hp());
      record->max_hp = point_figure(on_floor->max_hp());
    } else {
      const double base = data::valet_first_stat(id);
      const double stored = data::is_valet_alive(id);
      // Below 1.0 counts as fallen and shows 0; otherwise the value is held between 1 and the
      // base, so 500 stored against a base of 120 shows 120.
      record->hp = stored < 1.0 ? 0 : point_figure(std::max(1.0, std::min(stored, base)));
      record->max_hp = point_figure(data::apply_unit_passives(base, id));
    }
    // The follow-up valet takes its levels from the packed word, whose low ten bits
    // choose_follow_valet fills; the others show their record's default level.
    if (follow.id == id) {
      record->level_a = data::packed_field(follow.packed, 10);
      record->level_b = data::packed_field(follow.packed, 0);
    } else {
      const data::unit_record_t unit_record = data::find_unit_record(id);
      record->level_b = unit_record ? unit_record.default_level() : kNoRecordLevel;
    }
    queue_call([shown, record] { shown->add_valet_cockpit(record); });
    if (on_floor) driver::push(queue, shown->set_valet_panel(on_floor->id(), id, 0));
  }
  finish();
}

// Keeps the present reference while its valet is still eligible, else takes the first eligible one
// in party order, else leaves kNone.
void system_t::implement_t::choose_follow_valet() {
  data::unit_ref_t& ref = data::dung2_unit_ref();
  // The valet's unit record when it may join next (an empty record for a
  // valet without one), nothing otherwise.
  auto eligible = [this](int32_t id) -> std::optional<data::unit_record_t> {
    if (valet_alive(id, true)) return std::nullopt;
    // Asking has a side effect: a valet stored as fallen gets its hp set to DBL_MAX here, once
    // neither valet_alive test has found it.
    if (data::is_valet_alive(id) < 1.0) {
      if (valet_alive(id, false)) return std::nullopt;
      data::set_valet_hp(id, DBL_MAX);
    }
    if (!data::find_valet(id)) return std::nullopt;
    return data::find_unit_record(id);
  };

  if (data::has_unit_ref(ref)) {
    if (eligible(ref.id)) return;
    data::clear_unit_ref(ref);
  }
  ref.id = data::unit_ref_t::kNone;
  if (!solo_floor()) {
    for (const int32_t id : data::party()) {
      const std::optional<data::unit_record_t> record = eligible(id);
      if (!record) continue;
      ref.id = id;
      // The optional is engaged even when the record inside is empty, hence the second test; such
      // a valet gets level 0.
      const uint32_t level = *record ? static_cast<uint32_t>(record->default_level()) & kTenBits : 0;
      // Only the low ten bits change: 0x1407 with level 12 becomes 0x140C.
      ref.packed = static_cast<int32_t>((static_cast<uint32_t>(ref.packed) & ~kTenBits) | level);
      return;
    }
  }
  // Reached only when nobody was chosen; clears bits 10 to 29 and keeps the rest, so 0xC0012C05
  // becomes 0xC0000005.
  ref.packed = static_cast<int32_t>(static_cast<uint32_t>(ref.packed) & (kTenBits | kTopBits));
}

}  // namespace plovik::battle
