// The words of the developer console tested while the Application key is
// held, in their fixed order: the floor jump, the dump, the ends of the
// floor, the switches and the changes to the party and the floor.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/window/typed_words.h"
#include "battle/battle_screen.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/presentation_link.h"
#include "battle/rules_link.h"
#include "battle/scene/console.h"
#include "battle/scene/main.h"
#include "battle/unit/player_points.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit_types.h"
#include "battle/unit/valet_unit.h"
#include "core/driver/driver.h"
#include "data/battle/btConfig.h"
#include "data/game_state.h"
#include "data/item.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "data/valet.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle {

namespace console_words_local {

// Compares the end of the typed text with a fixed chain of words and carries out those that match.
// The words in the first part, from the floor jump to win, settle the pass and return at once;
// those after them act and fall through to a final false. Endings go to the battle result, party
// changes to the units and stored records, and the reveal bits and the level latch to
// system->general. The screen is optional, so each change is made first and shown only if a screen
// exists.
constexpr int32_t kLose = 3;
constexpr int32_t kEscape = 1;
constexpr int32_t kOut = 2;
constexpr int32_t kMoveOn = 4;
constexpr int32_t kNextExit = static_cast<int32_t>(0x80000001u);
constexpr int32_t kSkipExit = static_cast<int32_t>(0x80000002u);
constexpr int kConsoleSource = 4;
constexpr int32_t kLevelCapConfig = 5;
constexpr int32_t kLevelCapDefault = 99;
constexpr int32_t kValetLevel = 99;
constexpr int32_t kValetKind = 1;  // data::max_level's kind of a valet
constexpr int32_t kMaxTpConfig = 3;
constexpr int32_t kMaxTpDefault = 1;
constexpr int32_t kMaxMpStep = 2;
constexpr int32_t kMaxMpFloor = 2;
constexpr int32_t kSweetFruit = 0x06000004;

// The reveal words and their bits of the console's source word.
struct reveal_word_t {
  const char* word;
  // A single bit for each word but opm, whose full mask console_reveal treats as a case of its
  // own.
  uint32_t bits;
};
constexpr reveal_word_t kRevealWords[] = {
    {"opm", 0xFFFFFFFFu}, {"rmap", 0x01},   {"runit", 0x02}, {"rportal", 0x04},
    {"rtrap", 0x08},      {"rfount", 0x10}, {"ritem", 0x20},
};

// A boss with at least 1 HP is still on the floor.
bool boss_on_floor(system_t::implement_t& battle) {
  // HP can be fractional: a boss at 0.5 no longer counts as being on the floor.
  for (const auto& [id, unit] : battle.units)
    if (unit && (unit->type & unit::type_word::kBoss) && unit->hp() >= 1.0) return true;
  return false;
}

}  // namespace console_words_local

