// The battle screen's body: its two command queues, the figures and what the
// screen keeps of removed units, the camera-follow state, the marker state
// and the camera parameters a caller overrode. Advanced after every
// ordinary node of the core, so the camera follows where the figures are.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/battle_screen.h"
#include "core/containers.h"
#include "core/core.h"
#include "core/driver/driver.h"
#include "platform/d3d9/d3d9types.h"
#include "platform/d3dx9/d3dx9math.h"
#include "plib/pre_shared.h"

namespace plovik::Interface {

class residuum_t;

class implement_t : public advancer::node_t, public pre_shared::enable_pre_shared_from_this<implement_t> {
 public:
  static constexpr int32_t kPriority = 0x7FFFFFFD;
  static constexpr int32_t kFirstQueuePriority = static_cast<int32_t>(0x80000002u);
  static constexpr int32_t kSecondQueuePriority = static_cast<int32_t>(0x80000003u);

  // What the screen keeps of a removed unit, and its age in steps.
  using residua_t = std::map<unit_id_t, std::pair<std::shared_ptr<residuum_t>, int32_t>>;

  // The camera-follow state: the scope figure, the followed figure and where
  // the camera last put it.
  struct follow_t {
    std::weak_ptr<actor_t> scope;
    std::weak_ptr<actor_t> focus;
    int32_t state = 0;
    D3DXVECTOR3 offset{0, 0, 0};
    D3DXVECTOR3 last{0, 0, 0};
  };

  implement_t(const std::shared_ptr<implement_t>& self, core::has_3d_t& layer, core::has_adv_t& adv,
              stratum::stratum_t& floor, interface_t* facade);
  ~implement_t() override;

  void advance(const inputter::state_t& state) override;

  // The unit's figure; null without one.
  std::shared_ptr<actor_t> find_actor(unit_id_t unit);
  // Every figure's carry-over time back to 0.
  void clear_busy_times();
  // A scene light while `owner` lives (see interface_t::light).
  void light(const std::shared_ptr<void>& owner, const D3DLIGHT9& light, double rise, double fall);

  core::core_t* core;
  core::has_3d_t* layer;
  // The same layer as the engine's 3-D layer (its view, lights and render
  // container); null for a layer of another kind.
  core::has_3d_t::implement_t* layer3d;
  core::has_adv_t* adv;
  stratum::stratum_t* floor;
  std::shared_ptr<driver::container_t> first_queue;
  std::shared_ptr<driver::container_t> second_queue;
  std::shared_ptr<cockpit_t> cockpit;
  std::shared_ptr<residua_t> residua;
  interface_t* facade;
  std::set<unit_id_t> revealed;
  uint32_t marker_mask = 0;
  std::map<unit_id_t, std::shared_ptr<actor_t>> actors;
  std::array<std::pair<unit_id_t, std::weak_ptr<actor_t>>, 2> lookup_cache{};
  follow_t follow;
  // While one of them lives the camera does not follow.
  std::vector<std::weak_ptr<void>> holds;
  bool field_marker_applied = false;
  // Plays a sound effect by name at a volume (1.0 normal); the sound front
  // end unless a test listens in its place.
  std::function<void(const char* name, float volume)> play_sound;
  // Per camera parameter (three of the view, two of the lens): a caller's
  // value overrides the default.
  std::array<uint8_t, 3> view_sticky{};
  std::array<uint8_t, 2> lens_sticky{};
};

}  // namespace plovik::Interface
