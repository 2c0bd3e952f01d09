// Making and changing an actor's figure, and the motions the actor itself
// starts on it.
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>

#include "battle/interface/actor/actor.h"
#include "battle/interface/actor/puppet_name.h"
#include "battle/interface/screen/implement.h"
#include "data/records.h"
#include "data/tables.h"
#include "plib/log.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"

namespace plovik::Interface {

namespace {

constexpr int32_t kHungryPriority = 2;

}  // namespace

void halt_figure(puppet::puppet_t& figure) {
  puppet::implement_t* body = figure.body;
  if (!body) return;
  if (body->holder) body->holder->stop();
  body->motion.running.reset();
  body->motion.follow.reset();
  body->motion.current.reset();
  body->motion.dirty = true;
}

std::shared_ptr<puppet::puppet_t> actor_t::make_puppet(data::actor_record_t record, bool mirror,
                                                       implement_t* screen, float scale) {
  return make_puppet(record, mirror, screen, scale, false);
}

// Gives null for an empty record or a refused name. puppet_name fills the buffer only for a file;
// an effect is built from its sprite number and folder switch instead.
std::shared_ptr<puppet::puppet_t> actor_t::make_puppet(data::actor_record_t record, bool mirror,
                                                       implement_t* screen, float scale, bool unregistered) {
  if (!record) return {};
  core::core_t* core = screen ? screen->core : nullptr;
  // The record's own scale multiplies the caller's: 1.5 in the record and 2 asked for give 3.
  const float figure_scale = record.scale() * scale;
  char name[256];
  switch (puppet_name(record, name)) {
    case figure_source_t::effect:
      return std::make_shared<puppet::puppet_t>(core, record.sprite(), record.folder_switch(), figure_scale,
                                                record.effect_param(), 0.0f, unregistered);
    case figure_source_t::refused: {
      const std::string_view bad = record.name();
      // The name is a view that need not end in a null byte, so its length is passed as the
      // precision.
      LogPrintf("btActor %d: the model name \"%.*s\" leaves its folder; no figure is made", record.id(),
                static_cast<int>(bad.size()), bad.data());
      return {};
    }
    case figure_source_t::file:
      break;
  }
  return std::make_shared<puppet::puppet_t>(core, record.figure_kind(), puppet::name_t(name), figure_scale,
                                            !mirror, unregistered);
}

// An unknown kind or a failed puppet returns with the old figure still in place. Otherwise state
// is carried from the old body to the new one first, and only then does the new puppet replace the
// old, because the copies need both alive.
void actor_t::change_actor(int32_t new_kind, float new_scale, int32_t marker_kind) {
  // Noted before the swap so that the same kinds can be set again on the new figure below.
  std::array<bool, 8> in_use{};
  for (size_t k = 0; k < auras.size(); ++k) in_use[k] = auras[k] != nullptr;
  const data::actor_record_t found = data::find_actor_record(new_kind);
  if (!found) return;
  std::shared_ptr<puppet::puppet_t> next = make_puppet(found, mirror, screen, new_scale);
  if (!next) return;
  puppet::implement_t& to = *next->body;
  if (puppet && puppet->body) {
    const puppet::implement_t& from = *puppet->body;
    to.position = from.position;
    to.anchor = from.anchor;
    to.lean = from.lean;
    if (from.holder && to.holder) {
      to.holder->facing = from.holder->facing;
      to.holder->yaw_offset = from.holder->yaw_offset;
      to.holder->snap();
    }
    to.glow_lift = 1.0f;
    // A NaN bias is not carried over; the new figure then keeps its own base.
    if (!std::isnan(from.depth_bias)) to.base_bias = from.depth_bias;
    to.refresh_bias();
    to.refresh_depth_bias();
    // Whoever holds a colour, brightness or fade factor keeps its effect.
    to.copy_colour_factors(puppet->colour_factors());
    to.copy_brightness_factors(puppet->brightness_factors());
    to.copy_fade_factors(puppet->fade_factors());
  }
  to.set_shadow(found.shadow_radius(), {0.0f, 0.0f, -found.anchor_depth()}, static_cast<float>(shadow_value));
  scale_now = new_scale;
  // Measured against the scale given at construction, which this method leaves alone: base 2 and
  // new 3 give 1.5, and a second change to 4 gives 2.
  scale_ratio = new_scale / base_scale;
  actor_kind = new_kind;
  record_ = found;
  puppet = std::move(next);
  // The own scale and the scale factors apply to the new figure too.
  update_scale();
  halt_figure(*puppet);
  for (size_t k = 0; k < in_use.size(); ++k)
    if (in_use[k]) set_aura(static_cast<int32_t>(k), last_aura_strength, true);
  set_floating(found.has_flag(data::actor_flag::kFloating));
  // A marker kind of 0 falls back to the marker's base_kind.
  if (screen) marker.set_kind(*screen, marker_kind != 0 ? marker_kind : marker.base_kind);
}

// Holding hungry_part keeps the motion requested, and dropping it ends the request. A second call
// with on set returns early, so the motion is not requested twice.
void actor_t::hungry(bool on) {
  if (!on) {
    hungry_part.reset();
    return;
  }
  if (hungry_part || !puppet || !puppet->body) return;
  motion_parts.clear();
  hungry_part = puppet->body->anime_part(puppet::name_t(motion_name(2)), kHungryPriority, true);
}

}  // namespace plovik::Interface