// A true return settles the pass with answer as its outcome. On false, answer is left as the
// caller set it.
bool main_t::console_words(control_t& control, bool& answer) {
  if (const int32_t jump = console_floor_jump(control); jump != 0) {
    // A refused jump also ends the pass, with a false answer, so its text isn't tried against the
    // words below.
    answer = jump > 0;
    return true;
  }
  if (TypedTextEndsWith("log")) {
    console_echo("@LOG");
    write_state_dump();
    console_sound("se001");
    // The dump changes nothing on the floor, so fresh_keys stays set and the answer is false.
    answer = false;
    return true;
  }
  if (TypedTextEndsWith("lose")) {
    // The boss is looked for before console_end ends the floor. The marker is written afterwards
    // because console_end doesn't set it.
    const bool boss = console_words_local::boss_on_floor(*system);
    console_end(control, console_words_local::kLose, console_words_local::kNextExit, "@LOSE");
    data::result_section().for_write().marker = boss;
    answer = true;
    return true;
  }
  // Esc and out carry the value 0, which console_end takes as leaving result.value alone; only
  // next names an exit.
  static const struct {
    const char* word;
    int32_t kind;
    int32_t value;
    const char* echo;
  } kEnds[] = {{"esc", console_words_local::kEscape, 0, "@ESC"},
               {"out", console_words_local::kOut, 0, "@OUT"},
               {"next", console_words_local::kMoveOn, console_words_local::kNextExit, "@NEXT"}};
  for (const auto& end : kEnds) {
    if (!TypedTextEndsWith(end.word)) continue;
    console_end(control, end.kind, end.value, end.echo);
    answer = true;
    return true;
  }
  if (TypedTextEndsWith("win")) {
    // Win may or may not end the floor, so the answer comes from console_win, but no later word is
    // tried in either case.
    answer = console_win(control);
    return true;
  }

  // The words below go on to the later tests.
  const auto player = system->player_unit();
  if (TypedTextEndsWith("save")) {
    // A reference to the switch itself, so the change is what save_after_command reads next time.
    int32_t& on = auto_save_switch();
    on = on ? 0 : 1;
    console_echo(on ? "@SAVE on " : "@SAVE off");
    console_sound(on ? "se001" : "se002");
  }
  for (const console_words_local::reveal_word_t& reveal : console_words_local::kRevealWords) {
    if (!TypedTextEndsWith(reveal.word)) continue;
    console_reveal(reveal.word, reveal.bits);
    control.fresh_keys = false;
    // One reveal word at most is handled in a pass. The keys are spent even if console_reveal
    // finds no general state to change.
    break;
  }
  if (TypedTextEndsWith("cure")) {
    console_echo("@CURE");
    console_restore(control);
  }
  if (TypedTextEndsWith("full")) {
    console_echo("@FULL");
    if (player) {
      // The player goes to the configured level cap, or to 99 when the setting gives none; the
      // valets below go to a fixed 99.
      player->set_pc_level(
          config_int(console_words_local::kLevelCapConfig, console_words_local::kLevelCapDefault));
      if (screen) driver::push(screen->driver_b(), screen->change_lv(player->level()));
    }
    system->for_each_valet([&](const system_t::implement_t::valet_ptr& valet) {
      valet->set_level(console_words_local::kValetLevel);
      if (screen) driver::push(screen->driver_b(), screen->set_valet_panel(valet->id(), valet->valet_id, 0));
    });
    const int32_t cap = data::max_level(console_words_local::kValetKind);
    // The ids are copied out first, so that fetching records for writing doesn't happen while the
    // collection is being walked.
    std::vector<int32_t> owned;
    for (const auto& entry : data::valets()) owned.push_back(entry.first);
    for (const int32_t id : owned) {
      // Covers each owned valet, also those without a unit on the floor, which the loop above
      // can't reach. The limit passed on is at least 99: a cap of 70 becomes 99 and a cap of 120
      // stays, while the level asked for is 99 both times.
      if (data::valet_t* record = data::find_valet_for_write(id))
        data::apply_level(*record, console_words_local::kValetLevel,
                          std::max(cap, console_words_local::kValetLevel), 0);
    }
    if (screen) screen->update_valet();
    // Comes last, so that HP and points are filled to the maximums of the new levels.
    console_restore(control);
  }
  if (TypedTextEndsWith("dying")) {
    console_echo("@DYING");
    if (player) {
      player->set_hp(1.0, false);
      if (screen) {
        // The unit's HP is already 1 here, so the gauge and the footer are sent the new state;
        // they are the same two updates that the restore shows.
        const double maximum = player->max_hp();
        driver::push(screen->driver_b(),
                     screen->change_pc_hp({true, static_cast<int32_t>(maximum)},
                                          static_cast<int32_t>(player->clamp_to_hp(maximum))));
        driver::push(screen->driver_b(), screen->footer_update(player->id(), player->label().to_std_string(),
                                                               player->in_pinch(), player->hp(), maximum));
      }
    }
    control.fresh_keys = false;
    console_sound("se001");
  }
  if (TypedTextEndsWith("barely")) {
    console_echo("@BARELY");
    // Touches only valets with a unit on the floor. Unlike console_restore, it leaves the stored
    // HP of absent party members as it is.
    system->for_each_valet([&](const system_t::implement_t::valet_ptr& valet) {
      valet->set_hp(1.0, false);
      // Ends this valet's callback only, so the rest still drop to 1 HP without a screen.
      if (!screen) return;
      driver::push(screen->driver_b(),
                   screen->change_valet_hp(valet->id(), true, static_cast<int32_t>(valet->hp()),
                                           static_cast<int32_t>(valet->max_hp())));
      driver::push(screen->driver_b(),
                   screen->footer_update(valet->id(), valet->label().to_std_string(), valet->in_pinch(),
                                         valet->hp(), valet->max_hp()));
    });
    control.fresh_keys = false;
    console_sound("se001");
  }
  if (TypedTextEndsWith("flabby")) {
    console_echo("@FLABBY");
    if (player) {
      unit::set_player_mp(0);
      if (screen)
        driver::push(screen->driver_b(), screen->change_mp(unit::player_mp(), unit::player_max_mp()));
    }
    control.fresh_keys = false;
    console_sound("se001");
  }
  if (TypedTextEndsWith("denied")) {
    console_echo("@DENIED");
    // The raw store is tested, so points already at 0 or below are neither written nor shown
    // again. The sound plays all the same.
    if (player && unit::player_dp_raw() > 0) {
      unit::set_player_dp(0);
      if (screen) driver::push(screen->driver_b(), screen->change_dp(unit::player_dp_capped(*player)));
    }
    control.fresh_keys = false;
    console_sound("se001");
  }
  if (TypedTextEndsWith("hungry")) {
    console_echo("@HUNGRY");
    if (player) {
      unit::set_player_tp(0);
      if (screen)
        driver::push(screen->driver_b(),
                     screen->change_tp(unit::player_tp(), config_int(console_words_local::kMaxTpConfig,
                                                                     console_words_local::kMaxTpDefault)));
    }
    control.fresh_keys = false;
    console_sound("se001");
  }
  const bool spup = TypedTextEndsWith("spup");
  // Tested only when spup didn't match, so one pass moves the maximum in one direction.
  const bool spdn = !spup && TypedTextEndsWith("spdn");
  if (spup || spdn) {
    console_echo(spup ? "@SPUP" : "@SPDN");
    const int32_t max = data::get_ivalue(data::kMaxMp);
    // Steps by 2 and stops at 2 on the way down: 10 becomes 12 or 8, and 3 becomes max(1, 2) = 2.
    data::set_ivalue(data::kMaxMp, spup ? max + console_words_local::kMaxMpStep
                                        : std::max(max - console_words_local::kMaxMpStep,
                                                   console_words_local::kMaxMpFloor));
    if (player) {
      // Stores the current MP again as its getter reports it, so that the stored number follows a
      // lowered maximum, as in console_restore.
      unit::set_player_mp(unit::player_mp());
      if (screen)
        driver::push(screen->driver_b(), screen->change_mp(unit::player_mp(), unit::player_max_mp()));
    }
    control.fresh_keys = false;
    console_sound("se001");
  }
  if (TypedTextEndsWith("sweetfruit")) {
    console_echo("@SWEETFRUIT");
    // Stays false without a player, without a unit record for the fruit or when the drop gives
    // back no object; each of these ends in the refusal sound.
    bool placed = false;
    if (player) {
      if (const data::unit_record_t record = data::find_unit_record(console_words_local::kSweetFruit)) {
        data::item_t item(record, 0);
        item.set_count(1);
        // The fruit is dropped at the x0, y0 corner of the player's area.
        const h_rect_t<int>& at = player->area();
        placed = static_cast<bool>(system->drop_item(record, {at.x0, at.y0}, item, {}, true).object);
      }
    }
    if (placed && screen) screen->update_marker_now();
    control.fresh_keys = false;
    console_sound(placed ? "se001" : "se003");
  }
  if (TypedTextEndsWith("itm")) {
    console_echo("@ITM");
    system->add_initial_item(false);
    if (screen) screen->update_marker_now();
    control.fresh_keys = false;
    console_sound("se001");
  }
  if (TypedTextEndsWith("trp")) {
    console_echo("@TRP");
    const data::floor_record_t variant = system->floor_variant(true);
    // An empty variant is passed as null. Otherwise the pointer is to the local record above,
    // which lives until this call returns.
    system->add_traps(variant ? &variant : nullptr, 1, false, false, false, {});
    if (screen) screen->update_marker_now();
    control.fresh_keys = false;
    console_sound("se001");
  }
  if (TypedTextEndsWith("route")) {
    console_echo("@ROUTE");
    if (player && system->stratum && cursor) {
      const h_rect_t<int>& at = player->area();
      const stratum::grid_no from = stratum::cell_index({at.x0, at.y0});
      const stratum::grid_no to = stratum::cell_index({cursor->cell_x, cursor->cell_z});
      // Needs a player and a cursor on valid cells. The route is computed and its result dropped
      // on purpose, so this code moves no unit along it.
      if (from != stratum::no_cell && to != stratum::no_cell) (void)system->stratum->route(from, to, {});
    }
    control.fresh_keys = false;
    console_sound("se001");
  }
  const bool lvu = TypedTextEndsWith("lvu");
  const bool lvd = !lvu && TypedTextEndsWith("lvd");
  if (lvu || lvd) {
    // From here on debug_command accepts uu and nn without the held key, so further steps need
    // only two letters.
    if (system->general) system->general->level_latch = true;
    console_level(control, lvu ? 1 : -1, lvu ? "@LVU" : "@LVD");
  }
  // Also reached after a word has acted, so debug_command still tests the cancel in the same pass.
  return false;
}

