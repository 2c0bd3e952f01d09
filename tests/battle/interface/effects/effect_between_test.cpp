// Effects drawn from a user to its targets: which targets, where both ends
// lie, the parameters and their mirroring, which pair sounds, the flash that
// effect number 65536 stands for, and the record's timing.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "battle/interface/effects/effects_fixture.h"
#include "plib/chance_engine.h"
#include "stratum/grid/coordinates.h"

namespace effect_between_test {

using namespace effects_fixture;
using plovik::Interface::cell_t;
using plovik::Interface::float_point_t;
namespace bit = plovik::data::effect_flag;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int32_t kId = 5;
constexpr int32_t kNumber = 201;
const area_t kUser = cell_area(2, 3);

// Turns grid coordinates into a world point. One cell spans 5 world units, so world(4, 3) lies 10
// units from world(2, 3).
D3DXVECTOR3 world(float x, float y, float height = 0.0f) {
  return plovik::stratum::world_of_float_point({x, y}, height);
}

// Adds helpers that send an effect from kUser and match the spawned requests to their targets. In
// a request, position is the end at the target and position2 the start at the user, unless the
// record swaps them.
class EffectBetweenTest : public EffectsFixture {
 protected:
  // The effect towards the points of the first list.
  void between(const std::vector<float_point_t>& points, int32_t facing = 4, double value = 0.0) {
    run(screen().effect_between(kId, kUser, facing, pointers(points), {}, {}, value));
  }
  // Returns addresses into points, so that vector has to outlive the command that reads them. In
  // the calls with a braced list the temporary lasts to the end of the full statement, which
  // includes run.
  static std::vector<const float_point_t*> pointers(const std::vector<float_point_t>& points) {
    std::vector<const float_point_t*> out;
    for (const float_point_t& p : points) out.push_back(&p);
    return out;
  }
  // Which of the points a request ends at (its end is pulled half a unit).
  static int target_of(const request_t& r, const std::vector<float_point_t>& points) {
    for (size_t i = 0; i < points.size(); ++i) {
      const D3DXVECTOR3 w = world(points[i].x, points[i].y);
      // Compares x and z only, so the height of an end does not matter. The limit of 1 unit lies
      // above the half-unit pull and well below the 5 units of a cell, so neighbouring cells
      // cannot be confused. A NaN position matches nothing and gives -1.
      if (std::hypot(r.position[0] - w.x, r.position[2] - w.z) < 1.0f) return static_cast<int>(i);
    }
    return -1;
  }
  static void expect_point(const float* actual, const D3DXVECTOR3& expected, const char* what) {
    EXPECT_NEAR(actual[0], expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual[1], expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual[2], expected.z, 1e-4f) << what;
  }
};

TEST_F(EffectBetweenTest, OnlyOnePairSoundsTheFirstOrWithTheFlagTheLast) {
  const std::vector<float_point_t> points = {{5, 3}, {2, 6}, {7, 7}};
  const std::string loud = "effect 201 7000/6000", quiet = "effect 201 0/0";
  tables({}, {effect_row(kId, kNumber), effect_row(kId + 1, kNumber).set(E::flags_b, bit::kLastFirst)});

  // Without the flag the quiet pairs go first in list order, 1 then 2, then the camera and the
  // silent step, and the first pair, 0, comes last with its sound.
  between(points);
  EXPECT_EQ(log, (std::vector<std::string>{quiet, quiet, "camera", "step 0.000000 0/0", loud}));
  std::vector<int> order;
  for (const spawned_t& s : spawned) order.push_back(target_of(s.request, points));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));

  log.clear();
  spawned.clear();
  // With kLastFirst the list runs backwards: pair 2 sounds at once, and 1 and 0 follow at 0/0
  // before the camera and the step.
  run(screen().effect_between(kId + 1, kUser, 4, pointers(points), {}, {}, 0.0));
  EXPECT_EQ(log, (std::vector<std::string>{loud, quiet, quiet, "camera", "step 0.000000 0/0"}));
  order.clear();
  for (const spawned_t& s : spawned) order.push_back(target_of(s.request, points));
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));

  // One pair sounds alone, without a silent step.
  log.clear();
  between({{5, 3}});
  EXPECT_EQ(log, (std::vector<std::string>{loud}));
  EXPECT_EQ(levels(), "7000/6000");
}

