// What the fire and impact tests share: the catalogue fixture (spawn trace,
// seeded engine and its replay, the catalogue bound, pictures mounted) with
// the further pictures these effects name, the sounds played, and the depth
// flags of the items handed over.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "../status/status_fixture.h"
#include "effect/meshes/mesh_effect.h"
#include "effect/render/vertex_mgr.h"
#include "support/effect_pictures.h"

namespace fire_test {

// Records every item handed to a manager, after the spawn trace has seen it.
// The items stay valid until their manager next runs (the tests read them
// right after the spawn).
class hand_over_recorder_t {
 public:
  hand_over_recorder_t() : previous_(billboard_hand_over_hook) {
    active_ = this;
    billboard_hand_over_hook = &on_hand_over;
  }
  ~hand_over_recorder_t() {
    billboard_hand_over_hook = previous_;
    active_ = nullptr;
  }
  hand_over_recorder_t(const hand_over_recorder_t&) = delete;
  hand_over_recorder_t& operator=(const hand_over_recorder_t&) = delete;

  const std::vector<CBillboard*>& items() const { return items_; }

 private:
  static void on_hand_over(CBillboard* item) {
    if (active_->previous_) active_->previous_(item);
    if (item) active_->items_.push_back(item);
  }
  static inline hand_over_recorder_t* active_ = nullptr;
  BillboardHandOverHook previous_;
  std::vector<CBillboard*> items_;
};

class fire_fixture_t : public status_test::catalogue_fixture_t {
 protected:
  void SetUp() override {
    catalogue_fixture_t::SetUp();
    ASSERT_TRUE(
        test_support::mount_effect_pictures(home_.path() / "fire.pak", {"ball_02", "ball_03", "circle_04"}));
  }

  // The mesh effects in the table, in slot order.
  static std::vector<CEffectModel*> models() { return in_table<CEffectModel>(); }
  // The traced items that show `name`, in order.
  std::vector<test_support::traced_item_t> showing(const char* name) {
    std::vector<test_support::traced_item_t> found;
    for (const auto& item : trace.items())
      if (picture(item) == name) found.push_back(item);
    return found;
  }

  effect_test::sound_recorder_t sounds;
};

}  // namespace fire_test
