/*
 * Builds and tears down the battle mode object and answers its simplest queries. The constructor
 * turns script variables into the difficulty, the seeds, the reveal word and the floor mode,
 * resets the per-battle script state and finally activates the core. The destructor hands the
 * loaded resources on to the script state. In between, the player lookups share one weak cache
 * over `units`, and the enemy race table is made on demand from the same seeds.
 */
#include "battle/mode/battle_mode.h"

#include <cmath>
#include <limits>
#include <utility>

#include "app/app_globals.h"
#include "battle/battle_screen.h"
#include "battle/link_call.h"
#include "battle/mode/scene_control.h"
#include "battle/mode/seeding.h"
#include "battle/scenario_link.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_generation.h"
#include "core/graphic/defaults.h"
#include "data/backuped_resource.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/passive_set.h"
#include "data/queries.h"
#include "data/script_variables.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle {

namespace {

constexpr int32_t kUnsetScriptCell = INT32_MIN;

data::difficulty_record_t difficulty_of_scripts() {
  return data::find_difficulty_record(call_or(scenario_table().get_script_var, 0, "Difficulty"));
}

// Sets a script integer unless it already holds the value.
void set_if_different(size_t index, int32_t value) {
  // An index past the end counts as different, so the value is written without being read first.
  if (index >= data::ivalues().size() || data::get_ivalue(index) != value) data::set_ivalue(index, value);
}

}  // namespace

int32_t dungeon_mode_of(int32_t serial) {
  // Both ends are included: 0x25100005 gives 1, 0x25100007 gives 3 and 0x25100008 gives 0.
  if (serial >= 0x25100004 && serial <= 0x25100006) return 1;
  return serial == 0x25100007 ? 3 : 0;
}

general_t::general_t(data::difficulty_record_t difficulty) {
  // mirrored_value still has its initial 0 here, so a 1 left in the script integer goes back to 0.
  if (data::get_ivalue(data::kSacrificeCounter) != (mirrored_value != 0 ? 1 : 0))
    data::set_ivalue(data::kSacrificeCounter, mirrored_value != 0 ? 1 : 0);
  if (difficulty && (difficulty.flag_byte() & 1)) {
    // The bits go into a source word because recompute overwrites word 0; set there directly, they
    // would be lost at the next call.
    words[1] |= 0x7Fu;
    recompute();
  }
}

// Word 0 is not an input, so a bit cleared in its last source disappears: words 1 and 2 at 0x7F
// and 0x80 give 0xFF, and clearing word 1 then gives 0x80. combined() only returns the stored
// result, so call this after changing a word or a source.
void general_t::recompute() {
  uint32_t combined = words[1] | words[2] | words[3] | words[4];
  for (const source_t& source : sources) combined |= source.word;
  words[0] = combined;
}

