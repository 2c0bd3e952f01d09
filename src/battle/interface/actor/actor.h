// A unit's figure on the battle screen: its puppet placed on the floor grid
// and everything the screen hangs on it (footer, condition icons, auras,
// fades and scalers, hug, camera watch, marker), the read-only view of a
// figure that a live actor and the remains of a removed one both give, and
// the motion-name table.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/battle_screen.h"
#include "battle/interface/actor/marker.h"
#include "data/records.h"
#include "platform/d3dx9/d3dx9math.h"
#include "plib/noncopyable.h"
#include "plib/pre_shared.h"
#include "puppet/body/puppet.h"

namespace plovik::Interface {

class implement_t;
class conditions_t;
class footer_t;
class base_aura_t;

// The look of a figure as commands may still ask for it after the unit is
// gone.
class action_informer_t {
 public:
  virtual ~action_informer_t() = default;
  virtual data::actor_record_t record() const = 0;
  virtual D3DXVECTOR3 figure_position() const = 0;
  virtual D3DXVECTOR3 ground_position() const = 0;
  // Horizontal and vertical scale as the puppet body holds them.
  virtual std::pair<float, float> figure_scale() const = 0;
  virtual float depth_bias() const = 0;
};

// What a removed unit's figure looked like when it died.
class residuum_t : public action_informer_t {
 public:
  explicit residuum_t(const action_informer_t& from);
  data::actor_record_t record() const override { return record_; }
  D3DXVECTOR3 figure_position() const override { return position_; }
  D3DXVECTOR3 ground_position() const override { return ground_; }
  std::pair<float, float> figure_scale() const override { return scale_; }
  float depth_bias() const override { return depth_bias_; }

 private:
  data::actor_record_t record_;
  D3DXVECTOR3 position_;
  D3DXVECTOR3 ground_;
  std::pair<float, float> scale_;
  float depth_bias_;
};

class actor_t : public noncopyable,
                public pre_shared::enable_pre_shared_from_this<actor_t>,
                public action_informer_t {
 public:
  class hug_t;       // the hug pose this figure performs
  class floating_t;  // the bob of a hovering figure
  class fader_t;     // the show and hide requests' fade

  // What add_actor hands the constructor: the record, the cell, the ground
  // point under it and the facing (NaN: none given).
  struct context_t {
    implement_t* screen = nullptr;
    data::actor_record_t record;
    cell_t cell;
    D3DXVECTOR3 ground{0, 0, 0};
    float facing = 0.0f;
    bool mirror = false;
    // The figure add_actor made for the record; made by the constructor
    // when empty.
    std::shared_ptr<puppet::puppet_t> puppet;
  };

  actor_t(const std::shared_ptr<actor_t>& self, const context_t& context, const unit_actor_init_t& init);
  ~actor_t() override;

  // A puppet for a "btActor" record; null when the record names no valid
  // figure.
  static std::shared_ptr<puppet::puppet_t> make_puppet(data::actor_record_t record, bool mirror,
                                                       implement_t* screen, float scale);
  // The same, kept out of the core's containers when `unregistered`.
  static std::shared_ptr<puppet::puppet_t> make_puppet(data::actor_record_t record, bool mirror,
                                                       implement_t* screen, float scale, bool unregistered);

  // The informer view.
  data::actor_record_t record() const override { return record_; }
  D3DXVECTOR3 figure_position() const override;
  D3DXVECTOR3 ground_position() const override { return base_position; }
  std::pair<float, float> figure_scale() const override;
  float depth_bias() const override;

  // Look and place.
  void change_actor(int32_t actor_kind, float new_scale, int32_t marker_kind);
  void set_base_position(const D3DXVECTOR3& point);
  void update_position();
  bool is_held_by_hug() const;
  void hungry(bool on);

  // Footer and condition icons.
  void set_conditions(const std::vector<int32_t>& ids, const std::vector<std::pair<int32_t, float>>& auras);
  void footer_text(const std::string& text);
  void footer_gauge(double value, double maximum, int32_t mode);
  void footer_gauge_or_text(const std::string& text, double value, double maximum, int32_t mode);

  // Auras (kind 1 to 7).
  void set_aura(int32_t kind, float strength, bool on);

  // Fades, floats and scalers.
  void set_floating(bool on);
  void set_visible(bool show, bool at_once);
  void scale(float target, double time);
  void time_alpha(double level, double end_time, double rise_time, double fall_time);
  void update_scale();
  std::shared_ptr<float> add_scale_factor(float value);
  std::shared_ptr<double> add_alpha_factor(double value);

  // Show and hide requests, each in force while its handle lives (an empty
  // or expired handle is ignored); whether a hide request is in force.
  void request_show(const std::weak_ptr<void>& handle, bool at_once, bool next_at_once, int32_t order_key);
  void request_hide(const std::weak_ptr<void>& handle, bool at_once, bool next_at_once, int32_t order_key);
  bool is_hiding();

  // Hug pose.
  void begin_hug(actor_t& target, bool instant);
  void end_hug();
  void restart_hug(actor_t& target);

  std::shared_ptr<puppet::puppet_t> puppet;
  bool mirror = false;
  double shadow_value = 0.0;
  std::weak_ptr<void> residuum_link;
  D3DXVECTOR3 base_position{0, 0, 0};
  D3DXVECTOR3 centre_offset{0, 0, 0};
  D3DXVECTOR3 position{0, 0, 0};
  float facing = 0.0f;
  float yaw_offset = 0.0f;
  float facing_read_back = 0.0f;
  std::weak_ptr<void> fade;
  std::shared_ptr<double> hide_factor;
  bool hideable = false;
  std::shared_ptr<void> hungry_part;
  std::vector<std::shared_ptr<void>> retained;
  std::shared_ptr<conditions_t> conditions;
  std::shared_ptr<footer_t> footer;
  // Slot k holds the aura of kind k; slot 0 stays empty.
  std::array<std::shared_ptr<base_aura_t>, 8> auras{};
  std::map<int32_t, float> aura_strengths;
  float last_aura_strength = 1.0f;
  std::shared_ptr<floating_t> floating;
  int32_t actor_kind = 0;
  data::actor_record_t record_;
  std::weak_ptr<hug_t> hug;
  float base_scale = 1.0f;
  float scale_now = 1.0f;
  float own_scale = 1.0f;
  float scale_ratio = 1.0f;
  std::vector<std::weak_ptr<float>> scale_factors;
  implement_t* screen = nullptr;
  unit_id_t unit = 0;
  int32_t size = 1;
  marker_t marker;
  std::vector<std::shared_ptr<void>> kept;
  std::vector<std::weak_ptr<void>> watches;
  double carry_over = 0.0;
  std::vector<std::shared_ptr<void>> motion_parts;
  std::shared_ptr<fader_t> fader;
};

// The facing of a direction 0 to 7 (d x 2 pi / 8); NaN for any other value,
// negative ones included.
float facing_of_direction(int32_t direction);

// Stops the figure's animation and forgets its running motion and current
// request; its queued requests stay, so the next request chooses afresh.
void halt_figure(puppet::puppet_t& figure);

// Index 0 the empty name, then "STAND", "HUNGRY", "DAMAGE", "DEAD", "CHARGE",
// "CAST", "DAMAGE", "RUN"; 9 or more the empty name.
const std::string& motion_name(int32_t index);

}  // namespace plovik::Interface
