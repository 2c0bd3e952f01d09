// The pulsing auras: each kind's record, period, spawner and size; the
// faint figure that shows no bursts; paused and not-live frames; a figure
// that is gone; the pull towards the camera; and the holder's extent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "auras_fixture.h"
#include "battle/interface/auras/auras.h"
#include "core/view/camera_snapshot.h"
#include "puppet/body/implement.h"

namespace pulse_aura_test {

using auras_fixture::AuraFixture;
using auras_fixture::burst_t;
using auras_fixture::record_size;
using namespace plovik::Interface;
namespace layer3d = plovik::core::layer3d;

using PulseAuras = AuraFixture;

// Frame numbers 1, 1 + every, 1 + 2 x every ... up to `count`.
std::vector<int> every(int frames_between, int count) {
  // Numbers start at 1 because a new aura bursts on its first frame. With 20 frames between and a
  // count of 45 this gives 1, 21 and 41.
  std::vector<int> at;
  for (int i = 1; i <= count; i += frames_between) at.push_back(i);
  return at;
}

// The bursts keep a steady 20 frames apart, 0.3125 s, so the 0.0125 s beyond the period is dropped
// when the countdown restarts. Carried over, it would bring the third burst forward to frame 40.
TEST_F(PulseAuras, KindSixOnAFourWideFigureBurstsEveryPointThreeSeconds) {
  const auto actor = figure(4);
  const plovik::puppet::implement_t& body = *actor->puppet->body;
  // With no pull the burst stays at the figure's own position and its radius is not reduced, which
  // the checks below rely on.
  ASSERT_EQ(body.depth_bias, 0.0f) << "the row asks for no pull";
  actor->set_aura(6, 2.0f, true);
  const auto& aura = aura_of<pulse2_aura_t<4, 39>>(*actor, 6);
  EXPECT_FLOAT_EQ(aura.holder.size, 2.0f) << "4 wide x the record's width factor 0.5";
  EXPECT_EQ(aura.holder.offset, 0.0f);

  // Frames of 1/64 s: a period of 0.3 s ends within the 20th.
  EXPECT_EQ(burst_frames(45), (std::vector<int>{1, 21, 41}));
  ASSERT_EQ(body.width, 2.0f) << "drawn at scale 2";
  for (const burst_t& burst : recorder.bursts) {
    EXPECT_EQ(burst.family, layer3d::kKindParticles);
    EXPECT_EQ(burst.kind, 4);
    // Strength 2 x drawn width 2 x record size 2 / 1.75, about 4.57.
    EXPECT_FLOAT_EQ(burst.radius, 2.0f * body.width * 2.0f / 1.75f);
    EXPECT_FLOAT_EQ(burst.radius2, burst.radius);
    EXPECT_EQ(burst.point, body.position);
  }
}

// Kind 4 is left out because the twinkle makes a lasting effect instead of bursts. The gap in
// frames is the period rounded up to whole frames of 1/64 s: 7 frames stand for a period above
// 0.09375 s and up to 0.109375 s.
TEST_F(PulseAuras, EachKindSpawnsItsParticlesAtItsPeriodAndSize) {
  struct row_t {
    int32_t kind;
    int32_t family;
    int32_t particle_kind;
    float time_scale;  // NaN: not fixed for the family
    int frames_between;
    float record_size;
    float z_shift;
  };
  const float none = std::nanf("");
  const std::vector<row_t> rows = {
      {1, layer3d::kSmokeParticles, 0, 0.7f, 7, record_size(32), 0.0f},
      {2, layer3d::kWateryParticles, 0, 1.2f, 7, record_size(35), 0.0f},
      {3, layer3d::kSmokeParticles, 0, 0.7f, 7, record_size(36), -1.0f},
      {5, layer3d::kRedParticles, 0, 1.2f, 5, record_size(38), 0.0f},
      {6, layer3d::kKindParticles, 4, none, 20, 2.0f, 0.0f},
      {7, layer3d::kKindParticles, 1, none, 20, record_size(40), 0.0f},
  };
  const auto actor = figure(4);
  const plovik::puppet::implement_t& body = *actor->puppet->body;
  for (const row_t& row : rows) {
    SCOPED_TRACE("kind " + std::to_string(row.kind));
    // Earlier kinds' bursts must go, or front() below would still be the first kind's.
    recorder.bursts.clear();
    actor->set_aura(row.kind, 1.5f, true);
    EXPECT_EQ(burst_frames(45), every(row.frames_between, 45));
    ASSERT_FALSE(recorder.bursts.empty());
    const burst_t& burst = recorder.bursts.front();
    EXPECT_EQ(burst.family, row.family);
    // A 0 in the table means the spawner's kind number is not checked for that family, just as NaN
    // leaves out the time scale.
    if (row.particle_kind != 0) {
      EXPECT_EQ(burst.kind, row.particle_kind);
    }
    if (!std::isnan(row.time_scale)) {
      EXPECT_FLOAT_EQ(burst.time_scale, row.time_scale);
    }
    // For kind 1 this is 1.5 x 2 x 3.2 / 1.75, about 5.49.
    EXPECT_FLOAT_EQ(burst.radius, 1.5f * body.width * row.record_size / 1.75f);
    EXPECT_EQ(burst.point, body.position + D3DXVECTOR3(0.0f, 0.0f, row.z_shift));
    // The slot is emptied so that this kind's bursts do not mix with those of the next row.
    actor->set_aura(row.kind, 0.0f, false);
  }
}

TEST_F(PulseAuras, AFaintFigureShowsNoBurstsUntilItIsSeenAgain) {
  const auto actor = figure(4);
  // The factor is changed through this handle while the aura runs, so the aura has to read the
  // figure's alpha anew at each sample.
  const auto fade = actor->add_alpha_factor(0.2);
  actor->set_aura(1, 1.0f, true);
  EXPECT_TRUE(burst_frames(30).empty()) << "faded to 0.2";
  *fade = 0.25;
  EXPECT_TRUE(burst_frames(30).empty()) << "0.25 is still faint";
  // Faint samples fell on frames 1, 8 ... 57 of the 60: the next sample,
  // 7 frames after the last, finds the figure at 0.3.
  *fade = 0.3;
  // Frame 57 was the last faint sample, so the next ones fall on 64 and 71, the 4th and 11th of
  // this run. The countdown goes on while the figure is faint; becoming visible does not cause a
  // burst at once.
  EXPECT_EQ(burst_frames(14), (std::vector<int>{4, 11}));
}

TEST_F(PulseAuras, PausedAndNotLiveFramesLeaveTheCountdown) {
  const auto actor = figure(4);
  actor->set_aura(5, 1.0f, true);
  EXPECT_EQ(burst_frames(1), (std::vector<int>{1}));
  // 50 frames are about 0.78 s, some ten periods of this aura, so a countdown running on frames
  // that are not live would be noticed.
  for (int i = 0; i < 50; ++i) frame(1.0 / 64, false);
  frames(50, 0.0);  // live, but the battle is paused: no game time
  EXPECT_EQ(recorder.bursts.size(), 1u);
  // Four frames give 0.0625 s, short of 0.075 s; the fifth reaches 0.078 s and bursts.
  EXPECT_EQ(burst_frames(6), (std::vector<int>{5})) << "0.075 s still to go";
}

TEST_F(PulseAuras, AnAuraWhoseFigureIsGoneFallsSilent) {
  auto actor = figure(4);
  actor->set_aura(2, 1.0f, true);
  actor->set_aura(3, 1.0f, true);
  // This reference keeps one aura alive after its figure, while the weak one only watches whether
  // the figure lets go of the other.
  const std::shared_ptr<base_aura_t> kept = actor->auras[2];
  const std::weak_ptr<base_aura_t> released = actor->auras[3];
  frame();
  const size_t before = recorder.bursts.size();
  ASSERT_EQ(before, 2u);

  body().remove_actor(4);
  // The figure dies only when both the screen and this local have let go. The aura kept above must
  // not own it either, or the figure would live on and the weak pointer would not expire.
  actor.reset();
  EXPECT_TRUE(released.expired()) << "the figure's death releases its auras";
  frames(40);
  EXPECT_EQ(recorder.bursts.size(), before);
  // An infinite countdown never runs out, so an aura that has lost its figure stays silent however
  // many frames follow.
  EXPECT_EQ(static_cast<pulse_aura_t&>(*kept).countdown, std::numeric_limits<double>::infinity());
}

// A record that lifts its aura: the pull towards the camera grows by the
// record's height.
class PulledAuras : public AuraFixture {
 public:
  PulledAuras() : AuraFixture(lifted_rows()) {}
  // Static, because it runs to supply the base class's argument before the fixture itself is
  // built.
  static std::vector<data_test::record_t> lifted_rows() {
    std::vector<data_test::record_t> rows = auras_fixture::singly_rows();
    // The rows ascend, so the last is record 40, the one kind 7 reads; only its height changes,
    // from 0 to 1.
    rows.back() = auras_fixture::singly_row(40, record_size(40), std::nanf(""), 1.0f);
    return rows;
  }
};

TEST_F(PulledAuras, ThePointMovesTowardsTheCameraByTheFiguresPullAndTheRecordsHeight) {
  // Eye and figure are put 20 apart along z, so the pull acts on z alone. The fixture's destructor
  // restores the snapshot.
  plovik::graphic::camera_snapshot.eye = D3DXVECTOR3(0.0f, 0.0f, -20.0f);
  const auto actor = figure(4);
  plovik::puppet::implement_t& body = *actor->puppet->body;
  body.position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  const auto pull = body.add_bias_factor(2.0f);
  actor->set_aura(7, 1.0f, true);
  EXPECT_EQ(aura_of<pulse_aura_t>(*actor, 7).holder.offset, 1.0f);
  frame();
  ASSERT_EQ(recorder.bursts.size(), 1u);
  // 2 + 1 nearer of 20: 17/20 the size.
  const burst_t& burst = recorder.bursts.front();
  EXPECT_NEAR(burst.point.z, -3.0f, 1e-5f);
  EXPECT_EQ(burst.point.x, 0.0f);
  // Moving 3 of the 20 units nearer would make the burst look larger, so the radius is multiplied
  // by 17/20 = 0.85, which keeps its size on the screen.
  EXPECT_FLOAT_EQ(burst.radius, body.width * record_size(40) / 1.75f * 0.85f);
}

TEST_F(PulseAuras, TheExtentComesFromTheRecordOrTheFiguresWidth) {
  const float none = std::nanf("");
  // Both a fixed size of 9 and a width factor of 0.5 are given, and the factor wins: 4 x 0.5 = 2.
  const data_test::record_t by_width = auras_fixture::singly_row(39, 9.0f, 0.5f, 2.5f);
  const data_test::record_t fixed = auras_fixture::singly_row(32, 3.0f, none, -1.0f);
  const data_test::record_t bare = auras_fixture::singly_row(33, none, none, none);
  // The view is built from a pointer to the row's own bytes, so the rows are named constants that
  // last until the end of the test.
  auto view = [](const data_test::record_t& row) {
    return plovik::data::singly_record_t(reinterpret_cast<const uint8_t*>(row.bytes().data()));
  };
  const auto wide = figure(4);                        // width factor 4
  const auto plain = figure(5, actor_rows::kSprite);  // no width factor: 5
  // A null figure is accepted and counts as 5 wide, like a figure whose row gives no width.
  const std::shared_ptr<actor_t> nobody;
  struct row_t {
    std::string name;
    std::shared_ptr<actor_t> actor;
    plovik::data::singly_record_t record;
    float size;
    float offset;
  };
  const std::vector<row_t> rows = {
      {"a width factor", wide, view(by_width), 2.0f, 2.5f},
      {"a fixed size", wide, view(fixed), 3.0f, -1.0f},
      {"no record", wide, {}, 4.0f, 0.0f},
      {"a figure without width", plain, view(by_width), 2.5f, 2.5f},
      {"no record, no width", plain, {}, 5.0f, 0.0f},
      {"no figure", nobody, view(by_width), 2.5f, 2.5f},
      {"neither size nor height given", wide, view(bare), 1.0f, 0.0f},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.name);
    const aura_holder_t holder(row.actor, row.record);
    EXPECT_FLOAT_EQ(holder.size, row.size);
    EXPECT_FLOAT_EQ(holder.offset, row.offset);
  }
  const auto grown = wide->add_scale_factor(2.0f);
  // The scale factor of 2 and the new scale of 3 must both reach the extent: 4 x 2 x 3 x 0.5 = 12.
  wide->change_actor(auras_fixture::kWide, 3.0f, 0);
  EXPECT_FLOAT_EQ(aura_holder_t(wide, view(by_width)).size, 4.0f * 2.0f * 3.0f * 0.5f)
      << "the width factor times the horizontal scale and the scale ratio";
}

}  // namespace pulse_aura_test
