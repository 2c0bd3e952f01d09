// The warp: the party gathered and ordered before the targets, then each
// target's destination (beside the party member before it, the row's
// destination with its fallbacks, or a random place) and its log line.
#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "battle/logic/displacement/displacement_kinds.h"
#include "battle/logic/displacement/displacement_steps.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/relation/relation.h"
#include "battle/mode/battle_mode.h"
#include "battle/mode/unit_walk.h"
#include "battle/populate/random_places.h"
#include "battle/unit/lower.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_types.h"
#include "data/battle/btText.h"
#include "data/dungeon.h"
#include "data/random.h"

namespace plovik::battle::logic {
namespace warp_kind_local {

// Row +36: where the warp sends its targets.
enum : int32_t { kToExit = 1, kToWarpTraps = 2 };
// The floor-object type of the warp traps.
constexpr int32_t kWarpTrapType = 4;
// Random places keep this far from where the unit stood.
constexpr int32_t kRandomMargin = 3;
// Row byte +81 bit 0x02: the user's own warp takes the general line.
constexpr int kGeneralLineByte = 81 - 76;
constexpr uint8_t kGeneralLineBit = 0x02;
enum message_id : int32_t { kSelfWarp = 195, kSelfWarpAlt = 268, kFoeWarp = 168, kWarped = 169 };

// The dungeon record's warp engine: the fifth of its five further states.
uint32_t& warp_state() { return data::dungeon().touch().values_b[4]; }

size_t warp_draw(size_t count) {
  uint32_t& state = warp_state();
  Xorshift::xorshift_t<32> engine{state};
  engine.next();
  state = engine.x;
  return static_cast<size_t>(engine.x >> 1) % count;
}

cell_t top_left(const unit::object_t& object) { return {object.area().x0, object.area().y0}; }

bool takes(battle_t& battle, unit::unit_t& unit, cell_t cell) {
  if (cell == top_left(unit)) return true;
  placement_t request;
  request.record = unit.race ? unit.race.data() : nullptr;
  request.size = unit.size;
  request.kind = 1;
  return can_place(request, battle, cell);
}

// The row's destinations: the exit's cell, or every warp trap's.
std::vector<cell_t> named_destinations(battle_t& battle, int32_t mode) {
  std::vector<cell_t> cells;
  if (mode == kToExit) {
    if (const std::shared_ptr<unit::lower_t> exit = find_exit(battle)) cells.push_back(top_left(*exit));
  } else if (mode == kToWarpTraps) {
    for (const cell_index_t::entry_t& entry : battle.lowers.entries()) {
      const auto* trap = dynamic_cast<const unit::ltrap_t*>(entry.object.get());
      if (trap && trap->race && trap->race.type() == kWarpTrapType) cells.push_back(top_left(*trap));
    }
  }
  return cells;
}

// One of the named cells that takes the unit, else one of the 3 x 3 blocks
// around them; none when no cell does.
std::optional<cell_t> pick_named(battle_t& battle, unit::unit_t& unit, const std::vector<cell_t>& named) {
  std::vector<cell_t> open;
  for (const cell_t& cell : named)
    if (takes(battle, unit, cell)) open.push_back(cell);
  if (open.empty())
    for (const cell_t& cell : named)
      for (int32_t y = cell.y - 1; y <= cell.y + 1; ++y)
        for (int32_t x = cell.x - 1; x <= cell.x + 1; ++x)
          if (takes(battle, unit, {x, y})) open.push_back({x, y});
  if (open.empty()) return std::nullopt;
  if (open.size() == 1) return open.front();
  return open[warp_draw(open.size())];
}

// A room cell away from the unit's area, else away from the area itself,
// else where it stands.
cell_t random_place(battle_t& battle, unit::unit_t& unit) {
  const h_rect_t<int>& own = unit.area();
  const h_rect_t<int> grown{own.x0 - kRandomMargin, own.y0 - kRandomMargin, own.x1 + kRandomMargin,
                            own.y1 + kRandomMargin};
  for (const h_rect_t<int>& kept : {grown, own})
    if (const std::optional<grid_point_t> cell =
            place_random(battle, unit.race, unit.size, place_initial(battle, kept)))
      return *cell;
  return top_left(unit);
}

// Beside the nearest party member warped before this one in the use.
std::optional<cell_t> beside_party(battle_t& battle, act::action_t& act, const act::subject_t& subject,
                                   unit::unit_t& unit) {
  const auto own = std::find_if(act.subjects.begin(), act.subjects.end(),
                                [&](const act::subject_t& s) { return s.unit_id == subject.unit_id; });
  if (own == act.subjects.end()) return std::nullopt;
  for (auto it = std::make_reverse_iterator(own); it != act.subjects.rend(); ++it) {
    if (it->ally_flags == 0) continue;
    const auto found = battle.units.find(it->unit_id);
    if (found == battle.units.end() || !found->second) continue;
    const auto [cell, free] = cell_beside(unit, *found->second);
    if (free) return cell;
  }
  return std::nullopt;
}

}  // namespace warp_kind_local
using namespace warp_kind_local;

bool warp_t::before_compute(participant_list_t& all) {
  const auto in_party = [](const participant_t* p) { return p && p->unit_ptr && ally_flags(*p->unit_ptr); };
  if (!system || std::none_of(all.begin(), all.end(), in_party)) return true;

  std::vector<std::shared_ptr<unit::unit_t>> party;
  if (std::shared_ptr<unit::unit_t> player = system->player(); player && player->hp() >= 1.0)
    party.push_back(std::move(player));
  system->for_each_valet([&](const battle_t::valet_ptr& valet) {
    if (valet->hp() >= 1.0 && system->units.count(valet->id())) party.push_back(valet);
  });

  std::map<const unit::unit_t*, int32_t> number;
  for (const std::shared_ptr<unit::unit_t>& member : party) {
    number.emplace(member.get(), static_cast<int32_t>(number.size()) + 1);
    const bool listed = std::any_of(all.begin(), all.end(),
                                    [&](const participant_t* p) { return p && p->unit_ptr == member.get(); });
    if (listed) continue;
    added_.push_back(std::make_unique<participant_t>(member));
    all.push_back(added_.back().get());
  }
  const auto rank = [&](const participant_t* p) {
    const auto it = p ? number.find(p->unit_ptr) : number.end();
    return it == number.end() ? INT_MAX : it->second;
  };
  std::stable_sort(all.begin(), all.end(),
                   [&](const participant_t* a, const participant_t* b) { return rank(a) < rank(b); });
  return true;
}

bool warp_t::apply(act::subject_t& subject, participant_t& target) {
  unit::unit_t* moving = target.unit_ptr;
  if (!moving || moving->hp() < 1.0 || !act || !moving->owner) return false;
  battle_t& battle = *moving->owner;

  if (moving == battle.player().get())
    battle.lowers.for_each_on(
        moving->area(), [moving](const unit::lower_t& object) { return note_visible_trap(*moving, object); });

  if (ally_flags(*moving))
    if (const std::optional<cell_t> cell = beside_party(battle, *act, subject, *moving)) {
      place_moved_unit(*this, subject, target, *cell, move_form::warp);
      return true;
    }

  const std::vector<cell_t> named = named_destinations(battle, row.int_param(1));
  std::optional<cell_t> destination = named.empty() ? std::nullopt : pick_named(battle, *moving, named);
  if (!destination) destination = random_place(battle, *moving);
  place_moved_unit(*this, subject, target, *destination, move_form::warp);

  const bool own = user && user->unit_ptr == moving;
  const int32_t self_line = row.int_param(0);
  if (own && !(row.flags(kGeneralLineByte) & kGeneralLineBit) && (self_line == 2 || self_line == 3)) {
    log_unit_line(*act, line_timing::warp, self_line == 2 ? kSelfWarp : kSelfWarpAlt, *moving);
  } else if (own && foe_flags(*moving)) {
    log_unit_line(*act, line_timing::warp, kFoeWarp, *moving);
  } else {
    const wchar_t* colour = ally_flags(*moving)  ? unit::kPartyColour
                            : foe_flags(*moving) ? unit::kEnemyColour
                                                 : L"[]";
    log_unit_line(*act, line_timing::warp, kWarped, *moving, colour);
  }
  return true;
}

}  // namespace plovik::battle::logic
