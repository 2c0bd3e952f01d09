// Auras: lasting particle effects around a figure that mark its unit's state
// (smoke, a watery shimmer, a red glow, pulses of a particle kind, or one
// resident effect that moves with the figure), the holder through which an
// aura measures and samples its figure, and the maker of an aura by kind.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "core/nodes.h"
#include "data/records.h"
#include "platform/d3dx9/d3dx9math.h"
#include "plib/pre_shared.h"

namespace plovik::core {
class core_t;
namespace layer3d {
class effect_t;
}
}  // namespace plovik::core

namespace plovik::Interface {

class actor_t;

// An actor's aura slots: kinds 1 to 7 have an aura each, kind 0 is none.
inline constexpr int32_t kAuraSlotCount = 8;
// A figure faded this far or further shows no aura.
inline constexpr float kAuraFaintFade = 0.25f;

// An aura's hold on its figure: the figure (weakly, the actor owns the
// aura), the aura's size against the figure's width and the height the
// aura's point is pulled towards the camera beyond the figure's own pull.
struct aura_holder_t {
  aura_holder_t(std::weak_ptr<actor_t> actor, data::singly_record_t record);

  std::weak_ptr<actor_t> actor;
  float size = 0.0f;
  float offset = 0.0f;
};

// The (size, height offset) of a holder from its "btSingly" record (null:
// none): the record's fixed size, or its width factor times the figure's
// width, and its height; without a record the figure's width and no height.
// The figure's width is its "btActor" width factor times its horizontal
// scale and scale ratio, 5 when the factor is not given or there is no
// figure.
std::pair<float, float> aura_extent(const aura_holder_t& holder, data::singly_record_t record);

// What a holder sees of its figure on one frame. Point and size are those of
// the figure's body pulled towards the camera; they are filled for a faint
// figure too (the resident aura places its first effect there).
struct aura_sample_t {
  enum state_t { kGone, kFaint, kShown };
  state_t state = kGone;
  D3DXVECTOR3 point{0.0f, 0.0f, 0.0f};
  float size = 0.0f;
  float fade = 0.0f;
};
aura_sample_t sample_aura(const aura_holder_t& holder);

// The bases. An aura is an advancer the core holds weakly: it acts only
// while its actor's slot holds it.
class base_aura_t : public advancer::node_t, public pre_shared::enable_pre_shared_from_this<base_aura_t> {
 public:
  explicit base_aura_t(const std::shared_ptr<base_aura_t>& self) : enable_pre_shared_from_this(self) {}

 protected:
  // Joins the core's advancers (nothing without a core).
  void join(core::core_t* core);
};

class aura_t : public base_aura_t {
 public:
  using base_aura_t::base_aura_t;
};

// Every period it samples the figure and, when the figure is visible
// enough, emits one burst of particles around it.
class pulse_aura_t : public aura_t {
 public:
  pulse_aura_t(const std::shared_ptr<base_aura_t>& self, core::core_t* core, std::weak_ptr<actor_t> actor,
               float strength, int32_t record_id, double period);

  void advance(const inputter::state_t& state) override;
  // One burst on a circle of `size` around `point`.
  virtual void emit(const D3DXVECTOR3& point, float size) = 0;

  aura_holder_t holder;
  float strength;
  double period;
  double countdown = 0.0;
};

class smoke_aura_t : public pulse_aura_t {
 public:
  smoke_aura_t(const std::shared_ptr<base_aura_t>& self, core::core_t* core, std::weak_ptr<actor_t> actor,
               float strength);
  void emit(const D3DXVECTOR3& point, float size) override;
};

// Smoke a unit behind the figure.
class smoke2_aura_t : public pulse_aura_t {
 public:
  smoke2_aura_t(const std::shared_ptr<base_aura_t>& self, core::core_t* core, std::weak_ptr<actor_t> actor,
                float strength);
  void emit(const D3DXVECTOR3& point, float size) override;
};

class watery_aura_t : public pulse_aura_t {
 public:
  watery_aura_t(const std::shared_ptr<base_aura_t>& self, core::core_t* core, std::weak_ptr<actor_t> actor,
                float strength);
  void emit(const D3DXVECTOR3& point, float size) override;
};

class red_aura_t : public pulse_aura_t {
 public:
  red_aura_t(const std::shared_ptr<base_aura_t>& self, core::core_t* core, std::weak_ptr<actor_t> actor,
             float strength);
  void emit(const D3DXVECTOR3& point, float size) override;
};

// Pulses of particle kind N, sized by "btSingly" record M. <0, 0> is the
// common base that holds the kind.
template <int32_t N, int32_t M>
class pulse2_aura_t;

template <>
class pulse2_aura_t<0, 0> : public pulse_aura_t {
 public:
  pulse2_aura_t(const std::shared_ptr<base_aura_t>& self, core::core_t* core, std::weak_ptr<actor_t> actor,
                float strength, int32_t particle_kind, int32_t record_id);
  void emit(const D3DXVECTOR3& point, float size) override;

  int32_t particle_kind;
};

template <int32_t N, int32_t M>
class pulse2_aura_t : public pulse2_aura_t<0, 0> {
 public:
  pulse2_aura_t(const std::shared_ptr<base_aura_t>& self, core::core_t* core, std::weak_ptr<actor_t> actor,
                float strength)
      : pulse2_aura_t<0, 0>(self, core, std::move(actor), strength, N, M) {}
};

class pre_resident_aura_t : public aura_t {
 public:
  using aura_t::aura_t;
};

// Keeps one effect of the framework alive at the figure, moving, sizing and
// fading it with the figure every frame. The aura owns the effect: it alone
// deletes it, once, taking it out of the effect table first when it is
// still listed there.
class resident_aura_t : public pre_resident_aura_t {
 public:
  resident_aura_t(const std::shared_ptr<base_aura_t>& self, core::core_t* core, std::weak_ptr<actor_t> actor,
                  float strength);
  ~resident_aura_t() override;

  void advance(const inputter::state_t& state) override;

  data::singly_record_t record;
  aura_holder_t holder;
  float strength;
  core::layer3d::effect_t* effect = nullptr;
  // The effect ends by itself (the table ends it) instead of being stepped
  // here.
  bool self_running = false;

 private:
  void drop_effect();
};

class twinkle_aura_t : public resident_aura_t {
 public:
  using resident_aura_t::resident_aura_t;
};

// The aura of a kind (1 to 7) around the actor, at the strength; null for
// any other kind. It advances with the core while its slot keeps it.
std::shared_ptr<base_aura_t> make_aura(int32_t kind, core::core_t* core, std::weak_ptr<actor_t> actor,
                                       float strength);

}  // namespace plovik::Interface
