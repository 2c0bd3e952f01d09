/*
 * Turns units and floor objects into screen figures. Both kinds take the same path: a construction
 * record is filled from the object, the screen makes an actor command from it, and follow-ups that
 * bring the figure up to date are pushed onto that command. The follow-ups depend on the mode, so
 * a figure made in play gets other commands than one made for an initial or restored floor. In
 * play, floor objects and some units end by refreshing the player's sight, which runs the linked
 * rules and pushes their results onto the same figure.
 */
#include "battle/unit/figures.h"

#include <string>

#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "battle/unit/lower.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_unit.h"
#include "core/driver/driver.h"
#include "data/battle/btConfig.h"
#include "data/passive_set.h"
#include "plib/log.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle {

namespace {

using Interface::unit_actor_init_t;

constexpr int32_t kOwnModel = 0x21FFFFFF;  // the record's own id is the model
constexpr int32_t kAuraPassive = 79;
constexpr int32_t kAuraFloorRace = 1013;
constexpr int32_t kAuraKind = 2;
constexpr uint32_t kPartyScaleConfig = 93;
constexpr uint32_t kEnemyScaleConfig = 94;
constexpr int32_t kMutantPairKind = 5;

// A null battle, or one without a screen of its own, falls back to the shared interface, so
// callers need no check.
Interface::interface_t& screen_of(system_t::implement_t* battle) {
  return battle && battle->screen ? *battle->screen : Interface::interface();
}

// With category 0x21FFFFFF and id 1013 the model is 1013; any other category is itself the model.
// An empty record gives 0.
int32_t model_of(const data::unit_record_t& race) {
  if (!race) return 0;
  return race.category() == kOwnModel ? race.id() : race.category();
}

// Boss figures by the size of the initial race: up to 1, 2, 3 and more.
int32_t boss_kind(int32_t size) {
  if (size <= 1) return 9;
  if (size == 2) return 10;
  return 11;
}

// Pushes `next` onto `after` when both exist; the node to chain after.
figure_command_t chain(const figure_command_t& after, const figure_command_t& next) {
  // A missing `next` leaves the chain where it was, so a command the screen did not make costs
  // only itself.
  if (!after || !next) return after;
  return after->push(next);
}

figure_command_t finish(Interface::interface_t& screen, figure_command_t figure) {
  if (figure) return figure;
  return screen.wait_time(0.0);
}

}  // namespace

// The first matching bit wins, so the order of the tests matters: a unit with both the boss and
// the mutant bit gets a boss figure, and any class bit overrides both.
int32_t figure_kind_of_unit(unit::unit_t& unit) {
  const uint32_t type = unit.type;
  if (type & unit::type_word::kClassMask) return (type & unit::type_word::kPlayer) ? 13 : 12;
  // A boss without an initial race counts as size 0 and gets kind 9.
  if (type & unit::type_word::kBoss)
    return boss_kind(unit.initial_race ? unit.initial_race.create_value() : 0);
  if (type & unit::type_word::kMutant) return 8;
  if (type & unit::type_word::kOrigin) return unit.race_flag() ? 6 : 7;
  return 0;
}

// Item kinds are tested before the flag, so an item gives 2 even with the flag set. For the rest
// the flag wins: type 3 gives 5 with it and 1 without.
int32_t figure_kind_of_lower(const unit::lower_t& object) {
  const data::unit_record_t& race = object.race;
  if (!race) return 0;
  const int32_t item_kind = race.type();
  if (item_kind >= 6 && item_kind <= 11) return 2;
  if (race.flags(2) & 0x01) return 5;
  switch (item_kind) {
    case 3:
      return 1;
    case 4:
      return 4;
    case 5:
      return 3;
    default:
      return 0;
  }
}

std::shared_ptr<const unit_actor_init_t> figure_record_of_unit(unit::unit_t& unit) {
  auto record = std::make_shared<unit_actor_init_t>();
  record->id = unit.id();
  record->kind = figure_kind_of_unit(unit);
  record->model = model_of(unit.race);
  record->position = {unit.cells.x0, unit.cells.y0};
  record->direction = unit.dir;
  // The size follows the current race, while the boss kind is taken from the initial one; the two
  // can differ once the race has changed.
  record->size = unit.race ? unit.race.create_value() : unit.size;
  record->flag = unit.race && (unit.race.flags(2) & 0x08);
  const bool party = (unit.type & unit::type_word::kClassMask) != 0;
  // Other units keep the record's default scale. The class bits choose between the two config
  // entries.
  if ((unit.type & unit::type_word::kKeepsRace) || (unit.type & unit::type_word::kMutant))
    record->scale = config_float(party ? kPartyScaleConfig : kEnemyScaleConfig, 1.0f);
  // Kind 8 needs the mutant bit without a class or boss bit, so a mutant boss gets a scale above
  // but no value pair.
  if (record->kind == 8) {
    record->value_a = kMutantPairKind;
    record->value_b = unit.passive_scale();
  }
  return record;
}

std::shared_ptr<const unit_actor_init_t> figure_record_of_lower(const unit::lower_t& object) {
  auto record = std::make_shared<unit_actor_init_t>();
  record->id = object.id();
  record->kind = figure_kind_of_lower(object);
  record->model = model_of(object.race);
  record->position = object.corner();
  // This is byte 3, bit 0x01, the same bit that sets a new trap's `ext`; the unit record reads
  // byte 2, bit 0x08 instead.
  record->flag = object.race && (object.race.flags(3) & 0x01);
  return record;
}

