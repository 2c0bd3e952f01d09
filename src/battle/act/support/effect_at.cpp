/*
 * Places one effect on one or more units through the facade's effect operation. The single-unit
 * forms pass a unit id and area directly. The forms for several spots go through effect_over,
 * which hands over strided pointers into the spot array itself, so no separate id or area lists
 * are built.
 */
#include "battle/act/support/effect_at.h"

#include <array>
#include <cstddef>

#include "battle/battle_screen.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/unit/unit.h"

namespace plovik::battle::act {

// The multi-target effect reads the unit ids and the areas straight out of
// spot arrays, 20 bytes apart.
static_assert(sizeof(spot_t) == 20 && offsetof(spot_t, unit) == 0 && offsetof(spot_t, area) == 4,
              "a spot is a unit id and four area words");
static_assert(sizeof(area4_t) == 16);
constexpr size_t kSpotStride = sizeof(spot_t);

namespace {

node_ptr effect_over(Interface::interface_t& screen, int32_t effect, const area4_t& source,
                     const spot_t* spots, size_t count) {
  // The spot's unit word is the unit id read as unsigned, as the facade takes it.
  const auto* units = spots ? reinterpret_cast<const Interface::unit_id_t*>(&spots->unit) : nullptr;
  // Both pointers start inside the first spot and advance by the whole record: spot i has its id
  // at byte 20 * i and its area at 20 * i + 4, so spot 2 is read at 40 and 44.
  const area4_t* areas = spots ? &spots->area : nullptr;
  return screen.effect(effect, source, units, count, kSpotStride, areas, kSpotStride);
}

}  // namespace

node_ptr effect_at(Interface::interface_t& screen, int32_t effect, const spot_t& spot) {
  return screen.effect(effect, spot.area, static_cast<Interface::unit_id_t>(spot.unit), spot.area);
}

node_ptr effect_at(Interface::interface_t& screen, int32_t effect, unit::unit_t& unit) {
  return screen.effect(effect, unit.area(), unit.id(), unit.area());
}

node_ptr effect_at(Interface::interface_t& screen, int32_t effect, const spot_t& source, const spot_t& spot) {
  return screen.effect(effect, source.area, static_cast<Interface::unit_id_t>(spot.unit), spot.area);
}

node_ptr effect_at(Interface::interface_t& screen, int32_t effect, const area4_t& source, const spot_t& first,
                   const spot_t& second) {
  // The stride needs the spots side by side, so the two separate records are copied into one
  // array.
  const std::array<spot_t, 2> spots{first, second};
  return effect_over(screen, effect, source, spots.data(), spots.size());
}

node_ptr effect_at(Interface::interface_t& screen, int32_t effect, const action_t& action,
                   const std::vector<spot_t>& spots) {
  // An empty list gives null pointers and a count of 0, so no address is formed from a spot that
  // isn't there.
  return effect_over(screen, effect, action.user.area, spots.empty() ? nullptr : spots.data(), spots.size());
}

}  // namespace plovik::battle::act