TEST_F(EffectBetweenTest, EndsFollowTheRecordAndArePulledTowardsTheCamera) {
  const auto shot = [](int32_t id) {
    return effect_row(id, kNumber, 1.5f)
        .set(E::height_offset, 1.0f)
        .set(E::start_radius, 0.4f)
        .set(E::start_height, 0.5f)
        .set(E::end_height, 0.4f);
  };
  // Heights are in cells but height_offset is in world units: a start height of 0.5 gives 2.5 and
  // an end height of 0.4 gives 2.0, each plus the offset of 1.0. The two shots differ in kSwapEnds
  // alone.
  tables({}, {shot(kId), shot(kId + 1).set(E::flags_a, bit::kSwapEnds),
              effect_row(kId + 2, kNumber)
                  .set(E::flags_b, bit::kEndAtCellEdge)
                  .set(E::end_radius, 0.5f)
                  .set(E::start_height, 0.5f)
                  .set(E::end_height, 0.4f)});
  // East of the user: the start moves 0.4 cells towards the target.
  const D3DXVECTOR3 start = world(2.4f, 3.0f, 2.5f + 1.0f), end = world(5.0f, 3.0f, 2.0f + 1.0f);
  for (int32_t id : {kId, kId + 1}) {
    spawned.clear();
    run(screen().effect_between(id, kUser, 4, pointers({{5, 3}}), {}, {}, 0.0));
    ASSERT_EQ(spawned.size(), 1u);
    const request_t& r = spawned[0].request;
    const bool swapped = id == kId + 1;
    // pulled also changes the size it is given, so 1.5 goes in with the point that lands in
    // position and comes out as the size the request should have.
    float size = 1.5f;
    expect_point(r.position, pulled(swapped ? start : end, &size), "position");
    expect_point(r.position2, pulled(swapped ? end : start), "second position");
    EXPECT_NEAR(r.rotation, swapped ? -kPi / 2 : kPi / 2, 1e-5f);
    EXPECT_FLOAT_EQ(r.size, size);
    EXPECT_FLOAT_EQ(r.size2[0], size);
    EXPECT_FLOAT_EQ(r.size2[1], size);
    EXPECT_EQ(r.id, kNumber);
    EXPECT_EQ(r.delay, 0.0);
  }
  // Towards a diagonal target the end leaves the user's cell at its corner,
  // half a cell along each axis, at the start height plus its own.
  spawned.clear();
  // The target lies 3 cells off on both axes, so the line leaves cell (2, 3) at (2.5, 3.5). The
  // end height is 2.5 from the start plus 0.4 x 5 = 2.0.
  run(screen().effect_between(kId + 2, kUser, 4, pointers({{5, 6}}), {}, {}, 0.0));
  ASSERT_EQ(spawned.size(), 1u);
  expect_point(spawned[0].request.position, pulled(world(2.5f, 3.5f, 2.5f + 2.0f)), "edge");
  expect_point(spawned[0].request.position2, pulled(world(2.0f, 3.0f, 2.5f)), "edge start");
}

