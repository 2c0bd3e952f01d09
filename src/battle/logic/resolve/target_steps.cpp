// The reach of a use, the target row it takes, the target order, the
// participants and the rule kinds of its rows.
#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/kinds/kind_factory.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/discard_orders.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/resolve/resolution.h"
#include "battle/logic/use/skill_rows.h"
#include "battle/unit/unit.h"
#include "stratum/grid/coordinates.h"

namespace plovik::battle::logic {
namespace {

constexpr int32_t kRandomAreaA = 0x220000f6;
constexpr int32_t kRandomAreaB = 0x220000f7;
constexpr int32_t kSilentMessage = 202;
constexpr int32_t kBadConditionPassive = 114;
constexpr int32_t kHugPassive = 120;
constexpr int32_t kAttackCode = 2;

// Edges are half-open, so areas that merely touch do not overlap: x spans 3..4 and 4..5 fail the
// second test, since 4 < 4 is false.
bool overlaps(const area_t& a, const area_t& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Squared distance of two area centres; NaN when a coordinate is unset.
float centre_distance(const area_t& a, const area_t& b) {
  const stratum::float_point_t ca = stratum::center_of(a);
  const stratum::float_point_t cb = stratum::center_of(b);
  const float dx = ca.x - cb.x;
  const float dy = ca.y - cb.y;
  return dx * dx + dy * dy;
}

random_source_t use_random(resolution_t& r) {
  return random_source_t(r.effective ? r.effective.range_id() : 0, r.user);
}

// Tries the cases from the strongest to the weakest: no rows, a single row without units, a row
// over the aimed unit, the row nearest the user, and last the first row. Only the aimed and the
// nearest case write r.targets; the others leave it as it was.
void choose_row(resolution_t& r) {
  std::vector<target_row_t>& rows = r.reach.rows;
  const auto take = [&](const target_row_t& row, bool with_units) {
    r.row_chosen = true;
    r.chosen_area = row.area;
    r.chosen_cells = row.cells;
    if (with_units) r.targets = row.units;
  };
  if (rows.empty()) {
    // row_chosen stays untouched here, which tells the user's own area apart from an area taken
    // from a row.
    r.chosen_area = r.user.area();
    return;
  }
  if (rows.size() == 1 && rows[0].units.empty()) {
    take(rows[0], false);
    return;
  }
  if (const std::shared_ptr<unit::unit_t> aimed = r.use.target.lock()) {
    // Among rows with units that overlap the aimed unit's area, the largest group wins, and the
    // strict comparison keeps the earlier row on a tie: counts 2, 3, 3 pick the second row. With
    // no match the distance test below decides.
    const target_row_t* best = nullptr;
    for (const target_row_t& row : rows)
      if (!row.units.empty() && overlaps(row.area, aimed->area()) &&
          (!best || row.units.size() > best->units.size()))
        best = &row;
    if (best) {
      take(*best, true);
      return;
    }
  }
  const target_row_t* nearest = nullptr;
  float best_distance = std::numeric_limits<float>::infinity();
  for (const target_row_t& row : rows) {
    const float d = centre_distance(row.area, r.user.area());
    // A NaN distance fails this comparison, so a row with an unset coordinate cannot become the
    // nearest. If every row fails, the first one still gives its area and cells, but no targets.
    if (d < best_distance) {
      best_distance = d;
      nearest = &row;
    }
  }
  if (nearest)
    take(*nearest, true);
  else
    take(rows[0], false);
}

}  // namespace

void find_targets(resolution_t& r) {
  const data::skill_record_t eff = r.effective;
  range_key_t key;
  bool line = row_flag(eff, 80, 0x40);
  if (row_flag(r.use.record, 80, 0x80) && (ally_flags(r.user) & 0x01) && r.user.has_attack_range())
    key = attack_key(r.user);
  // Must be settled before resolve_range runs, because it also becomes flags.keep_target.
  r.show = (r.forced || (eff && (eff.range_id() == kRandomAreaA || eff.range_id() == kRandomAreaB)) ||
            r.args.warping)
               ? 1
               : 0;
  resolve_flags_t flags;
  flags.keep_target = r.show != 0;
  flags.own_choice = r.confusion.has_confusion != 0;
  r.reach = resolve_range(r.use.record, &key, line, r.user, r.user.dir, flags, use_random(r));

  if (r.use.is_item_use())
    for (target_row_t& row : r.reach.rows) {
      const bool inside = std::any_of(row.units.begin(), row.units.end(), [&](const auto& unit) {
        return unit && overlaps(unit->area(), row.area);
      });
      // Only the units go; the row stays, so its area and cells can still be chosen. This has to
      // precede choose_row, which tests for rows without units.
      if (!inside) row.units.clear();
    }

  r.rows = skill_rows(eff);
  choose_row(r);
  // The aim area: a dash stops before it, the presentation aims from it.
  if (r.act) r.act->origin_area = r.chosen_area;
  // Done after choose_row, so the chosen area and cells remain although nobody is targeted.
  if (r.use.cause && r.use.targets_wanted == 0) r.targets.clear();
  if (r.silent) {
    const bool noticed = std::any_of(r.targets.begin(), r.targets.end(), [](const auto& unit) {
      return unit && !(unit->race.flags(70 - 68) & 0x02);
    });
    if (noticed) {
      auto line_order = std::make_unique<act::show_log_t<0>>(unit_message(kSilentMessage, r.user));
      r.act->orders.insert(r.act->orders.begin(), std::move(line_order));
    }
  }
}

void make_participants(resolution_t& r) {
  // A display object the battle holds goes with this use.
  if (r.battle.pending_display) {
    if (row_flag(r.use.record, 80, 0x80))
      r.act->push<act::discard_object_t<3>>(std::move(r.battle.pending_display));
    else
      r.act->push<act::discard_object_t<2>>(std::move(r.battle.pending_display));
    // Leaves the battle holding nothing, so the next use does not discard the same object again.
    r.battle.pending_display.reset();
  }
  // Farthest first; an unset coordinate (NaN) sorts last so the order stays strict.
  const area_t from = r.user.area();
  // Squared distances 1, 9, NaN, 4 become 9, 4, 1, NaN; equal distances keep the order they had.
  // The sort has to come before the participants are made, since they are created in this order.
  std::stable_sort(r.targets.begin(), r.targets.end(), [&](const auto& a, const auto& b) {
    const float da = centre_distance(a->area(), from);
    const float db = centre_distance(b->area(), from);
    if (std::isnan(da) || std::isnan(db)) return !std::isnan(da) && std::isnan(db);
    return da > db;
  });
  if (row_flag(r.effective, 79, 0x20)) std::reverse(r.targets.begin(), r.targets.end());

  r.parts.reserve(r.targets.size() + 10);
  for (const auto& target : r.targets) r.parts.push_back(std::make_unique<participant_t>(target));
  r.user_part = std::make_unique<participant_t>(r.user_ref);
  r.processed = 1;
  const data::skill_record_t item = r.use.is_item_use() ? r.use.record : data::skill_record_t{};

  bool inflict = false;
  for (const data::skill_record_t row : r.rows) {
    // A row for which the factory returns no kind is skipped here, yet still takes part in the
    // inflict test below.
    if (kind_ptr kind = make_logic_action(r.act.get(), r.user_part.get(), &r.use, row, item))
      r.kinds.push_back(std::move(kind));
    if (!inflict && row.type() == kAttackCode) {
      // Selects which bit of the attack parameter asks for the extra row. A parameter of 0x2
      // counts only when all four conditions hold, and 0x1 only when one fails. Once a row has set
      // inflict, later rows are not tested.
      const bool second_bit = (r.user.race.flags(72 - 68) & 0x40) && row_flag(r.use.record, 80, 0x80) &&
                              !r.use.is_item_use() && !r.use.cause;
      inflict = (row.int_param(0) & (second_bit ? 0x2 : 0x1)) != 0;
    }
  }
  // Adds a kind that no row of the record asked for. It does nothing when the hook is unset or
  // returns no kind.
  const auto add = [&](data::skill_record_t row) {
    if (!resolve_hooks().added_kind) return;
    if (kind_ptr kind = resolve_hooks().added_kind(r.act.get(), r.user_part.get(), &r.use, row, item))
      r.kinds.push_back(std::move(kind));
  };
  if (inflict) add(inflict_row());
  const bool bad = r.user.has_passive(kBadConditionPassive) ||
                   std::any_of(r.targets.begin(), r.targets.end(),
                               [](const auto& unit) { return unit->has_passive(kBadConditionPassive); });
  if (bad) add(bad_condition_row());
  if (r.user.has_passive(kHugPassive)) add(hug_row());

  for (const kind_ptr& kind : r.kinds)
    if (kind->row.type() == kAttackCode && (kind->row.int_param(0) & 0x1000)) {
      // Moves the parts whose unit has ally bit 0x02 to the front, with both groups keeping their
      // distance order. One pass is enough however many kinds ask for it, hence the break.
      std::stable_partition(r.parts.begin(), r.parts.end(),
                            [](const auto& p) { return (ally_flags(*p->unit_ptr) & 0x02) != 0; });
      break;
    }
  // Takes raw pointers only after the partition, so r.all has the final order; r.parts keeps the
  // ownership.
  for (const auto& part : r.parts) r.all.push_back(part.get());
}

}  // namespace plovik::battle::logic
