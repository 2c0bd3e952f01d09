// Figures wearing auras on a battle screen: the test "btActor" rows plus two
// of the auras' own, "btSingly" rows for every aura kind, and a recorder in
// place of the effect framework: the particle bursts spawned, and an effect
// table that lists, steps, ends and deletes effects the way the framework
// does (an effect lists itself when made; an ended one is deleted by the
// table unless kept), failing the test on a second delete.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "battle/interface/actor/actor.h"
#include "battle/interface/actor/actor_rows.h"
#include "battle/interface/auras/auras.h"
#include "battle/interface/screen/implement.h"
#include "core/layer3d/scene_services.h"
#include "core/view/camera_snapshot.h"
#include "data/records.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"
#include "support/data_fixture.h"
#include "support/pak_mount.h"

namespace auras_fixture {

using plovik::Interface::actor_t;
using plovik::Interface::unit_id_t;
namespace layer3d = plovik::core::layer3d;
using SL = plovik::data::singly_layout;
using AL = plovik::data::actor_layout;

// A sprite 4 units wide (width factor 4 at horizontal scale 1) drawn at
// scale 2, with no pull of its own towards the camera.
constexpr int32_t kWide = 108;
// A figure whose record starts the smoke, second smoke and twinkle auras.
constexpr int32_t kAuraRow = 109;

// The resident aura's effect number.
constexpr int32_t kResidentEffect = 600;

// Each aura kind's record: a fixed size of its own, so a burst shows which
// record sized it; record 39 sizes by half the figure's width.
inline float record_size(int32_t id) { return static_cast<float>(id) / 10.0f; }

inline std::vector<data_test::record_t> actor_rows_with_auras() {
  std::vector<data_test::record_t> rows = actor_rows::rows();
  rows.push_back(data_test::record_t(AL{}, kWide)
                     .set(AL::figure_kind, 'S')
                     .set(AL::sprite, 9)
                     .set(AL::scale, 2.0f)
                     .set(AL::base_bias, 0.0f)
                     .set(AL::width_factor, 4.0f)
                     .set(AL::height_factor, 6.0f));
  rows.push_back(data_test::record_t(AL{}, kAuraRow)
                     .set(AL::figure_kind, 'S')
                     .set(AL::sprite, 10)
                     .set(AL::scale, 1.0f)
                     .set(AL::base_bias, 0.0f)
                     .set(AL::flags, static_cast<uint8_t>(plovik::data::actor_flag::kSmokeAura |
                                                          plovik::data::actor_flag::kSecondSmokeAura |
                                                          plovik::data::actor_flag::kTwinkleAura)));
  return rows;
}

inline data_test::record_t singly_row(int32_t id, float size, float size_factor, float height) {
  return data_test::record_t(SL{}, id)
      .set(SL::effect, id == 37 ? kResidentEffect : 0)
      .set(SL::height, height)
      .set(SL::size_value, size)
      .set(SL::height_factor, std::nanf(""))
      .set(SL::size_factor, size_factor);
}

// Records 32 and 35 to 40, ascending; `resident` false leaves 37 out.
inline std::vector<data_test::record_t> singly_rows(bool resident = true) {
  std::vector<data_test::record_t> rows;
  for (const int32_t id : {32, 35, 36, 37, 38, 39, 40}) {
    if (id == 37 && !resident) continue;
    rows.push_back(id == 39 ? singly_row(id, 9.0f, 0.5f, 0.0f)
                            : singly_row(id, record_size(id), std::nanf(""), 0.0f));
  }
  return rows;
}

struct burst_t {
  int32_t family = 0;
  int32_t kind = 0;
  D3DXVECTOR3 point{0, 0, 0};
  float radius = 0;
  float radius2 = 0;
  float time_scale = 0;
};

// One effect the recorder made.
struct recorded_effect_t {
  layer3d::effect_request_t request;
  uint32_t flags = 0;
  bool self_running = false;
  bool deleted = false;
  int32_t deletes = 0;
  int32_t table_deletes = 0;
  int32_t unregisters = 0;
  int32_t alpha = -1;
  D3DXVECTOR3 position{0, 0, 0};
  float scale = -1;
  std::vector<double> steps;
  // What the effect's next step reports: false once it has ended.
  bool goes_on = true;
};

// Stands in for the effect framework while it lives; the screen harness
// puts the program's table back.
class effect_recorder_t {
 public:
  using handle_t = layer3d::effect_t;

