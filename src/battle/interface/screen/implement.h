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
#include "plib/pdl.h"
#include "plib/pre_shared.h"

namespace plovik::puppet {
class puppet_t;
}

namespace plovik::Interface {

class actor_t;
class action_informer_t;
class residuum_t;
struct actor_init_t;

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
    bool leading = false;
  };

  implement_t(const std::shared_ptr<implement_t>& self, core::has_3d_t& layer, core::has_adv_t& adv,
              stratum::stratum_t& floor, interface_t* facade);
  ~implement_t() override;

  void advance(const inputter::state_t& state) override;

  // Figures.
  // A figure from a unit's initialiser (null when it names no unit, no
  // "btActor" record or is of another kind); replaces the unit's older one.
  std::shared_ptr<actor_t> add_actor(const actor_init_t* init);
  void remove_actor(unit_id_t unit);
  // The unit's figure; null without one.
  std::shared_ptr<actor_t> find_actor(unit_id_t unit);
  // The live figure's view, else what is left of a removed one, else null.
  const action_informer_t* find_informer(unit_id_t unit);
  // One aging step: remains answer during two steps.
  void age_residua();
  // A hidden, unregistered figure of the kind: cached, or made afresh.
  std::shared_ptr<puppet::puppet_t> actor_template(int32_t actor_kind);
  std::shared_ptr<puppet::puppet_t> find_template(int32_t actor_kind);
  // The figure's position; a zero point without one.
  const D3DXVECTOR3& actor_point(unit_id_t unit);
  // Every figure's carry-over time back to 0.
  void clear_busy_times();
  // Appends the data every figure keeps loaded.
  void collect_figure_parts(std::vector<std::shared_ptr<void>>& list);

  // Camera focus and scope target.
  void set_focus(unit_id_t unit);
  bool camera_free();
  void set_scope_target(unit_id_t unit);
  D3DXVECTOR2 scope_offset();
  // The per-frame camera step toward the focus.
  void follow_focus();

  // Markers.
  void mark_units(const std::set<unit_id_t>& units);
  void reset_markers(const std::set<unit_id_t>& units);
  void update_markers();
  void refresh_markers(const std::set<unit_id_t>& units);
  // The revealed units as the save stores them, ascending.
  const std::vector<pdlValue>& revealed_array();
  // Takes a saved "marker" array: answers its units and leaves the screen's
  // own set empty.
  std::set<unit_id_t> restore_revealed(const pdlValue& saved);
  void reveal(unit_id_t unit);
  void conceal(unit_id_t unit);
  // The field-marker switch (mask bit 0) applied to the radar map.
  void apply_field_markers();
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
  // The revealed units, as a set or in the save's array form; the flags say
  // which form is current.
  std::set<unit_id_t> revealed;
  std::vector<pdlValue> revealed_values;
  // The encoded array document the array form's numbers point into; also
  // what the save stores.
  std::vector<uint8_t> revealed_bytes;
  bool revealed_set_current = true;
  bool revealed_array_current = false;
  uint32_t marker_mask = 0;
  std::map<unit_id_t, std::shared_ptr<actor_t>> actors;
  std::array<std::pair<unit_id_t, std::weak_ptr<actor_t>>, 2> lookup_cache{};
  std::unique_ptr<std::map<int32_t, std::shared_ptr<puppet::puppet_t>>> templates;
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

  // ---- effects on figures (effects/) ----

  // ---- auras (auras/) ----

  // ---- figure moves (moves/) ----

  // ---- speech (speech/) ----

  // ---- death, warps and show requests (warp/, fades/) ----

  // ---- figure operations (operations/) ----
  // The unit's figure starts or stops its hungry motion; nothing without one.
  void set_hungry(unit_id_t unit, bool on);
};

}  // namespace plovik::Interface
