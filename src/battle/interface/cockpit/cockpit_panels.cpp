// The cockpit's set-up and what its heads-up commands do to the panels: the
// player's gauges, the valet panels with their links and relocations, the DP
// gauge and the caption.
#include <algorithm>
#include <limits>
#include <memory>

#include "battle/interface/caption/caption_drawer.h"
#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/panels/dp_drawer.h"
#include "battle/interface/panels/floor_drawer.h"
#include "battle/interface/panels/mp_drawer.h"
#include "battle/interface/panels/pc_drawer.h"
#include "battle/interface/panels/tp_drawer.h"
#include "battle/interface/panels/valet_relocater.h"
#include "battle/interface/panels/vl_drawer.h"
#include "battle/interface/screen/implement.h"
#include "data/battle/btConfig.h"
#include "data/dungeon.h"
#include "data/growth.h"
#include "data/passive_set.h"
#include "data/tables.h"
#include "data/valet.h"
#include "plib/pre_shared.h"

namespace plovik::Interface {

namespace {

// "btConfig" entry 24: the TP ratio below which the player's figure shows
// its hunger.
constexpr uint32_t kHungryRatioConfig = 24;

// The HP pair a panel takes: the maximum at least 1, the value within it,
// both truncated.
hp_pair_t hp_values(double current, double maximum) {
  // Clamping comes before truncation, so the maximum cannot reach 0: 120.7 of 99.9 is cut to 99.9
  // of 99.9 and gives 99 of 99, while 0.4 of 0.5 gives 0 of 1.
  const double top = maximum < 1.0 ? 1.0 : maximum;
  const double value = current < 0.0 ? 0.0 : (current > top ? top : current);
  return {static_cast<int32_t>(value), static_cast<int32_t>(top)};
}

// Stricter than the finders, which do not ask for `shown`: remove_valet() clears that flag on a
// panel that may still be attached while it moves out, and such a panel must not be updated or
// linked again.
bool is_live(const std::shared_ptr<vl_drawer_t>& panel) { return panel && panel->attached() && panel->shown; }

// The HP widgets are rebuilt only when set_hp() returns true, so repeating a command need not
// rebuild them.
bool set_panel_hp(vl_drawer_t& panel, double current, double maximum, bool immediate) {
  const hp_pair_t hp = hp_values(current, maximum);
  if (!panel.set_hp(hp.current, hp.maximum, immediate)) return false;
  panel.build_hp(false);
  return true;
}

}  // namespace

void cockpit_t::setup(const cockpit_setup_t& setup) {
  if (!core) return;
  // The figures are read by position: 0 is HP, 1 MP, 2 TP and 3 DP, with the maxima in the same
  // order for the first three.
  player_panel = pre_shared::make_pre_shared<pc_drawer_t>(core, setup.race, setup.level, setup.figures[0],
                                                          setup.maxima[0], true);
  mp_panel = pre_shared::make_pre_shared<mp_drawer_t>(core, setup.figures[1], setup.maxima[1], true);
  tp_panel = pre_shared::make_pre_shared<tp_drawer_t>(core, setup.figures[2], setup.maxima[2], 0, true);
  floor_panel = pre_shared::make_pre_shared<floor_drawer_t>(core, setup.floor_number, true);
  caption = caption_drawer_t::make(core);
  // No DP panel is made here; change_dp() looks for one through its weak pointer, and only the
  // value is kept.
  dp_value = setup.figures[3];
}

void cockpit_t::set_player_hp(double current, double maximum, bool immediate) {
  if (!player_panel) return;
  const hp_pair_t hp = hp_values(current, maximum);
  if (player_panel->set_hp(hp.current, hp.maximum, immediate)) player_panel->redraw_hp();
}

void cockpit_t::change_mp(int32_t value, int32_t maximum) {
  if (mp_panel && mp_panel->set_mp(value, maximum)) mp_panel->build_pips();
}

void cockpit_t::mp_flash(int32_t pip) {
  if (mp_panel) mp_panel->mp_flash(pip, core);
}

void cockpit_t::change_level(int32_t level) {
  if (!player_panel || player_panel->level == level) return;
  // The field is set before the rebuild because build_level() takes no level of its own.
  player_panel->level = level;
  player_panel->build_level();
}

void cockpit_t::change_portrait(int32_t actor_id) {
  if (!player_panel || player_panel->portrait_id == actor_id) return;
  player_panel->portrait_id = actor_id;
  player_panel->build_portrait();
}

void cockpit_t::change_tp(unit_id_t unit, int32_t value, int32_t maximum) {
  // The gauge and the hunger below are independent: without a TP panel the unit's figure is still
  // told.
  if (tp_panel && tp_panel->set_tp(value, maximum)) tp_panel->update_loss();
  // A NaN ratio (0 of 0) compares false: not low.
  const float ratio = static_cast<float>(value) / static_cast<float>(maximum);
  // The comparison is strict: with a threshold of 0.2, 19 of 100 is hungry and 20 of 100 is not.
  // The casts above matter, since whole-number division would turn 19 of 100 into 0 and could not
  // take a maximum of 0.
  const float threshold = battle::config_float(kHungryRatioConfig, 0.0f);
  if (unit != 0 && implement) implement->set_hungry(unit, threshold > ratio);
}

void cockpit_t::change_dp(int32_t value, bool immediate) {
  // Stored before the panel is looked up, so the value is kept even while no DP panel exists.
  dp_value = value;
  const std::shared_ptr<dp_drawer_t> panel = dp_panel.lock();
  if (panel && panel->counter.set(panel->shown_value(value), immediate)) panel->redraw();
}

std::shared_ptr<vl_drawer_t> cockpit_t::valet_panel(unit_id_t valet) const {
  if (valet == 0) return nullptr;
  const auto found = valet_panels.find(valet);
  if (found == valet_panels.end()) return nullptr;
  std::shared_ptr<vl_drawer_t> panel = found->second.lock();
  // A detached panel counts as none, but its entry stays in the map; add_valet() overwrites it and
  // link_valet() erases it when they meet it.
  return panel && panel->attached() ? panel : nullptr;
}

std::shared_ptr<vl_drawer_t> cockpit_t::linked_panel(unit_id_t unit) const {
  if (unit == 0) return nullptr;
  const auto found = linked_panels.find(unit);
  if (found == linked_panels.end()) return nullptr;
  std::shared_ptr<vl_drawer_t> panel = found->second.lock();
  // The key is the linked unit, not the valet, and several units may lead to the same panel.
  return panel && panel->attached() ? panel : nullptr;
}

void cockpit_t::add_valet(unit_id_t valet, int32_t level, int32_t turn, int32_t turns, bool immediate, double hp,
                          double max_hp) {
  if (valet == 0 || !core) return;
  // Indexing makes an empty entry for a new valet; its lock gives null, so the code falls through
  // and fills the same entry below.
  std::weak_ptr<vl_drawer_t>& entry = valet_panels[valet];
  if (const std::shared_ptr<vl_drawer_t> panel = entry.lock(); is_live(panel)) {
    if (panel->level != level) {
      panel->level = level;
      panel->build_level(false);
    }
    // A live panel is updated in place and keeps its position: this path returns without asking
    // for a relocation.
    set_panel_hp(*panel, hp, max_hp, immediate);
    panel->set_turns(turn, turns, false);
    return;
  }
  // Only a weak pointer is kept, as the core owns the panel. Writing over the entry also drops an
  // ended or hidden panel of the same valet.
  entry = pre_shared::make_pre_shared<vl_drawer_t>(core, static_cast<int32_t>(valet), level, true, turn, turns, hp,
                                                   max_hp);
  rearrange(immediate, false);
}

void cockpit_t::remove_valet(unit_id_t valet) {
  if (valet == 0) return;
  const auto found = valet_panels.find(valet);
  if (found == valet_panels.end()) return;
  if (const std::shared_ptr<vl_drawer_t> panel = found->second.lock()) {
    // Clearing `shown` first makes is_live() refuse the panel from here on, so adding the valet
    // again during the move makes a new panel. The move goes to x -300 and keeps the height.
    if (panel->shown && panel->attached()) {
      panel->shown = false;
      panel->move_to({-300.0f, panel->position.y}, false, true);
    }
    // Every unit linked to this panel loses its link. Expired links lock to null, never equal to
    // the panel, and stay.
    std::erase_if(linked_panels, [&panel](const auto& link) { return link.second.lock() == panel; });
  }
  valet_panels.erase(found);
  rearrange(false, false);
}

void cockpit_t::link_valet(unit_id_t unit, unit_id_t valet, bool immediate) {
  if (unit == 0) return;
  if (valet != 0) {
    const auto found = valet_panels.find(valet);
    if (found == valet_panels.end()) return;
    const std::shared_ptr<vl_drawer_t> panel = found->second.lock();
    // A panel no longer live cannot be linked: its stale entry is dropped, and the unit keeps
    // whatever link it had.
    if (!is_live(panel)) {
      valet_panels.erase(found);
      return;
    }
    // A relocation is asked for only on a real change: linking the same unit to the same panel
    // twice leaves this false the second time.
    bool changed = false;
    if (panel->own_display) changed = panel->set_own_display(false, true);
    std::weak_ptr<vl_drawer_t>& link = linked_panels[unit];
    if (link.lock() != panel) {
      link = panel;
      changed = true;
    }
    if (changed) rearrange(immediate, false);
    return;
  }

  const auto found = linked_panels.find(unit);
  if (found == linked_panels.end()) return;
  if (const std::shared_ptr<vl_drawer_t> panel = found->second.lock()) {
    // A link can outlast its panel's place in the valet map, for instance after add_valet()
    // replaced a hidden panel. The stored figures are then not applied to the old one.
    const bool is_valet_panel = std::any_of(valet_panels.begin(), valet_panels.end(),
                                            [&panel](const auto& entry) { return entry.second.lock() == panel; });
    if (is_valet_panel) {
      // The captured unit's record carries the valet's stored HP and its
      // turns toward the next joining.
      const data::unit_ref_t& ref = data::dung2_unit_ref();
      const auto owner = valet_panels.find(static_cast<unit_id_t>(ref.id));
      // The record describes one valet, so its figures go only to the panel filed under that id.
      if (owner != valet_panels.end() && owner->second.lock() == panel) {
        // Despite its name the call yields an amount, used as the current HP. Below 1 the panel
        // keeps the figures it had.
        const double stored = data::is_valet_alive(ref.id);
        if (stored >= 1.0) {
          // The maximum is the valet's first stat after its passives, not the maximum the panel
          // last showed.
          const double maximum = data::apply_unit_passives(data::valet_first_stat(ref.id), ref.id);
          set_panel_hp(*panel, stored, maximum, true);
          panel->set_turns(data::packed_field(ref.packed, 10), data::packed_field(ref.packed, 0), true);
        }
      }
      // The previous valet's bar restarts at 0 only when it is another valet than the current one
      // and not active.
      if (ref.previous != 0 && ref.previous != ref.id && !data::is_valet_active(ref.previous)) {
        if (const std::shared_ptr<vl_drawer_t> next = valet_panel(static_cast<unit_id_t>(ref.previous))) {
          const data::unit_record_t record = data::find_unit_record(ref.previous);
          // Without a unit record the panel keeps its own turn maximum, so only the count goes
          // back to 0.
          next->set_turns(0, record ? record.default_level() : next->turn_maximum, true);
          next->show_turn_bar();
        }
      }
    }
    // Undoes what linking did to the panel's own display.
    if (!panel->own_display) panel->set_own_display(true, true);
  }
  // Reached for an ended panel too, so a dead link is erased and the remaining panels are still
  // rearranged.
  linked_panels.erase(unit);
  rearrange(immediate, false);
}

void cockpit_t::set_linked_hp(unit_id_t unit, double hp, double max_hp) {
  if (const std::shared_ptr<vl_drawer_t> panel = linked_panel(unit)) set_panel_hp(*panel, hp, max_hp, false);
}

void cockpit_t::set_valet_hp(unit_id_t valet, double hp, double max_hp) {
  if (const std::shared_ptr<vl_drawer_t> panel = valet_panel(valet)) set_panel_hp(*panel, hp, max_hp, false);
}

void cockpit_t::set_valet_turns(unit_id_t valet, int32_t turn, int32_t turns) {
  if (const std::shared_ptr<vl_drawer_t> panel = valet_panel(valet)) panel->set_turns(turn, turns, false);
}

void cockpit_t::set_linked_turns(unit_id_t unit, int32_t turn, int32_t turns) {
  if (const std::shared_ptr<vl_drawer_t> panel = linked_panel(unit)) panel->set_turns(turn, turns, false);
}

void cockpit_t::rebind_level(const std::shared_ptr<vl_drawer_t>& panel, int32_t level) {
  // A null panel is accepted, so callers can pass a finder's result straight in.
  if (!panel || panel->level == level) return;
  panel->level = level;
  panel->build_level(false);
}

void cockpit_t::rearrange(bool immediate, bool now) {
  if (!core) return;
  // Requests share one relocater while it lives: three valets added in a row need only one, made
  // by the first call.
  std::shared_ptr<valet_relocater_t> pending = relocater.lock();
  if (pending) {
    // A request can turn the pending relocation immediate but cannot turn it back: one immediate
    // call among several decides for all.
    if (immediate) pending->immediate = true;
  } else {
    pending = pre_shared::make_pre_shared<valet_relocater_t>(*this, immediate);
    relocater = pending;
  }
  if (!now) return;
  // Ends the relocater within this call, while `pending` still holds it. The weak pointer is then
  // cleared so that the next request starts a new one.
  pending->suicide();
  relocater.reset();
}

void cockpit_t::push_caption(const std::string& text, const std::shared_ptr<void>& keeper, bool immediate) {
  // The caption stores the keeper weakly; whoever calls must hold on to it for the text to stay.
  if (caption) caption->push(text, keeper, immediate);
}

}  // namespace plovik::Interface