TEST_F(EffectBetweenTest, TargetsComeFromTheListTheCellsOrTheUser) {
  tables({},
         {effect_row(kId, kNumber).set(E::flags_b, bit::kSecondTargets),
          effect_row(kId + 1, kNumber).set(E::flags_b, bit::kGridPoints),
          effect_row(kId + 2, kNumber).set(E::flags_a, bit::kOwnPoint),
          effect_row(kId + 3, kNumber).set(E::flags_a, bit::kOwnPoint).set(E::flags_b, bit::kTurnedAround),
          effect_row(kId + 4, kNumber).set(E::flags_a, bit::kOwnPoint)});
  const std::vector<float_point_t> first = {{5, 3}}, second = {{2, 6}, {7, 7}};
  const std::vector<cell_t> cells = {{4, 4}, {INT_MIN, 4}};
  run(screen().effect_between(kId, kUser, 4, pointers(first), pointers(second), cells, 0.0));
  ASSERT_EQ(spawned.size(), 2u);
  EXPECT_EQ(target_of(spawned[0].request, second), 1);  // the sounding first pair comes last
  EXPECT_EQ(target_of(spawned[1].request, second), 0);

  spawned.clear();
  run(screen().effect_between(kId + 1, kUser, 4, pointers(first), pointers(second), cells, 0.0));
  ASSERT_EQ(spawned.size(), 2u);
  // The unset cell still gets a request, with NaN in its position, so it counts towards the two.
  // It comes first, as the sounding first cell goes last.
  EXPECT_TRUE(std::isnan(spawned[0].request.position[0]));  // an unset cell is no point
  EXPECT_NEAR(spawned[1].request.position[2], world(4, 4).z, 1.0f);

  // The user's own point: facing east the effect turns east, and round with
  // the turned-around flag; with no facing it has no turn.
  const struct {
    int32_t id, facing;
    float rotation;
  } own[] = {{kId + 2, 2, kPi / 2}, {kId + 3, 2, kPi / 2 + kPi}, {kId + 4, 0, 0.0f}, {kId + 4, 9, NAN}};
  for (const auto& c : own) {
    spawned.clear();
    run(screen().effect_between(c.id, kUser, c.facing, pointers(first), {}, {}, 0.0));
    ASSERT_EQ(spawned.size(), 1u);
    // NaN is never equal or near to anything, so the facing of 9, which yields NaN, needs its own
    // check.
    if (std::isnan(c.rotation))
      EXPECT_TRUE(std::isnan(spawned[0].request.rotation));
    else
      EXPECT_NEAR(spawned[0].request.rotation, c.rotation, 1e-5f) << c.facing;
  }
}

