// The effect factory with test builders: the default row, the values each
// row computes from the request, repeated calls and trailing sounds, the
// returned effects and what DropEffectResult does with them, and wild
// requests reaching the builders bounded.
#include "effect/factory/effect_factory.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "../probe_effect.h"
#include "effect/base/effect_table.h"
#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_bounds.h"
#include "effect/factory/layer_request.h"
#include "effect/frame/effect_frame.h"
#include "recording_builders.h"
#include "support/effect_harness.h"

namespace effect_factory_test {

using effect_test::probe_log_t;
using effect_test::probe_t;
using factory_test::recorded_call_t;
using factory_test::recording_builders_t;
using k = effect_arg_kind_t;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The fields hold distinct values, so an argument taken from the wrong field shows up as a wrong
// number. Parameter 2 is 7.9 so that a cut to 7 can be told from a rounding to 8, and parameter 3
// is 0 so that the rows testing it for non-zero start from the false side. The start time keeps
// its default.
EffectRequest request_of(int id) {
  EffectRequest r;
  r.effect_id = id;
  r.position[0] = 1;
  r.position[1] = 2;
  r.position[2] = 3;
  r.second_position[0] = -4;
  r.second_position[1] = 5;
  r.second_position[2] = -6;
  r.facing[0] = 0.5f;
  r.facing[1] = 0.25f;
  r.facing[2] = -0.75f;
  r.size = 2.0f;
  r.parameter1 = 3;
  r.parameter2 = effect_word_t::of_float(7.9f);
  r.parameter3 = effect_word_t::of_float(0.0f);
  return r;
}

class EffectFactory : public ::testing::Test {
 protected:
  // Probes left in the table report their deletion to log, so the table is emptied here, while the
  // fixture's members still exist.
  void TearDown() override { ClearEffects(); }
  recording_builders_t builders;
  probe_log_t log;
};

// The ids include zero, negatives and the smallest int, so the lookup must cope with any 32-bit
// value and not only with gaps between rows.
TEST_F(EffectFactory, IdsWithoutARowOfTheirOwnTakeTheDefaultAndHandItsEffectOn) {
  builders.bind_all();
  // The recording builder bound by bind_all is taken out first, so that the one returning a probe
  // stands in its place.
  UnbindEffectBuilder("SpawnSmokeTest");
  builders.bind("SpawnSmokeTest", [this] {
    auto* made = new probe_t(log, 16, 0.0, -1, false);
    made->endless = true;
    return made;
  });
  for (int id : {0, 696, -1, 106, 108, 109, std::numeric_limits<int32_t>::min()}) {
    builders.calls.clear();
    EffectRequest r = request_of(id);
    CEffect* made = CreateEffect(r);
    ASSERT_NE(made, nullptr) << id;
    EXPECT_FALSE(made->registered());
    // An unregistered effect is not in the effect table, so ClearEffects would not reach it;
    // whoever receives it has to delete it or register it.
    delete made;
    ASSERT_EQ(builders.names(), std::vector<std::string>{"SpawnSmokeTest"}) << id;
    const recorded_call_t& call = builders.only("SpawnSmokeTest");
    ASSERT_EQ(call.args.size(), 2u);
    EXPECT_EQ(call.args[0].vec3()[2], 3.0f);
    EXPECT_EQ(call.args[1].real(), 2.0f);
  }
  // One deletion for each of the seven ids: the factory handed each effect over once and kept or
  // deleted none itself.
  EXPECT_EQ(log.deleted, 7);
}

TEST_F(EffectFactory, AnIdWhoseBuildersAreNotAllBoundTakesTheDefault) {
  builders.bind("SpawnSmokeTest");
  builders.bind("SpawnBall03Fountain");
  // 11 runs SpawnBall03Fountain and SpawnCircleFlash.
  EXPECT_FALSE(EffectIdLive(11));
  // The row is not run in part: SpawnBall03Fountain is bound, yet only the default builder is
  // called. The result is null because this default was bound without a function that makes an
  // effect.
  EXPECT_EQ(CreateEffect(request_of(11)), nullptr);
  EXPECT_EQ(builders.names(), std::vector<std::string>{"SpawnSmokeTest"});
  // Whether a row is live is decided at each call, so binding the missing builder is enough for id
  // 11 to run its own row, in row order and without the default.
  builders.bind("SpawnCircleFlash");
  builders.calls.clear();
  CreateEffect(request_of(11));
  EXPECT_EQ(builders.names(), (std::vector<std::string>{"SpawnBall03Fountain", "SpawnCircleFlash"}));
}

TEST_F(EffectFactory, WithoutADefaultNothingIsBuilt) {
  effect_bindings_scope_t scope;
  UnbindEffectBuilder("SpawnSmokeTest");
  builders.bind("SpawnBall03Fountain");
  EXPECT_EQ(CreateEffect(request_of(0)), nullptr);
  // Id 11 has one of its two builders bound, but with no default to fall back on even that one
  // stays uncalled.
  EXPECT_EQ(CreateEffect(request_of(11)), nullptr);
  EXPECT_TRUE(builders.calls.empty());
}

// One argument of one builder of an id, for a request changed by `fill`.
struct expr_case_t {
  // Each case names a zero-based argument of one builder, and reading says through which accessor
  // it is compared. The expected value is a double because floats, 32-bit integers and colours all
  // fit in it exactly, so one type serves them all without loss.
  const char* what;
  int id;
  std::function<void(EffectRequest&)> fill;
  const char* builder;
  size_t arg;
  k reading;
  double expected;
};

// Brings an argument to double for comparison. A kind not listed gives NaN, which equals nothing,
// so a case with an unsupported reading fails instead of passing by chance.
double read(const effect_arg_t& a, k reading) {
  switch (reading) {
    case k::kFloat:
      return a.real();
    case k::kInt:
      return a.integer();
    case k::kDouble:
      return a.seconds();
    case k::kColour:
      return a.colour();
    default:
      return std::nan("");
  }
}

// Creates each case's request and checks the argument its builder got.
void check_cases(recording_builders_t& builders, std::span<const expr_case_t> cases) {
  for (const expr_case_t& c : cases) {
    builders.calls.clear();
    EffectRequest r = request_of(c.id);
    // The change is applied over the full request, so fields a case does not touch keep the values
    // of request_of.
    c.fill(r);
    CreateEffect(r);
    const recorded_call_t& call = builders.only(c.builder);
    // A failed ASSERT returns from this helper only: the remaining cases go unchecked, while the
    // calling test carries on after the call.
    ASSERT_GT(call.args.size(), c.arg) << c.what;
    // The comparison is exact, without a tolerance, so a row that computes in another precision or
    // order of operations can fail here by a single rounding.
    EXPECT_EQ(read(call.args[c.arg], c.reading), c.expected) << c.what << " (id " << c.id << ")";
  }
}

// The expected values are computed in float on purpose. Size 2 divided by 3, for example, rounds
// differently in float and in double, and check_cases would see the difference.
TEST_F(EffectFactory, RowsComputeTheirArgumentsFromTheRequestInSinglePrecision) {
  builders.bind_all();
  auto none = [](EffectRequest&) {};
  auto size0 = [](EffectRequest& r) { r.size = 0.0f; };
  // Sets up the rows that turn parameter 2, in degrees, into radians within one turn, where a
  // facing of -1 mirrors the angle. So -90 with facing 0.5 gives 270, 30 with facing -1 gives 330,
  // and -90 with facing -1 gives 90.
  auto angle = [](float degrees, float facing) {
    return [=](EffectRequest& r) {
      r.parameter2 = effect_word_t::of_float(degrees);
      r.facing[0] = facing;
    };
  };
  // These repeat the size and first facing value set in request_of; change them together, or the
  // expected values below no longer match the request.
  const float s = 2.0f, f = 0.5f;
  // The pair 7.9 to 7 and -7.9 to -7 pins truncation toward zero; rounding down would give -8 for
  // the second.
  const expr_case_t cases[] = {
      {"size × 1.5", 11, none, "SpawnBall03Fountain", 2, k::kFloat, s * 1.5f},
      {"a constant", 11, none, "SpawnCircleFlash", 1, k::kFloat, 1.4f},
      {"a colour", 11, none, "SpawnCircleFlash", 4, k::kColour, 0xF0C85032u},
      {"size ÷ 3", 26, none, "SpawnBloodSplash", 1, k::kFloat, s / 3.0f},
      {"size + 1", 38, none, "efEffect::CDowner::CDowner", 1, k::kFloat, s + 1.0f},
      {"size × 7 × 0.25", 344, none, "efEffect::COlwynSkill7::COlwynSkill7", 3, k::kFloat, s * 7.0f * 0.25f},
      {"size × 0.5 of a second builder", 566, none, "SpawnRotateBlow", 1, k::kFloat, s * 0.5f},
      {"int(parameter 2)", 52, none, "SpawnThunderStrike", 1, k::kInt, 7},
      {"int(parameter 2) of a negative", 52,
       [](EffectRequest& r) { r.parameter2 = effect_word_t::of_float(-7.9f); }, "SpawnThunderStrike", 1,
       k::kInt, -7},
      {"parameter 3 ≠ 0 when 0", 52, none, "SpawnThunderStrike", 3, k::kInt, 0},
      {"parameter 3 ≠ 0 when set", 52,
       [](EffectRequest& r) { r.parameter3 = effect_word_t::of_float(0.25f); }, "SpawnThunderStrike", 3,
       k::kInt, 1},
      {"parameter 2 as a float", 13, none, "SpawnSlashHitNormal", 2, k::kFloat, 7.9f},
      {"parameter 2 as an amount", 684,
       [](EffectRequest& r) { r.parameter2 = effect_word_t::of_int(123456); }, "SpawnNumberPopup0", 1,
       k::kInt, 123456},
      {"parameter 1", 5, none, "SpawnCombo5", 1, k::kInt, 3},
      {"sin of the facing", 90, none, "SpawnHitThrust3", 0, k::kFloat, std::sin(f)},
      {"cos of the facing", 90, none, "SpawnHitThrust3", 2, k::kFloat, std::cos(f)},
      {"the facing value", 62, none, "SpawnHitThrust2", 2, k::kFloat, f},
      {"facing y", 645, none, "SpawnHitThrust3_3", 1, k::kFloat, 0.25f},
      {"facing z", 646, none, "SpawnHitThrust3_4", 2, k::kFloat, -0.75f},
      {"int(facing value)", 585, [](EffectRequest& r) { r.facing[0] = 2.7f; }, "SpawnCutInVariant", 3,
       k::kInt, 2},
      {"degrees, negative", 204, angle(-90.0f, 0.5f), "SpawnPowerSlash", 2, k::kFloat, 270.0f * 0.017453292f},
      {"degrees, mirrored", 204, angle(30.0f, -1.0f), "SpawnPowerSlash", 2, k::kFloat, 330.0f * 0.017453292f},
      {"degrees, both", 251, angle(-90.0f, -1.0f), "SpawnPowerSlash", 2, k::kFloat, 90.0f * 0.017453292f},
      {"size 0 → 6", 611, size0, "efEffect::CHoumeizan::CHoumeizan", 0, k::kFloat, 6.0f},
      {"size 0 → 5", 615, size0, "efEffect::CReppa::CReppa", 0, k::kFloat, 5.0f},
      {"a size kept", 615, none, "efEffect::CReppa::CReppa", 0, k::kFloat, s},
      {"size 0 → 6 beside constants", 541, size0, "SpawnKaspenSkill1Burst", 2, k::kFloat, 6.0f},
      {"a negative constant", 541, none, "SpawnKaspenSkill1Burst", 4, k::kFloat, -0.1f},
      {"the largest float", 590, none, "SpawnSparkHit", 8, k::kFloat, 3.40282e+38f},
      {"V in id order", 43, none, "efEffect::CUpper::CUpper", 2, k::kColour, 0xC8643296u},
      {"V of a count", 482, none, "SpawnExplodeRed", 1, k::kInt, 13},
      {"a sound's volume", 491, none, "PlaySoundEffect", 1, k::kInt, 95},
  };
  check_cases(builders, cases);
}

TEST_F(EffectFactory, PositionsVectorsNamesAndTheWholeRequest) {
  builders.bind_all();
  CreateEffect(request_of(549));
  const recorded_call_t& cones = builders.only("SpawnThrustCones");
  ASSERT_EQ(cones.args.size(), 3u);
  // The single facing angle becomes a direction with no y part: for 0.5 it is (sin 0.5, 0, cos
  // 0.5).
  EXPECT_EQ(cones.args[1].vec3()[0], std::sin(0.5f));
  EXPECT_EQ(cones.args[1].vec3()[1], 0.0f);
  EXPECT_EQ(cones.args[1].vec3()[2], std::cos(0.5f));
  builders.calls.clear();
  CreateEffect(request_of(448));
  const recorded_call_t& spear = builders.only("SpawnFireSpear2");
  ASSERT_EQ(spear.args.size(), 3u);
  EXPECT_STREQ(spear.args[0].string(), "spear_n");
  // The x of the two positions is 1 and -4, so this one number tells which of them the row passed.
  EXPECT_EQ(spear.args[2].vec3()[0], -4.0f) << "the second position";
  builders.calls.clear();
  EffectRequest r = request_of(125);
  r.start_time = -0.25;
  CreateEffect(r);
  const recorded_call_t& burst = builders.only("SpawnFireBurstPurple");
  EXPECT_EQ(burst.request.effect_id, 125);
  EXPECT_EQ(burst.request.start_time, -0.25);
  // Compared as raw bits, since the word may hold a float or an integer and must reach the builder
  // unconverted.
  EXPECT_EQ(burst.request.parameter2.bits, r.parameter2.bits);
}

TEST_F(EffectFactory, RepeatedCallsStartATenthOfASecondApartBeforeTheirSounds) {
  builders.bind_all();
  struct case_t {
    int id;
    const char* repeated;
    // The place of the delay differs between builders: third for SpawnConcentrate7, first for
    // SpawnIceHitMark.
    size_t delay_arg;
    int times;
    std::vector<std::string> sounds;
  } cases[] = {{491, "SpawnConcentrate7", 2, 8, {"ef026"}},
               {564, "SpawnConcentrate7", 2, 8, {"ef026", "ef300"}},
               {656, "SpawnIceHitMark", 0, 2, {}}};
  for (const case_t& c : cases) {
    builders.calls.clear();
    CreateEffect(request_of(c.id));
    const std::vector<const recorded_call_t*> repeated = builders.calls_of(c.repeated);
    ASSERT_EQ(static_cast<int>(repeated.size()), c.times) << c.id;
    for (int n = 0; n < c.times; ++n) {
      ASSERT_GT(repeated[static_cast<size_t>(n)]->args.size(), c.delay_arg);
      // The delay must be the product n × 0.1 and not a running sum. At n = 6 the product is
      // 0.6000000000000001 while adding 0.1 six times gives 0.6, so an accumulated delay would
      // fail this exact comparison.
      EXPECT_EQ(repeated[static_cast<size_t>(n)]->args[c.delay_arg].seconds(), n * 0.1) << c.id << " #" << n;
      EXPECT_EQ(repeated[static_cast<size_t>(n)]->args[c.delay_arg].kind, k::kDouble);
    }
    std::vector<std::string> sounds;
    for (const recorded_call_t* s : builders.calls_of("PlaySoundEffect"))
      sounds.push_back(s->args[0].string());
    EXPECT_EQ(sounds, c.sounds) << c.id;
    // Sounds come after the repeated builder.
    if (!c.sounds.empty()) {
      EXPECT_EQ(builders.calls.back().builder, "PlaySoundEffect");
    }
  }
  builders.calls.clear();
  CreateEffect(request_of(656));
  // Only the marked builder of a row repeats: SpawnHit2Primitives2 runs once, ahead of both ice
  // marks.
  EXPECT_EQ(builders.names(),
            (std::vector<std::string>{"SpawnHit2Primitives2", "SpawnIceHitMark", "SpawnIceHitMark"}));
}

TEST_F(EffectFactory, CreateEffectAtIsARequestOfIdAndPositionAlone) {
  builders.bind_all();
  const float at[3] = {4.0f, -2.0f, 9.5f};
  CreateEffectAt(682, at);
  EffectRequest r;
  r.effect_id = 682;
  r.position[0] = at[0];
  r.position[1] = at[1];
  r.position[2] = at[2];
  CreateEffect(r);
  // The first call comes from CreateEffectAt and the second from the request built by hand with
  // its other fields at their defaults; both must give the builder the same position.
  const std::vector<const recorded_call_t*> calls = builders.calls_of("SpawnPopupKind10");
  ASSERT_EQ(calls.size(), 2u);
  ASSERT_EQ(calls[0]->args.size(), 1u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(calls[0]->args[0].vec3()[i], at[i]);
    EXPECT_EQ(calls[1]->args[0].vec3()[i], at[i]);
  }
  // And the size is 1 for an id that reads it.
  builders.calls.clear();
  CreateEffectAt(12, at);
  EXPECT_EQ(builders.only("SpawnFountainRingStreakHit").args[1].real(), 1.0f);
}

TEST_F(EffectFactory, OnlyMarkedIdsHandTheirEffectOn) {
  builders.bind_all();
  UnbindEffectBuilder("SpawnFireShootRed");
  UnbindEffectBuilder("SpawnFountainRingStreakHit");
  builders.bind("SpawnFireShootRed", [this] { return new probe_t(log, 16, 0.0, -1, false); });
  // A builder whose result nobody asks for: a registered one stays in the
  // table, an unregistered one would be lost and is deleted.
  bool registered = true;
  // The lambda holds registered by reference, so changing the variable further down changes what
  // this same builder makes without binding it again.
  builders.bind("SpawnFountainRingStreakHit", [&] { return new probe_t(log, 16, 0.0, -1, registered); });
  CEffect* shot = CreateEffect(request_of(96));
  ASSERT_NE(shot, nullptr);
  EXPECT_FALSE(shot->registered()) << "the requester registers it";
  delete shot;
  EXPECT_EQ(CreateEffect(request_of(12)), nullptr);
  EXPECT_EQ(effect_table.live_count(16), 1);
  registered = false;
  // Id 161 runs the same builder as id 12, which now makes an unregistered probe.
  EXPECT_EQ(CreateEffect(request_of(161)), nullptr);
  // The two deletions are the shot deleted above and the probe of id 161. The probe of id 12 is
  // registered and still lives in the table.
  EXPECT_EQ(log.deleted, 2);
}

TEST_F(EffectFactory, DropEffectResultDeletesWhatNothingElseWouldEnd) {
  struct case_t {
    const char* what;
    bool registered;
    bool endless;
    bool deleted;
  } cases[] = {{"unregistered", false, false, true},
               {"registered and endless", true, true, true},
               {"unregistered and endless", false, true, true},
               {"registered, ends by itself", true, false, false}};
  for (const case_t& c : cases) {
    // Each case has its own log, so its count starts at zero.
    probe_log_t own;
    auto* e = new probe_t(own, 3, 0.0, 2, c.registered);
    e->endless = c.endless;
    DropEffectResult(e);
    // Read before ClearEffects, which would delete the surviving probe as well and hide the
    // difference between the cases.
    EXPECT_EQ(own.deleted, c.deleted ? 1 : 0) << c.what;
    EXPECT_EQ(effect_table.live_count(3), c.deleted ? 0 : 1) << c.what;
    // A probe that survived still refers to this turn's log, so it has to go before the log does
    // at the end of the loop body; leaving it to TearDown would be too late.
    ClearEffects();
  }
  DropEffectResult(nullptr);
}

// Wild battle data reaches every builder bounded.
TEST_F(EffectFactory, WildRequestsReachTheBuildersBounded) {
  builders.bind_all();
  // Bounds apply before the row's arithmetic: a size of 1e30 times 1.5 arrives as the limit times
  // 1.5. What a bad value becomes depends on the field: a NaN size turns into 1 but a NaN
  // parameter into 0, and an infinite size goes to its limit while an infinite facing goes to 0.
  // The count 3e9 lies beyond a 32-bit int, so it must be limited before it is converted.
  const expr_case_t cases[] = {
      {"NaN size", 12, [](EffectRequest& r) { r.size = kNaN; }, "SpawnFountainRingStreakHit", 1, k::kFloat,
       1.0},
      {"infinite size", 12, [](EffectRequest& r) { r.size = kInf; }, "SpawnFountainRingStreakHit", 1,
       k::kFloat, kEffectSizeLimit},
      {"negative size", 12, [](EffectRequest& r) { r.size = -5.0f; }, "SpawnFountainRingStreakHit", 1,
       k::kFloat, 0.0},
      {"huge size × 1.5", 11, [](EffectRequest& r) { r.size = 1e30f; }, "SpawnBall03Fountain", 2, k::kFloat,
       kEffectSizeLimit * 1.5f},
      {"NaN count", 52, [](EffectRequest& r) { r.parameter2 = effect_word_t::of_float(kNaN); },
       "SpawnThunderStrike", 1, k::kInt, 0},
      {"huge count", 52, [](EffectRequest& r) { r.parameter2 = effect_word_t::of_float(3e9f); },
       "SpawnThunderStrike", 1, k::kInt, kEffectIndexLimit},
      {"huge kind", 5, [](EffectRequest& r) { r.parameter1 = 2000000000; }, "SpawnCombo5", 1, k::kInt,
       kEffectIndexLimit},
      {"negative kind", 5, [](EffectRequest& r) { r.parameter1 = -2000000000; }, "SpawnCombo5", 1, k::kInt,
       -kEffectIndexLimit},
      {"NaN float parameter", 13, [](EffectRequest& r) { r.parameter2 = effect_word_t::of_float(kNaN); },
       "SpawnSlashHitNormal", 2, k::kFloat, 0.0},
      {"infinite float parameter", 13,
       [](EffectRequest& r) { r.parameter2 = effect_word_t::of_float(-kInf); }, "SpawnSlashHitNormal", 2,
       k::kFloat, -kEffectScalarLimit},
      {"infinite facing", 62, [](EffectRequest& r) { r.facing[0] = kInf; }, "SpawnHitThrust2", 2, k::kFloat,
       0.0},
      {"NaN facing for sin", 90, [](EffectRequest& r) { r.facing[0] = kNaN; }, "SpawnHitThrust3", 0,
       k::kFloat, 0.0},
      {"NaN facing index", 585, [](EffectRequest& r) { r.facing[0] = kNaN; }, "SpawnCutInVariant", 3, k::kInt,
       0},
      {"huge facing index, an angle within a turn", 585, [](EffectRequest& r) { r.facing[0] = 1e20f; },
       "SpawnCutInVariant", 3, k::kInt,
       static_cast<int32_t>(std::fmod(static_cast<double>(1e20f), 2.0 * 3.141592653589793))},
      {"NaN degrees", 204, [](EffectRequest& r) { r.parameter2 = effect_word_t::of_float(kNaN); },
       "SpawnPowerSlash", 2, k::kFloat, 0.0},
  };
  check_cases(builders, cases);
  // A huge facing keeps its angle within a turn; positions and a whole
  // request are bounded too.
  builders.calls.clear();
  // SpawnFireShootRed receives the whole request, which lets the bounded fields be checked
  // directly and not through a row's arithmetic.
  EffectRequest r = request_of(96);
  r.facing[0] = 1e9f;
  r.position[0] = kNaN;
  r.second_position[1] = -kInf;
  r.size = kNaN;
  r.start_time = -1e300;
  CreateEffect(r);
  const EffectRequest& got = builders.only("SpawnFireShootRed").request;
  EXPECT_LE(std::fabs(got.facing[0]), 2.0f * 3.1415927f);
  EXPECT_EQ(got.position[0], 0.0f);
  EXPECT_EQ(got.second_position[1], -kEffectCoordinateLimit);
  EXPECT_EQ(got.size, 1.0f);
  EXPECT_EQ(got.start_time, -kEffectStartLimit);
  // An ordinary value passes through the bounding unchanged.
  EXPECT_EQ(got.parameter2.real(), 7.9f);
  // Amounts read as integers are as given; read as counts they are bounded.
  builders.calls.clear();
  r = request_of(684);
  r.parameter2 = effect_word_t::of_int(std::numeric_limits<int32_t>::min());
  CreateEffect(r);
  const recorded_call_t& pop = builders.only("SpawnNumberPopup0");
  ASSERT_EQ(pop.args.size(), 3u);
  // The same word is read in two ways: integer() gives back the smallest int untouched, while
  // count() gives 0. A builder that loops over an amount therefore needs count().
  EXPECT_EQ(pop.args[1].integer(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(pop.args[1].count(), 0);
}

TEST(EffectRequestOfLayer, TheLayersFieldsLandWhereTheRowsReadThem) {
  plovik::core::layer3d::effect_request_t layer;
  layer.id = 204;
  layer.delay = -0.5;
  layer.position[1] = 7;
  layer.position2[2] = -8;
  // The rotation and the two values of size2 together fill the three facing values, in that order,
  // so the rows that read facing y and z get sizes here and not angles.
  layer.rotation = -1.25f;
  layer.size = 3;
  layer.size2[0] = 4;
  layer.size2[1] = 5;
  layer.params[0] = 6;
  // The layer keeps its parameters as integers, so the float travels as its bit pattern.
  // Converting the number instead would store 30, which reads back as a tiny float and not as 30
  // degrees.
  layer.params[1] = std::bit_cast<int32_t>(30.0f);
  layer.real_param = 0.5f;
  const EffectRequest r = EffectRequestOf(layer);
  EXPECT_EQ(r.effect_id, 204);
  EXPECT_EQ(r.start_time, -0.5);
  EXPECT_EQ(r.position[1], 7.0f);
  EXPECT_EQ(r.second_position[2], -8.0f);
  EXPECT_EQ(r.facing[0], -1.25f);
  EXPECT_EQ(r.facing[1], 4.0f);
  EXPECT_EQ(r.facing[2], 5.0f);
  EXPECT_EQ(r.size, 3.0f);
  EXPECT_EQ(r.parameter1, 6);
  EXPECT_EQ(r.parameter2.real(), 30.0f) << "the battle's first word, a float here";
  EXPECT_EQ(r.parameter3.real(), 0.5f);
  layer.params[1] = 1234;
  EXPECT_EQ(EffectRequestOf(layer).parameter2.integer(), 1234) << "a pop-up's amount";
}

// The real sound binding: a row's trailing sound plays through
// PlaySoundEffect.
class EffectFactorySound : public effect_test::effect_fixture_t {};

// Only SpawnPowerSlash is replaced by a recorder. With bind_all, PlaySoundEffect would be recorded
// too and no sound would reach the sound recorder; here the single recorded call shows that the
// sound went through the library's own binding.
TEST_F(EffectFactorySound, ATrailingSoundPlaysThroughTheLibrarysBinding) {
  effect_test::sound_recorder_t sounds;
  recording_builders_t builders;
  builders.bind("SpawnPowerSlash");
  CreateEffect(request_of(65));
  ASSERT_EQ(builders.calls.size(), 1u);
  EXPECT_EQ(sounds.names(), std::vector<std::string>{"sb022"});
}

}  // namespace effect_factory_test
