// The facade's "btEffect" effects, drawn from a user to its targets, and the
// record's timing.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "battle/geometry/area_geometry.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/effects/effects.h"
#include "battle/interface/effects/spawn.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "core/graphic/projection.h"
#include "data/records.h"
#include "data/tables.h"
#include "plib/chance_engine.h"
#include "plib/saturate.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/directions.h"

namespace plovik::Interface {

namespace between_parts {

namespace flag = data::effect_flag;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// How far both ends are pulled towards the camera.
constexpr float kPull = 0.5f;

// One parameter word of a request: an integer or a float's bits.
struct word_t {
  uint32_t bits = 0;
  bool integer = false;

  static word_t of(int32_t v) { return {std::bit_cast<uint32_t>(v), true}; }
  static word_t of(float v) { return {std::bit_cast<uint32_t>(v), false}; }
  // -v in the word's own type; an integer wraps as the machine's negation.
  word_t negated() const { return {integer ? 0u - bits : bits ^ 0x80000000u, integer}; }
};

word_t as_word(double value, bool integer) {
  return integer ? word_t::of(saturate_int32(value)) : word_t::of(saturate_float(value));
}

// A radius that is 0 or not given moves nothing.
bool given(float radius) { return radius != 0.0f && !std::isnan(radius); }
// A height in cells as world units; not given is 0.
float cells_high(float height) { return std::isnan(height) ? 0.0f : height * 5.0f; }

struct pair_t {
  D3DXVECTOR3 start{0, 0, 0};
  D3DXVECTOR3 end{0, 0, 0};
};

// Everything the command keeps: the pairs, their order and the values every
// request takes.
struct plan_t {
  int32_t id = 0;
  uint8_t flags_b = 0;
  uint8_t flags_c = 0;
  float height_offset = 0.0f;
  float size = 0.0f;
  float extra_rotation = 0.0f;
  float default_rotation = 0.0f;
  word_t first;
  word_t second;
  std::vector<pair_t> pairs;
};

// The grid points the record aims at: the user's own centre, the cells, the
// second list or the first (a missing point is skipped).
std::vector<float_point_t> targets_of(data::effect_record_t record, const area_t& user,
                                      const std::vector<const float_point_t*>& first,
                                      const std::vector<const float_point_t*>& second,
                                      const std::vector<cell_t>& cells) {
  std::vector<float_point_t> out;
  if (record.flags_a() & flag::kOwnPoint) {
    out.push_back(stratum::center_of(user));
  } else if (record.flags_b() & flag::kGridPoints) {
    out.reserve(cells.size());
    for (const cell_t& cell : cells) out.push_back(stratum::to_float_point(cell));
  } else {
    const std::vector<const float_point_t*>& list =
        (record.flags_b() & flag::kSecondTargets) ? second : first;
    out.reserve(list.size());
    for (const float_point_t* point : list)
      if (point) out.push_back(*point);
  }
  return out;
}

// The grid direction from start to end; for ends closer than 0.1 the user's
// facing (none above 7).
float direction_of(const float_point_t& start, const float_point_t& end, int32_t facing) {
  const float dx = end.x - start.x, dy = end.y - start.y;
  if (std::sqrt(dx * dx + dy * dy) > 0.1f) return std::atan2(dy, dx);
  if (facing < 0 || facing > 7) return kNaN;
  return static_cast<float>(facing) * (2.0f * kPi / 8.0f) - kPi / 2.0f;
}

pair_t pair_of(data::effect_record_t record, const float_point_t& centre, const float_point_t& target,
               int32_t facing) {
  float_point_t start = centre, end = target;
  const float direction = direction_of(start, end, facing);
  if (given(record.start_radius())) {
    const float turn = direction + record.start_angle();
    start.x += std::cos(turn) * record.start_radius();
    start.y += std::sin(turn) * record.start_radius();
  }
  const float start_height = cells_high(record.start_height());
  float end_height = cells_high(record.end_height());
  if (record.flags_b() & flag::kEndAtCellEdge) {
    // Out of the start cell in the end direction: its edge lies further
    // along a diagonal.
    const float turn = direction + record.end_angle();
    const float reach =
        record.end_radius() / std::max(std::fabs(std::cos(direction)), std::fabs(std::sin(direction)));
    end = {start.x + std::cos(turn) * reach, start.y + std::sin(turn) * reach};
    end_height += start_height;
  } else if (given(record.end_radius())) {
    const float turn = direction + record.end_angle();
    end.x += std::cos(turn) * record.end_radius();
    end.y += std::sin(turn) * record.end_radius();
  }
  pair_t pair{stratum::world_of_float_point(start, start_height),
              stratum::world_of_float_point(end, end_height)};
  if (record.flags_a() & flag::kSwapEnds) std::swap(pair.start, pair.end);
  return pair;
}

plan_t plan_of(data::effect_record_t record, const area_t& user, int32_t facing,
               const std::vector<float_point_t>& targets, double value) {
  const uint8_t a = record.flags_a(), b = record.flags_b();
  plan_t plan;
  plan.id = record.effect();
  plan.flags_b = b;
  plan.flags_c = record.flags_c();
  plan.height_offset = std::isnan(record.height_offset()) ? 0.0f : record.height_offset();
  const bool first_integer = (a & flag::kFirstInteger) != 0;
  if (b & flag::kFirstZero) {
    plan.first = as_word(0.0, first_integer);
  } else if (b & flag::kRandomFirst) {
    // A fresh word of the screen's generator: as is, or over 2^31 in [0, 1).
    const uint32_t drawn = effect_placement_random().next();
    plan.first = first_integer ? word_t::of(static_cast<int32_t>(drawn))
                               : word_t::of(static_cast<float>(drawn) / 2147483648.0f);
  } else if (a & flag::kCallerValue) {
    plan.first = as_word(value, first_integer);
  } else {
    plan.first = as_word(record.first_param(), first_integer);
  }
  plan.second = as_word(record.second_param(), (a & flag::kSecondInteger) != 0);
  plan.size = record.size();
  if (a & flag::kSizePerTarget) plan.size *= static_cast<float>(targets.size());
  plan.extra_rotation = (b & flag::kTurnedAround) ? kPi : 0.0f;
  plan.default_rotation = stratum::dir_angle(stratum::dir_offset(facing));
  const float_point_t centre = stratum::center_of(user);
  plan.pairs.reserve(targets.size());
  for (const float_point_t& target : targets) plan.pairs.push_back(pair_of(record, centre, target, facing));
  return plan;
}

// The request of one pair as the camera stands now.
core::layer3d::effect_request_t request_of(const plan_t& plan, const pair_t& pair) {
  D3DXVECTOR3 position = pair.end, position2 = pair.start;
  position.y += plan.height_offset;
  position2.y += plan.height_offset;
  const float dx = pair.end.x - pair.start.x, dz = pair.end.z - pair.start.z;
  const float rotation =
      (dx == 0.0f && dz == 0.0f ? plan.default_rotation : std::atan2(dx, dz)) + plan.extra_rotation;
  float size = plan.size;
  float unused = 1.0f;
  graphic::project_to_screen(position2, unused, kPull);
  graphic::project_to_screen(position, size, kPull);

  core::layer3d::effect_request_t request = bare_request(plan.id, position, size);
  request.position2[0] = position2.x;
  request.position2[1] = position2.y;
  request.position2[2] = position2.z;
  request.rotation = rotation;
  request.size2[0] = request.size2[1] = size;
  word_t first = plan.first, second = plan.second;
  const bool mirror_first = (plan.flags_b & flag::kMirrorFirst) != 0;
  const bool mirror_second = (plan.flags_c & flag::kMirrorSecond) != 0;
  if ((mirror_first || mirror_second) && std::remainder(rotation, 2.0f * kPi) < 0.0f) {
    if (mirror_first) first = first.negated();
    if (mirror_second) second = second.negated();
  }
  request.params[0] = 0;
  request.params[1] = std::bit_cast<int32_t>(first.bits);
  request.real_param = std::bit_cast<float>(second.bits);
  return request;
}

void spawn_pair(const plan_t& plan, size_t index, core::core_t* core) {
  const core::layer3d::effect_request_t request = request_of(plan, plan.pairs[index]);
  // The flash reads the first parameter's word as a float even when the
  // record made it an integer, whose bits then make a tiny number: an
  // integer first parameter never asks for the strong flash.
  start_effect(request, core, std::bit_cast<float>(request.params[1]) > 0.1f);
}

// Only one pair sounds: the first, after the others spawned in silence, or
// (spawning the last first) the last, before the others in silence from the
// second-to-last down.
void spawn_plan(const plan_t& plan, core::core_t* core) {
  const size_t count = plan.pairs.size();
  if (count == 0) return;
  if (plan.flags_b & flag::kLastFirst) {
    spawn_pair(plan, count - 1, core);
    if (count > 1)
      spawn_with(spawn_sound_t::silent, [&] {
        for (size_t i = count - 1; i-- > 0;) spawn_pair(plan, i, core);
      });
    return;
  }
  if (count > 1)
    spawn_with(spawn_sound_t::silent, [&] {
      for (size_t i = 1; i < count; ++i) spawn_pair(plan, i, core);
    });
  spawn_pair(plan, 0, core);
}

}  // namespace between_parts

std::array<double, 4> effect_timing(int32_t effect_id, const area_t& user, const float_point_t& target) {
  const data::effect_record_t record = data::find_effect_record(effect_id);
  if (!record) return {0.0, 0.0, 0.0, 0.0};
  std::array<double, 4> times{record.base_time(), record.phase_time(0), record.phase_time(1),
                              record.phase_time(2)};
  if (record.flags_a() & data::effect_flag::kTimedByDistance) {
    const D3DXVECTOR3 from = stratum::world_of_rect(user, 0.0f);
    const D3DXVECTOR3 to = stratum::world_of_float_point(target, 0.0f);
    const double dx = static_cast<double>(to.x) - from.x, dz = static_cast<double>(to.z) - from.z;
    double travel = std::sqrt(dx * dx + dz * dz) / 5.0 * times[0];
    // A point not given is no way to travel.
    if (std::isnan(travel)) travel = 0.0;
    times[0] = travel;
    for (size_t i = 1; i < times.size(); ++i) times[i] += travel;
  }
  return times;
}

auto screen_t::effect_between(int32_t effect_id, area_t user, int32_t facing,
                              const std::vector<const float_point_t*>& first,
                              const std::vector<const float_point_t*>& second,
                              const std::vector<cell_t>& cells, double value) -> command_t {
  implement_t* body = body_ptr_;
  const data::effect_record_t record = data::find_effect_record(effect_id);
  if (!record) return make_command<callback_t>(body, completion_t());
  between_parts::plan_t plan = between_parts::plan_of(
      record, user, facing, between_parts::targets_of(record, user, first, second, cells), value);
  core::core_t* core = core_;
  return make_command<callback_t>(body,
                                  [plan = std::move(plan), core] { between_parts::spawn_plan(plan, core); });
}

auto screen_t::effect_between(int32_t effect_id, area_t user, int32_t facing,
                              const std::vector<const float_point_t*>& first,
                              const std::vector<const float_point_t*>& second,
                              const std::vector<cell_t>& cells) -> command_t {
  // Timed towards the nearest target (the first of equally near ones), or
  // the user's own point without one.
  const float_point_t centre = stratum::center_of(user);
  float_point_t nearest = centre;
  if (const data::effect_record_t record = data::find_effect_record(effect_id)) {
    double best = 0.0;
    bool found = false;
    for (const float_point_t& target : between_parts::targets_of(record, user, first, second, cells)) {
      const double dx = static_cast<double>(target.x) - centre.x,
                   dy = static_cast<double>(target.y) - centre.y;
      const double d = dx * dx + dy * dy;
      if (!found || battle::distance_less(d, best)) {
        nearest = target;
        best = d;
        found = true;
      }
    }
  }
  const double value = effect_timing(effect_id, user, nearest)[0];
  return effect_between(effect_id, user, facing, first, second, cells, value);
}

}  // namespace plovik::Interface
