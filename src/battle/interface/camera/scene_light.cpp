// The screen's scene lights: a light takes a free slot of the 3-D layer's
// table, fades in from black, stays while its owner lives, fades out after
// and frees its slot.
#include <cmath>
#include <cstdint>
#include <memory>

#include "battle/interface/screen/implement.h"
#include "core/containers.h"
#include "core/core.h"
#include "core/layer3d/layer3d.h"
#include "core/nodes.h"
#include "core/suicider.h"
#include "core/view/camera_snapshot.h"
#include "core/view/view.h"
#include "platform/d3d9/d3d9types.h"

namespace plovik::Interface {

namespace {

constexpr D3DCOLORVALUE kBlack{0, 0, 0, 0};

D3DCOLORVALUE blend_colour(const D3DCOLORVALUE& from, const D3DCOLORVALUE& to, double t) {
  if (from.r == to.r && from.g == to.g && from.b == to.b && from.a == to.a) return from;
  const auto mix = [t](float a, float b) { return static_cast<float>(a + (b - a) * t); };
  return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), mix(from.a, to.a)};
}

// Diffuse, specular and ambient of `out` between those of `from` and `to`.
void blend_light(D3DLIGHT9& out, const D3DLIGHT9& from, const D3DLIGHT9& to, double t) {
  out.Diffuse = blend_colour(from.Diffuse, to.Diffuse, t);
  out.Specular = blend_colour(from.Specular, to.Specular, t);
  out.Ambient = blend_colour(from.Ambient, to.Ambient, t);
}

// Type, position and the other settings are kept; only the three colours go black.
D3DLIGHT9 darkened(const D3DLIGHT9& light) {
  D3DLIGHT9 dark = light;
  dark.Diffuse = dark.Specular = dark.Ambient = kBlack;
  return dark;
}

}  // namespace

void implement_t::light(const std::shared_ptr<void>& owner, const D3DLIGHT9& record, double rise,
                        double fall) {
  // phase_ is -1 while the light rises, 0 while it holds and 1 while it fades out, and it never
  // goes back. An owner lost during the rise takes it straight from -1 to 1.
  class light_t final : public advancer::node_t, public suicider::node_t, public suicider::has_on_suicide {
   public:
    light_t(const std::shared_ptr<core::has_3d_t::implement_t>& layer, const std::shared_ptr<void>& owner,
            const D3DLIGHT9& record, double rise, double fall)
        : layer_(layer), owner_(owner), target_(record), current_(record), rise_(rise), fall_(fall) {
      order = 0;
      // Uses the view unchecked, so the caller must have made sure of it. A negative slot means
      // the table is full, and the node stays inactive.
      slot_ = layer->view->free_light_slot();
      active_ = slot_ >= 0;
      // A rise of zero or less skips the fade, so the light starts at full colour and the division
      // by rise_ is not reached.
      if (rise_ > 0.0)
        current_ = darkened(record);
      else
        phase_ = 0;
      if (active_) write();
    }

    bool active() const { return active_; }

    void advance(const inputter::state_t& state) override {
      if (!state.running) return;
      if (!owner_.expired()) {
        if (phase_ < 0) {
          elapsed_ += state.step;
          if (elapsed_ >= rise_) {
            phase_ = 0;
            // This may bring NaN coordinates back into current_; the write below fills them in
            // again first.
            current_ = target_;
          } else {
            blend_light(current_, darkened(target_), target_, elapsed_ / rise_);
          }
        }
      } else {
        if (phase_ <= 0) {
          // The fade starts from the colours shown now, so there is no jump. With red 0.8 and a
          // rise of 2, an owner lost at 1 leaves 0.4; with a fall of 4, one second later it is
          // 0.3.
          target_ = current_;
          elapsed_ = 0;
          phase_ = 1;
        }
        elapsed_ += state.step;
        // A fall of zero ends the light here in the first step, before the division by fall_.
        if (elapsed_ >= fall_) {
          // Nothing of this node may be touched once it has ended.
          suicide();
          return;
        }
        blend_light(current_, target_, darkened(target_), elapsed_ / fall_);
      }
      write();
    }

    void on_suicide(bool) override {
      // Without this check an inactive node would use its slot of -1 as an index.
      if (!active_) return;
      if (core::has_3d_t::view_t* view = live_view()) view->lights[static_cast<size_t>(slot_)].enabled = 0;
    }

   private:
    core::has_3d_t::view_t* live_view() const {
      const auto layer = layer_.lock();
      return layer ? layer->view.get() : nullptr;
    }

    // Point lights without a position take the renderer's look-at point
    // for each missing coordinate, so they follow it frame by frame.
    void prepare() {
      if (target_.Type != D3DLIGHT_POINT) return;
      const D3DXVECTOR3& shared = graphic::camera_snapshot.look_at;
      // The test reads target_ because current_ loses its NaN marks at the first write.
      if (std::isnan(target_.Position.x)) current_.Position.x = shared.x;
      if (std::isnan(target_.Position.y)) current_.Position.y = shared.y;
      if (std::isnan(target_.Position.z)) current_.Position.z = shared.z;
    }

    void write() {
      core::has_3d_t::view_t* view = live_view();
      if (!view) return;
      prepare();
      view->set_light(static_cast<uint32_t>(slot_), current_);
    }

    std::weak_ptr<core::has_3d_t::implement_t> layer_;
    int32_t slot_ = -1;
    std::weak_ptr<void> owner_;
    D3DLIGHT9 target_;
    D3DLIGHT9 current_;
    double rise_;
    double fall_;
    double elapsed_ = 0;
    int32_t phase_ = -1;
    bool active_ = false;
  };

  if (!owner || !core || !layer3d || !layer3d->view) return;
  auto node = std::make_shared<light_t>(layer3d->shared_from_this(), owner, record, rise, fall);
  // With no free slot the node is dropped here, before any list knows it.
  if (!node->active()) return;
  // Both pointers share one node; each cast picks the base its list works with.
  core->advancers->add(std::shared_ptr<advancer::node_t>(node, static_cast<advancer::node_t*>(node.get())));
  core->owned->adopt(std::shared_ptr<suicider::node_t>(node, static_cast<suicider::node_t*>(node.get())));
}

}  // namespace plovik::Interface