// Members are initialized in the header's declaration order, not in the order of this list. The
// layer, difficulty, seeds and stratum must stay declared ahead of general, the screen and the
// engines that use them. The screen receives *this while later members such as floor do not exist
// yet.
system_t::implement_t::implement_t(const std::shared_ptr<implement_t>& self, bool cancel_to_leave,
                                   bool mp_rose)
    : core::stepping::core_t(self),
      core::has_adv_t(this),
      layer(std::make_shared<core::has_3d_t::implement_t>()),
      difficulty(difficulty_of_scripts()),
      seeds(seeds_from_variables()),
      general(std::make_unique<general_t>(difficulty)),
      stratum(std::make_unique<stratum::stratum_t>()),
      object_counter(std::make_unique<int32_t>(1)),
      screen(Interface::make_screen(*layer, *this, *stratum)),
      floor(std::make_unique<floor_state_t>()),
      rlocate(seeded_engine(seeds, 0, 0, 3)),
      rtrap(seeded_engine(seeds, 2, 30, 13)),
      reloc(seeded_engine(seeds, 0, 16, 11)),
      intro_hold(std::make_shared<int>(0)),
      run_hold(std::make_shared<int>(0)),
      cockpit_pending(!cancel_to_leave),
      mp_rose(mp_rose),
      ritem(seeded_engine(seeds, 2, 2, 5)),
      racq(seeded_engine(seeds, 0, 16, 7)),
      rbomb(seeded_engine(seeds, 2, 22, 17)),
      cancel_to_leave(cancel_to_leave),
      devil_generation(unit::valet_generation - 1),
      stopper_factor(std::numeric_limits<double>::quiet_NaN()) {
  // The core was built before its layer and mixin existed.
  core_t::layer3d = layer.get();
  core_t::adv = this;
  floor->mode = dungeon_mode_of(data::get_ivalue(data::kFloorSerialKind));
  turn = 1;
  event_state = 0;
  zako_kotodama = zako_youkon = zako_youriki = true;
  accel_hungry = false;

  busy->entries.push_back(intro_hold);
  busy->entries.push_back(run_hold);

  data::battle_bytes().clear();
  data::result_section().reset();
  data::invalidate_passives();
  start_label = call_or(scenario_table().saved_label, std::string());
  data::dungeon().touch();
  set_if_different(19, kUnsetScriptCell);
  set_if_different(20, kUnsetScriptCell);
  set_if_different(21, 4);

  auto& view = *layer->view;
  view.target_camera = std::make_shared<graphic::raw_camera_t>(graphic::raw_camera_t{11, 11, 11, 11, 11, 11});
  view.target_perspective = std::make_shared<_FLDPERS>(_FLDPERS{11, 11, 11, 11});
  // Comes last, once the layer pointer, the hold tokens, the script state and the camera targets
  // are in place.
  activate();
}

system_t::implement_t::~implement_t() {
  // The next floor usually needs the same models and textures: the script
  // state keeps them until the next floor is set up.
  std::vector<std::shared_ptr<void>> resources;
  // The list holds shared references of its own, so the field and the models outlive the layer,
  // which is destroyed after this body.
  if (layer) {
    if (layer->field) resources.push_back(layer->field);
    for (const auto& model : layer->models())
      if (model) resources.push_back(model);
  }
  if (screen) screen->append_resources(resources);
  data::backup_battle_resources(std::move(resources));
  boosted = false;
  data::battle_bytes().clear();
}

// The result is 1.0 in one case: the setting is 0, a controller is alive and its skip_allowed() is
// true. An expired controller locks to null and gives 5.0.
double system_t::implement_t::boost_rate() {
  if (*main_setting::BtlSkipEnable.value != 0) return 5.0;
  const std::shared_ptr<scene_control_t> controller = main.lock();
  return controller && controller->skip_allowed() ? 1.0 : 5.0;
}

system_t::implement_t::unit_ptr system_t::implement_t::player() {
  // The cached unit is returned without another is_player() check, for as long as something keeps
  // it alive. After that the walk takes the first player in id order.
  if (unit_ptr cached = player_ref.lock()) return cached;
  for (const auto& [id, unit] : units) {
    if (unit && unit->is_player()) {
      player_ref = unit;
      return unit;
    }
  }
  return {};
}

std::shared_ptr<unit::player_unit_t> system_t::implement_t::player_unit() {
  // Casting an empty pointer gives an empty one, so a missing player needs no check of its own.
  return std::dynamic_pointer_cast<unit::player_unit_t>(player());
}

system_t::implement_t::unit_id_t system_t::implement_t::player_id() {
  const unit_ptr found = player();
  // 0 stands for no player, so callers must not look it up as a unit id.
  return found ? found->id() : 0;
}

std::shared_ptr<driver::node_t> system_t::implement_t::tail_a() { return screen->tail_a(); }

std::shared_ptr<driver::container_t> system_t::implement_t::driver_b() { return screen->driver_b(); }

bool system_t::implement_t::add_lower(std::shared_ptr<unit::lower_t> object) {
  return lowers.add(std::move(object));
}

system_t::race_distributer_t& system_t::implement_t::enemy_races() {
  // The seeds are read at the first call only; later calls return the same object and do not start
  // it over.
  if (!renemy) renemy = std::make_unique<race_distributer_t>(seeds, 1);
  return *renemy;
}

}  // namespace plovik::battle
