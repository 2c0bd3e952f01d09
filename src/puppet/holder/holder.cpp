/*
 * Picks the numbered direction variant of an animation that a figure shows, and brings animation
 * times into range. A play call goes through resolve, which derives direction_kind from the
 * variants present and then picks direction and side; refresh_direction later repeats only the
 * pick, when the view yaw, offset or facing has changed. Both write into one name buffer, so
 * prepare_variants must run before set_digit, and a returned variant name holds only until the
 * next write.
 */
#include "puppet/holder/holder.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "core/view/camera_snapshot.h"
#include "plib/xorshift.h"

namespace plovik::puppet {

namespace {

constexpr double kHalfTurn = std::numbers::pi;
constexpr double kFullTurn = 2 * std::numbers::pi;
// The side test of figures without a full set of directions keeps its answer
// within this margin of the edges.
constexpr double kSideMargin = kHalfTurn / 12;

// trunc of a non-negative quotient; NaN counts as 0.
int32_t direction_sector(double angle, double width) {
  const double q = angle / width;
  return q >= 0 && q < 64 ? static_cast<int32_t>(q) : 0;
}

// The kind-2 figures have diagonal variants only: an even direction moves
// onto a diagonal, the two on the axis of the view by the side seen before.
int32_t onto_diagonal(int32_t d, bool side) {
  switch (d) {
    case 0:
      return side ? 7 : 1;
    case 2:
      return 1;
    case 4:
      return side ? 5 : 3;
    case 6:
      return 7;
    default:
      return d;
  }
}

}  // namespace

holder_t::holder_t() : view_yaw(graphic::camera_snapshot.yaw) {}

holder_t::~holder_t() = default;

double wrap_radians(double angle) {
  double r = std::fmod(angle, kFullTurn);
  if (r < 0) r += kFullTurn;
  // Adding a full turn to a tiny negative remainder can round to exactly 2 pi, which is outside
  // the range and so becomes 0.
  return r >= kFullTurn ? 0.0 : r;
}

double wrap_time(double time, double length) {
  double r = std::fmod(time, length);
  if (r < 0) r += length;
  return r >= 0 && r < length ? r : 0.0;
}

double loop_start_time(double time, double length) {
  if (!(length > 0) || !std::isfinite(length)) return 0.0;
  // wrap_time never returns length itself, so the end of the pass needs its own branch. In a pass
  // of 1, a time of 2.5 starts at 0.5 and -0.25 at 0.75.
  if (time >= std::numeric_limits<double>::max()) return length;
  return time == time ? wrap_time(time, length) : 0.0;
}

void holder_t::prepare_variants(const name_t& name) {
  variants_.assign(name.c_str(), name.size());
  variants_ += digit_mode == 1 ? "_00" : "_0";
}

const char* holder_t::set_digit(int32_t digit) {
  variants_.back() = static_cast<char>('0' + digit);
  return variants_.c_str();
}

void holder_t::classify() {
  bool present[5];
  for (int32_t d = 0; d < 5; ++d) present[d] = has_animation(set_digit(d));
  int32_t kind = 0;
  // The full set comes first because it also meets the tests below. Each kind guarantees the
  // digits select_direction can pick for it: 1 and 3 for kind 2, and 0, 2 and 4 for kind 3.
  if (present[0] && present[1] && present[2] && present[3] && present[4])
    kind = 4;
  else if (present[1] && present[3])
    kind = 2;
  else if (present[0] && present[2] && present[4])
    kind = 3;
  else if (present[0])
    kind = 1;
  if (kind != direction_kind) direction = -1;
  direction_kind = kind;
}

void holder_t::select_direction() {
  const double theta = static_cast<double>(facing) - view_yaw + yaw_offset;
  seen_view_yaw = view_yaw;
  seen_offset = yaw_offset;
  seen_facing = facing;
  if (direction_kind == 0 || direction_kind == 1) {
    const double t = wrap_radians(theta);
    // side turns true only from 15 to 165 degrees and false only from 195 to 345. At 10 degrees
    // the earlier answer stays, so a figure near an edge does not flip back and forth.
    side = side ? (t >= kFullTurn - kSideMargin || t < kHalfTurn + kSideMargin)
                : (t >= kSideMargin && t < kHalfTurn - kSideMargin);
    direction = 0;
    return;
  }
  int32_t d;
  if (direction_kind == 3) {
    d = ((direction_sector(wrap_radians(theta + kHalfTurn / 4), kHalfTurn / 2) + 2) % 4) * 2;
  } else {
    // The added eighth of a half turn centres each 45 degree sector on its direction: theta 0
    // gives d 4, and theta 180 degrees gives d 0.
    d = (direction_sector(wrap_radians(theta + kHalfTurn / 8), kHalfTurn / 4) + 4) % 8;
    if (direction_kind == 2) d = onto_diagonal(d, side);
  }
  side = d > 4;
  // Directions 5 to 7 share digits 3 to 1 with side set, so d 7 becomes direction 1.
  direction = side ? 8 - d : d;
}

const char* holder_t::resolve(const name_t& name) {
  prepare_variants(name);
  classify();
  motion = name;
  select_direction();
  return direction_kind != 0 ? set_digit(direction) : name.c_str();
}

const char* holder_t::first_variant(const name_t& name) {
  prepare_variants(name);
  for (int32_t d : {1, 2, 3, 4, 0})
    if (has_animation(set_digit(d))) return variants_.c_str();
  return nullptr;
}

bool holder_t::refresh_direction() {
  view_yaw = graphic::camera_snapshot.yaw;
  if (view_yaw == seen_view_yaw && yaw_offset == seen_offset && facing == seen_facing) return false;
  const int32_t before = direction;
  select_direction();
  if (direction == before || direction_kind == 0 || direction < 0) return false;
  prepare_variants(motion);
  return has_animation(set_digit(direction));
}

double random_start_time(double length) {
  if (!(length > 0) || !std::isfinite(length)) return 0.0;
  // Seeded once from the program's seed; a zero state would stay zero.
  static uint64_t state = [] {
    const random_seed_t seed = make_random_seed();
    const uint64_t s = (static_cast<uint64_t>(seed.y) << 32) | seed.x;
    return s != 0 ? s : 0x9E3779B97F4A7C15ull;
  }();
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  const double u = static_cast<double>(state & 0xFFFFFFFFu) / 4294967296.0;
  return u * 0.75 * length;
}

}  // namespace plovik::puppet