  void install() {
    layer3d::services_t& s = layer3d::services();
    s.spawn_aura_particles = [this](int32_t family, int32_t kind, const D3DXVECTOR3& point, float radius,
                                    float radius2, float time_scale) {
      bursts.push_back({family, kind, point, radius, radius2, time_scale});
    };
    s.create_effect = [this](const layer3d::effect_request_t& request) {
      made.push_back(std::make_unique<recorded_effect_t>());
      recorded_effect_t& e = *made.back();
      e.request = request;
      e.self_running = self_running;
      // The framework's effects list themselves, without keep.
      e.flags = layer3d::kEffectRegistered;
      return handle(&e);
    };
    s.register_effect = [this](handle_t* h, int32_t mode, uint32_t flags) {
      EXPECT_EQ(mode, 1);
      live(h).flags |= layer3d::kEffectRegistered | flags;
    };
    s.effect_flags = [this](handle_t* h) { return live(h).flags; };
    s.is_registered_effect = [this](handle_t* h) {
      recorded_effect_t* e = find(h);
      return e && !e->deleted && (e->flags & layer3d::kEffectRegistered) != 0;
    };
    s.unregister_effect = [this](handle_t* h) {
      recorded_effect_t& e = live(h);
      EXPECT_NE(e.flags & layer3d::kEffectRegistered, 0u) << "taken out of the table twice";
      e.flags &= ~layer3d::kEffectRegistered;
      ++e.unregisters;
    };
    s.delete_effect = [this](handle_t* h) {
      recorded_effect_t* e = find(h);
      ASSERT_NE(e, nullptr) << "an effect the framework never made";
      ++e->deletes;
      EXPECT_FALSE(e->deleted) << "deleted twice";
      EXPECT_EQ(e->flags & layer3d::kEffectRegistered, 0u) << "deleted while the table lists it";
      e->deleted = true;
    };
    s.set_effect_alpha = [this](handle_t* h, int32_t alpha) { live(h).alpha = alpha; };
    s.set_effect_position = [this](handle_t* h, float x, float y, float z) {
      live(h).position = D3DXVECTOR3(x, y, z);
    };
    s.set_effect_scale = [this](handle_t* h, float scale) { live(h).scale = scale; };
    s.is_self_running = [this](handle_t* h) { return live(h).self_running; };
    s.advance_effect = [this](handle_t* h, double dt) {
      recorded_effect_t& e = live(h);
      e.steps.push_back(dt);
      return e.goes_on;
    };
  }

  // The table ends a listed effect as the framework does: a kept one is
  // only taken out of the list, any other is deleted.
  void table_ends(recorded_effect_t& e) {
    ASSERT_FALSE(e.deleted);
    ASSERT_NE(e.flags & layer3d::kEffectRegistered, 0u);
    e.flags &= ~layer3d::kEffectRegistered;
    if (e.flags & layer3d::kEffectKeep) return;
    ++e.table_deletes;
    ++e.deletes;
    e.deleted = true;
  }

  static handle_t* handle(recorded_effect_t* e) { return reinterpret_cast<handle_t*>(e); }
  recorded_effect_t* find(handle_t* h) {
    for (const auto& e : made)
      if (handle(e.get()) == h) return e.get();
    return nullptr;
  }
  // A made effect not yet deleted; the test fails otherwise (and the call
  // goes to a stand-in).
  recorded_effect_t& live(handle_t* h) {
    recorded_effect_t* e = find(h);
    if (e && !e->deleted) return *e;
    ADD_FAILURE() << "an effect used after its deletion, or never made";
    return stray_;
  }

  std::vector<burst_t> bursts;
  std::vector<std::unique_ptr<recorded_effect_t>> made;
  // Whether the effects made from now on run by themselves.
  bool self_running = false;

 private:
  recorded_effect_t stray_;
};

class AuraFixture : public ::testing::Test {
 public:
  // Over the "btSingly" rows given, ascending.
  explicit AuraFixture(const std::vector<data_test::record_t>& singly = singly_rows()) {
    saved_camera_ = plovik::graphic::camera_snapshot;
    // The screen's own temporary home, where it put its table of figures.
    const std::filesystem::path game = std::filesystem::path(std::getenv("HOME")) / "game";
    EXPECT_TRUE(
        test_support::mount_pak(game / "singly.pak", {{"data\\btSingly.dat", data_test::fld0(singly)}}));
    recorder.install();
  }
  ~AuraFixture() override { plovik::graphic::camera_snapshot = saved_camera_; }

  plovik::Interface::implement_t& body() { return screen_.body(); }
  screen_test::screen_harness_t& harness() { return screen_.harness(); }

  // The unit's figure of the row, made at once.
  std::shared_ptr<actor_t> figure(unit_id_t unit, int32_t row = kWide) {
    auto made = screen_.add(unit, row);
    if (!made) throw std::logic_error("the test rows make every figure");
    return made;
  }

  // One live frame of `seconds` game time: every figure is posed as the
  // frame before drew it, then the core advances.
  void frame(double seconds = 1.0 / 64, bool live = true) {
    for (const auto& [unit, actor] : body().actors) actor->puppet->body->pose(nullptr);
    harness().step(seconds, live);
  }
  void frames(int count, double seconds = 1.0 / 64) {
    for (int i = 0; i < count; ++i) frame(seconds);
  }
  // The frames (numbered from 1) on which bursts came, over `count` frames.
  std::vector<int> burst_frames(int count, double seconds = 1.0 / 64) {
    std::vector<int> at;
    for (int i = 1; i <= count; ++i) {
      const size_t before = recorder.bursts.size();
      frame(seconds);
      if (recorder.bursts.size() > before) at.push_back(i);
    }
    return at;
  }

  template <class T>
  static T& aura_of(const actor_t& actor, int32_t kind) {
    auto* aura = dynamic_cast<T*>(actor.auras[static_cast<size_t>(kind)].get());
    if (!aura) throw std::logic_error("no aura of that class in the slot");
    return *aura;
  }

  // Declared first: the figures' auras still call it while the screen goes.
  effect_recorder_t recorder;

 private:
  actor_rows::actor_screen_t screen_{actor_rows_with_auras()};
  plovik::graphic::camera_snapshot_t saved_camera_;
};

}  // namespace auras_fixture
