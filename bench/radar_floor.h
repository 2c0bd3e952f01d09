// A battle-screen body over a 100 x 60 rectangle floor with 60 unit markers
// of every kind (a third of them pinging every second) for the radar's
// figures; and the yardstick of the radar's frame: the one indexed draw it
// ends with, of the same vertices and indices prepared by hand, under the
// same vertex format.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/interface/actor/actor.h"
#include "battle/interface/radar/radar.h"
#include "battle/interface/screen/implement.h"
#include "core/containers.h"
#include "core/core.h"
#include "core/layer3d/layer3d.h"
#include "core/process/has_adv.h"
#include "framework/graphics/d3d_application.h"
#include "plib/log.h"
#include "plib/pre_shared.h"
#include "puppet/body/puppet.h"
#include "recorded_sprites.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/grid_size.h"
#include "stratum/grid/stratum.h"
#include "stratum/source/make_map.h"

namespace bench_radar {

constexpr int32_t kFloorWidth = 100;
constexpr int32_t kFloorHeight = 60;
constexpr int kMarkers = 60;
// Kind 8 pings every second without end.
constexpr int32_t kPingingKind = 8;

// Where the floor's own draw and advance nodes go: into the screen's core
// (as in play), or into containers of their own that nobody runs, which
// leaves the core with what the screen body and its cockpit put there.
enum class floor_nodes_t { in_core, apart };

class screen_floor_t {
 public:
  // Opens the recording device first.
  explicit screen_floor_t(floor_nodes_t nodes) : saved_size_(opened_grid_size()) {
    using namespace plovik;
    layer = std::make_shared<core::has_3d_t::implement_t>();
    core = pre_shared::make_pre_shared<core::core_t>(layer.get(), nullptr);
    layer->core = core.get();
    adv_ = std::make_unique<core::has_adv_t>(core.get());
    floor_ = std::make_unique<stratum::stratum_t>();
    const bool in_core = nodes == floor_nodes_t::in_core;
    stratum::make_rectangle_map(*floor_, in_core ? *core->draws : floor_draws_,
                                in_core ? *core->advancers : floor_advancers_, kFloorWidth, kFloorHeight);
    body = pre_shared::make_pre_shared<Interface::implement_t>(*layer, *adv_, *floor_, nullptr);
    for (int i = 0; i < kMarkers; ++i) {
      Interface::actor_t::context_t context;
      context.screen = body.get();
      context.puppet =
          std::make_shared<puppet::puppet_t>(nullptr, 'S', puppet::name_t("UNIT\\CH999"), 1.0f, false, true);
      Interface::unit_actor_init_t init;
      init.id = static_cast<Interface::unit_id_t>(i + 1);
      auto actor = pre_shared::make_pre_shared<Interface::actor_t>(context, init);
      actor->position = stratum::world_of_point({(i * 7) % kFloorWidth, (i * 3) % kFloorHeight}, 0.0f);
      actor->marker.kind = i % 3 == 0 ? kPingingKind : 1 + i % 13;
      actor->marker.visible = true;
      body->actors[init.id] = std::move(actor);
    }
  }
  ~screen_floor_t() {
    body.reset();
    adv_.reset();
    floor_.reset();
    core.reset();
    layer.reset();
    plovik::stratum::set_grid_size(saved_size_.width, saved_size_.height);
  }
  screen_floor_t(const screen_floor_t&) = delete;
  screen_floor_t& operator=(const screen_floor_t&) = delete;

  std::shared_ptr<plovik::core::has_3d_t::implement_t> layer;
  std::shared_ptr<plovik::core::core_t> core;
  std::shared_ptr<plovik::Interface::implement_t> body;

 private:
  static plovik::stratum::grid_size_t opened_grid_size() {
    bench_sprites::open_recording_device();
    LogEnabled = 0;
    return plovik::stratum::grid_size();
  }

  plovik::stratum::grid_size_t saved_size_;
  plovik::draw::container_t floor_draws_;
  plovik::advancer::container_t floor_advancers_;
  std::unique_ptr<plovik::core::has_adv_t> adv_;
  std::unique_ptr<plovik::stratum::stratum_t> floor_;
};

// A copy of the radar's vertices and indices of one frame, drawn by hand.
class one_indexed_draw_t {
 public:
  void take(const plovik::Interface::radar_t& radar) {
    vertices_ = radar.vertices;
    indices_ = radar.indices;
  }
  void draw() const {
    IDirect3DDevice9* device = g_D3DApp->device;
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices_.size()),
                                   static_cast<UINT>(indices_.size() / 3), indices_.data(), D3DFMT_INDEX16,
                                   vertices_.data(), sizeof(plovik::Interface::radar_t::vertex_t));
  }

 private:
  std::vector<plovik::Interface::radar_t::vertex_t> vertices_;
  std::vector<uint16_t> indices_;
};

}  // namespace bench_radar