// Tries two ways to win. If a warp anchor is found, the floor ends through it; otherwise the rules
// are asked for massacre orders, which are played while the floor goes on, so the answer is false.
bool main_t::console_win(control_t& control) {
  warp_anchor_t request;
  // The search starts from the exit code now in the battle result, but what gets stored below is
  // the code of the anchor that was found.
  request.code = data::result().value;
  const warp_anchor_t found = system->find_warp_anchor(request);
  if (found.object) {
    data::battle_result_t& result = data::result_section().for_write();
    result.result = console_words_local::kMoveOn;
    result.value = found.code;
    console_echo("@WIN");
    control.fresh_keys = false;
    console_sound("se001");
    suicide();
    return true;
  }
  const act::order_list_t orders =
      call_or(rules_table().massacre_orders, act::order_list_t{}, static_cast<system_t&>(*system));
  // No orders means that there was nothing to carry out: the word is refused and the battle result
  // stays unchanged.
  if (orders.empty()) {
    console_sound("se003");
    return false;
  }
  console_echo("@WIN massacre");
  if (screen) call_or(presentation_table().run_orders, std::shared_ptr<driver::node_t>(), *screen, orders);
  console_sound("se001");
  return false;
}

void main_t::console_reveal(const char* word, uint32_t bits) {
  if (!system->general) return;
  // A reference into the general state, so the changes below are what recompute_reveal works from.
  uint32_t& source = system->general->word(console_words_local::kConsoleSource);
  // opm clears the word if any bit is set and fills it only from 0, so 0x05 becomes 0 and the next
  // opm sets all bits. The other words flip their own bit: rportal turns 0x05 into 0x01 and leaves
  // the rest alone.
  if (bits == 0xFFFFFFFFu)
    source = source ? 0 : bits;
  else
    source ^= bits;
  // Read after the change, so the echo and the sound tell the new state.
  const bool on = (source & bits) != 0;
  // Must come before the screen update, which shows the combined bits.
  system->recompute_reveal();
  if (screen) {
    driver::push(screen->driver_b(), screen->set_marker_visible(system->general->combined()));
    driver::push(screen->driver_b(), screen->update_marker());
  }
  // The longest word, rportal, needs 10 bytes with its sign, space and end; snprintf would cut a
  // longer one to fit.
  char echo[32];
  std::snprintf(echo, sizeof echo, "@%s ", word);
  console_echo((std::string(echo) + (on ? "on " : "off")).c_str());
  console_sound(on ? "se001" : "se002");
}

}  // namespace plovik::battle