TEST_F(EffectBetweenTest, ParametersTakeTheirTypeSourceAndMirror) {
  const auto row = [](int32_t id, uint8_t a, uint8_t b, uint8_t c) {
    return effect_row(id, kNumber, 1.5f)
        .set(E::flags_a, a)
        .set(E::flags_b, b)
        .set(E::flags_c, c)
        .set(E::first_param, 2.5f)
        .set(E::second_param, -3.5f);
  };
  const uint8_t ints = bit::kFirstInteger | bit::kSecondInteger;
  struct case_t {
    const char* name;
    uint8_t a, b, c;
    float target_x;  // east (5) or west (0) of the user
    // Raw bits, so one column can hold a real or an integer. Integers are cut towards zero, 2.5 to
    // 2 and -3.5 to -3.
    uint32_t first, second;
  } cases[] = {
      {"record reals", 0, 0, 0, 5, std::bit_cast<uint32_t>(2.5f), std::bit_cast<uint32_t>(-3.5f)},
      {"record integers", ints, 0, 0, 5, 2, static_cast<uint32_t>(-3)},
      {"caller's value", bit::kCallerValue, 0, 0, 5, std::bit_cast<uint32_t>(7.25f),
       std::bit_cast<uint32_t>(-3.5f)},
      {"caller's integer", bit::kCallerValue | bit::kFirstInteger, 0, 0, 5, 7,
       std::bit_cast<uint32_t>(-3.5f)},
      {"zero wins", bit::kCallerValue, bit::kFirstZero | bit::kRandomFirst, 0, 5, 0,
       std::bit_cast<uint32_t>(-3.5f)},
      {"east is not mirrored", 0, bit::kMirrorFirst, bit::kMirrorSecond, 5, std::bit_cast<uint32_t>(2.5f),
       std::bit_cast<uint32_t>(-3.5f)},
      {"west mirrors the first", 0, bit::kMirrorFirst, 0, 0, std::bit_cast<uint32_t>(-2.5f),
       std::bit_cast<uint32_t>(-3.5f)},
      {"west mirrors the second", ints, 0, bit::kMirrorSecond, 0, 2, 3},
      {"west mirrors both", ints, bit::kMirrorFirst, bit::kMirrorSecond, 0, static_cast<uint32_t>(-2), 3},
  };
  std::vector<record_t> rows;
  // Case i becomes record 10 + i, so the nine cases take ids 10 to 18 and stay clear of 30 to 32
  // below.
  for (size_t i = 0; i < std::size(cases); ++i)
    rows.push_back(row(static_cast<int32_t>(10 + i), cases[i].a, cases[i].b, cases[i].c));
  rows.push_back(row(30, 0, bit::kRandomFirst, 0));
  rows.push_back(row(31, bit::kFirstInteger, bit::kRandomFirst, 0));
  rows.push_back(row(32, bit::kSizePerTarget, 0, 0));
  tables({}, rows);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const case_t& c = cases[i];
    spawned.clear();
    const std::vector<float_point_t> target = {{c.target_x, 3.0f}};
    run(screen().effect_between(static_cast<int32_t>(10 + i), kUser, 4, pointers(target), {}, {}, 7.25));
    ASSERT_EQ(spawned.size(), 1u) << c.name;
    // params[0] stays 0; the first parameter travels in params[1] and the second in real_param,
    // both compared as bits whatever their type.
    EXPECT_EQ(spawned[0].request.params[0], 0) << c.name;
    EXPECT_EQ(std::bit_cast<uint32_t>(spawned[0].request.params[1]), c.first) << c.name;
    EXPECT_EQ(std::bit_cast<uint32_t>(spawned[0].request.real_param), c.second) << c.name;
  }

  // A fresh draw of the screen's generator: over 2^31 as a real, as is as an
  // integer.
  auto& random = plovik::Interface::effect_placement_random();
  random.x = 12345u;
  // A copy taken after seeding and before the runs, so it yields the same numbers as the shared
  // generator. Each run must draw exactly once, or u2 would not match.
  plovik::Xorshift::xorshift_t<32> same = random;
  spawned.clear();
  run(screen().effect_between(30, kUser, 4, pointers({{5, 3}}), {}, {}, 0.0));
  run(screen().effect_between(31, kUser, 4, pointers({{5, 3}}), {}, {}, 0.0));
  ASSERT_EQ(spawned.size(), 2u);
  const uint32_t u1 = same.next(), u2 = same.next();
  // Dividing by 2^31 spreads the 32-bit draw over 0 to 2, not 0 to 1: a draw of 3221225472 gives
  // 1.5.
  EXPECT_EQ(std::bit_cast<float>(spawned[0].request.params[1]), static_cast<float>(u1) / 2147483648.0f);
  EXPECT_EQ(spawned[1].request.params[1], static_cast<int32_t>(u2));

  // The size grows with the number of targets.
  spawned.clear();
  const std::vector<float_point_t> three = {{5, 3}, {6, 3}, {7, 3}};
  run(screen().effect_between(32, kUser, 4, pointers(three), {}, {}, 0.0));
  ASSERT_EQ(spawned.size(), 3u);
  // The record's 1.5 times three targets. It is then pulled at the point of target 0, the one the
  // checked request ends at, since the sounding first pair spawns last.
  float size = 4.5f;
  pulled(world(5, 3), &size);
  EXPECT_EQ(target_of(spawned[2].request, three), 0);
  EXPECT_NEAR(spawned[2].request.size, size, 1e-4f);
}