figure_command_t make_figure_of_unit(unit::unit_t& unit, int32_t mode) {
  Interface::interface_t& screen = screen_of(unit.owner);
  figure_command_t figure = screen.make_actor(figure_record_of_unit(unit));
  // Without an actor there is nothing to update: the follow-ups, including the sight refresh, are
  // skipped and only the wait is returned.
  if (figure) add_figure_commands_of_unit(figure, unit, mode);
  return finish(screen, std::move(figure));
}

figure_command_t make_figure_of_lower(unit::lower_t& object, int32_t mode) {
  Interface::interface_t& screen = screen_of(object.owner);
  figure_command_t figure = screen.make_actor(figure_record_of_lower(object));
  if (figure) add_figure_commands_of_lower(figure, object, mode);
  return finish(screen, std::move(figure));
}

void add_figure_commands_of_unit(const figure_command_t& figure, unit::unit_t& unit, int32_t mode) {
  if (!figure) return;
  Interface::interface_t& screen = screen_of(unit.owner);
  const unit::unit_id_t id = unit.id();

  if (mode != figure_mode::kInPlay) {
    if (auto* valet = dynamic_cast<unit::valet_unit_t*>(&unit)) {
      // The HP change is pushed onto the node returned for the panel, not onto the figure, so it
      // comes behind the panel. If there is no panel command, `panel` is the figure itself.
      const figure_command_t panel = chain(figure, screen.set_valet_panel(id, valet->valet_id, 0));
      chain(panel, screen.change_valet_hp(id, false, static_cast<int32_t>(unit.shown_hp()),
                                          static_cast<int32_t>(unit.max_hp())));
    }
  }

  const std::vector<int32_t> granted = unit.sorted_passive_ids();
  const std::vector<Interface::aura_request_t> auras = unit.passive_skill_list();
  // Nothing is sent when both lists are empty, so this call cannot be relied on to clear old
  // conditions.
  if (!granted.empty() || !auras.empty()) chain(figure, screen.set_conditions(id, granted, auras));

  if (mode == figure_mode::kRestored && unit.owner &&
      data::has_passive(info::passive{kAuraPassive}, unit.shared_passives(), unit.own_passives())) {
    // One matching floor object on the unit's area is enough.
    const bool on_aura_floor = unit.owner->lowers.find_on(
        unit.area(), [](const unit::lower_t& object) { return object.race_id() == kAuraFloorRace; });
    // As strong as the aura live play gives the unit on such a floor.
    if (on_aura_floor)
      chain(figure, screen.change_aura(id, Interface::aura_request_t{kAuraKind, unit.aura_strength()}, true));
  }

  chain(figure, screen.actor_status(id, unit.label().to_std_string(), unit.in_pinch(), unit.shown_hp(),
                                    unit.max_hp()));

  if ((unit.type & unit::type_word::kOrigin) && mode == figure_mode::kInPlay && unit.owner)
    refresh_sight(*unit.owner, figure);
}

void add_figure_commands_of_lower(const figure_command_t& figure, unit::lower_t& object, int32_t mode) {
  if (!figure) return;
  Interface::interface_t& screen = screen_of(object.owner);
  const bool reveal_all =
      object.owner && object.owner->difficulty && (object.owner->difficulty.flag_byte() & 1);
  if (!reveal_all) {
    // A new trap of such a race has `ext` set from the same bit, so false is passed; once `ext` is
    // cleared, true is passed.
    if (auto* trap = dynamic_cast<unit::ltrap_t*>(&object);
        trap && trap->race && (trap->race.flags(3) & 0x01))
      chain(figure, screen.ignite_actor(object.id(), !trap->ext, true));
  }
  chain(figure, screen.footer_text(object.id(), object.label().to_std_string()));
  // Every kind of floor object refreshes sight in play, whereas units do so only with the origin
  // bit.
  if (mode == figure_mode::kInPlay && object.owner) refresh_sight(*object.owner, figure);
}

void refresh_sight(system_t::implement_t& battle, const figure_command_t& figure) {
  const auto player = std::dynamic_pointer_cast<unit::player_unit_t>(battle.player());
  if (!player || !figure) return;
  Interface::interface_t& screen = screen_of(&battle);

  const unit::speed_t sight = player->speed();
  // -1 stands for no room. It stays when sight is unlimited or there is no stratum, and the
  // distance pass is then used. A limited sight in room 4 runs the room pass with 4.
  int32_t room = -1;
  if (!sight.unlimited && battle.stratum)
    room = battle.stratum->room_of(stratum::cell_index({player->cells.x0, player->cells.y0}));

  const rules_table_t& rules = rules_table();
  // The passes work in the decision log's seen set: empty before and after.
  if (rules.clear_seen) rules.clear_seen(*player);
  // The rule entries are optional. If the chosen pass is not set, this stays empty and no command
  // is pushed.
  sight_result_t seen;
  if (sight.unlimited || room == -1) {
    if (rules.sight_by_distance) rules.sight_by_distance(*player, sight.moves, seen);
  } else if (rules.sight_by_room) {
    rules.sight_by_room(*player, sight.moves, room, seen);
  }

  for (const auto& [id, handle] : seen.visibility) {
    if (handle) chain(figure, screen.hide_actor(id, handle, true, false, -1));
  }
  if (!seen.discard.empty()) chain(figure, screen.discard(seen.discard));
  // Copying into a set drops duplicate ids before the screen gets them.
  if (!seen.mark.empty())
    chain(figure, screen.marker(std::set<Interface::unit_id_t>(seen.mark.begin(), seen.mark.end())));
  if (rules.clear_seen) rules.clear_seen(*player);
}

}  // namespace plovik::battle