TEST_F(EffectBetweenTest, TheFlashIsStrongOnlyForARealFirstParameterAboveATenth) {
  // An integer first parameter of 1 reads as a tiny real: the short flash.
  tables({}, {effect_row(1, plovik::Interface::kBombFlashEffect).set(E::first_param, 1.0f),
              effect_row(2, plovik::Interface::kBombFlashEffect).set(E::first_param, 0.0f),
              effect_row(3, plovik::Interface::kBombFlashEffect)
                  .set(E::first_param, 1.0f)
                  .set(E::flags_a, bit::kFirstInteger)});
  const struct {
    int32_t id;
    double hold, out;
  } cases[] = {{1, 0.31, 0.79}, {2, 0.11, 0.29}, {3, 0.11, 0.29}};
  for (const auto& c : cases) {
    run(screen().effect_between(c.id, kUser, 4, pointers({{5, 3}}), {}, {}, 0.0));
    // The flash takes the place of the effect, so no request is spawned and the list needs no
    // clearing between cases.
    EXPECT_TRUE(spawned.empty());
    const flash_times_t times = time_flash();
    // The hold runs from full white to the start of the fade, and the fade from there until the
    // flash is gone. Record 3 carries the integer 1, whose bits read as a real are about 1.4e-45,
    // far below 0.1.
    EXPECT_NEAR(times.fading - times.white, c.hold, 0.025) << c.id;
    EXPECT_NEAR(times.gone - times.fading, c.out, 0.025) << c.id;
  }
}

TEST_F(EffectBetweenTest, TimingGrowsWithTheDistanceWhenTheRecordSaysSo) {
  // Without kTimedByDistance the four group values come back as they stand. With it the first is a
  // time per cell of distance, which is added to the other three.
  const auto timed = [](int32_t id, uint8_t a) {
    return effect_row(id, kNumber)
        .set(E::flags_a, a)
        .set(E::group, 0.5, 0)
        .set(E::group, 0.1, 1)
        .set(E::group, 0.2, 2)
        .set(E::group, 0.3, 3);
  };
  tables({},
         {timed(1, 0), timed(2, bit::kTimedByDistance), timed(3, bit::kTimedByDistance | bit::kCallerValue)});
  using times_t = std::array<double, 4>;
  EXPECT_EQ(plovik::Interface::effect_timing(9, kUser, {5, 3}), (times_t{0, 0, 0, 0}));
  EXPECT_EQ(plovik::Interface::effect_timing(1, kUser, {5, 3}), (times_t{0.5, 0.1, 0.2, 0.3}));
  // Two cells away: 10 world units, 2 x 0.5 s on top of every phase.
  const times_t far = plovik::Interface::effect_timing(2, kUser, {4, 3});
  // The first value becomes the travel time itself, 2 x 0.5 = 1.0, and the later ones gain it: 0.1
  // and 0.3 become 1.1 and 1.3.
  EXPECT_NEAR(far[0], 1.0, 1e-9);
  EXPECT_NEAR(far[1], 1.1, 1e-9);
  EXPECT_NEAR(far[3], 1.3, 1e-9);
  // A point not given adds nothing.
  EXPECT_EQ(plovik::Interface::effect_timing(2, kUser, {NAN, 3}), (times_t{0, 0.1, 0.2, 0.3}));

  // The form without a value takes the timing towards the nearest target:
  // one cell away, not six.
  run(screen().effect_between(3, kUser, 4, pointers({{8, 3}, {3, 3}}), {}, {}));
  ASSERT_EQ(spawned.size(), 2u);
  // Both requests carry 1 x 0.5 = 0.5, the nearest target's time, although the other target lies
  // six cells off, which would give 3.0. kCallerValue in the record puts that time into params[1].
  for (const spawned_t& s : spawned) EXPECT_FLOAT_EQ(std::bit_cast<float>(s.request.params[1]), 0.5f);
}

}  // namespace effect_between_test
