// The radar: the floor's auto-map in a corner of the battle screen (mode 2)
// or centred over it (mode 3), hidden in mode 1, with one marker per unit
// figure over it, coloured and sized by the unit's marker kind. Some kinds
// send out ping rings on the once-a-second tick, growing and fading over a
// second. Every marker and ring of a frame goes to the device in one indexed
// draw from vectors that keep their capacity.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/radar_widget.h"
#include "core/nodes.h"
#include "platform/d3dx9/d3dx9math.h"

namespace plovik::graphic {
class file_texture_t;
}

namespace plovik::stratum {
class radar_map_t;
}

namespace plovik::Interface {

class implement_t;
class actor_t;

class radar_t final : public draw::node_t,
                      public advancer::node_t,
                      public radar_widget_t,
                      public std::enable_shared_from_this<radar_t> {
 public:
  static constexpr draw::priority_id kPriority = 0x7FFF8007;
  static constexpr const char* kPicture = "battle\\radar";
  static constexpr int32_t kKinds = 14;
  // The player's marker kind.
  static constexpr int32_t kPlayerKind = 13;
  static constexpr float kDefaultZoom = 5.0f;

  // A pre-transformed vertex: position, diffuse colour, one texture
  // coordinate pair (28 bytes).
  struct vertex_t {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
  };
  // One of the four 32 x 32 cells of the 64 x 64 picture: 0 is the ping
  // ring, 1 to 3 markers.
  struct icon_t {
    float u0, u1, v0, v1;
  };
  struct style_t {
    uint32_t colour;
    float size;  // in cells
    int32_t ping_limit;
    int32_t icon;  // -1: none
    bool blink;
  };
  struct ping_t {
    std::weak_ptr<actor_t> actor;
    double age = 0;
    D3DXVECTOR3 world{0, 0, 0};
    const style_t* style = nullptr;
  };

  // Hidden, over the radar map of the screen's floor (none without a floor).
  explicit radar_t(implement_t* screen);
  ~radar_t() override;

  static const std::array<style_t, kKinds>& styles();
  static const std::array<icon_t, 4>& icons();

  int32_t mode() const override;
  // 0 counts as 2; the zoom follows the mode, and leaving mode 1 repaints
  // the map.
  void set_mode(int32_t mode) override;
  // Frozen for good: neither advances nor draws from then on.
  std::shared_ptr<radar_t> take();
  // The zoom of mode 3 for a floor of width x height cells: the whole floor
  // fits 720 pixels at three quarters, at most 8 pixels a cell.
  static float whole_floor_zoom(uint32_t width, uint32_t height);

  void advance(const inputter::state_t& state) override;
  void draw(const draw::state_t& state) override;

  implement_t* screen;
  // The floor's radar map; a test puts its own here.
  std::unique_ptr<stratum::radar_map_t> map;
  bool frozen = false;
  int32_t display_mode = 1;
  float zoom = 0;
  double ping_clock = 10.0;
  double blink_clock = 0;
  float default_zoom = kDefaultZoom;
  std::array<int32_t, kKinds> ping_counters{};
  std::shared_ptr<graphic::file_texture_t> texture;
  // The actors in the screen's map order when the list was built, to tell
  // when the map has changed (held weakly, so that a new actor never passes
  // for a gone one); the list itself sorted by marker kind.
  std::vector<std::weak_ptr<actor_t>> seen_actors;
  std::vector<std::weak_ptr<actor_t>> actors;
  // Oldest first.
  std::vector<ping_t> pings;
  std::vector<vertex_t> vertices;
  std::vector<uint16_t> indices;

 private:
  void refresh_actors();
  void add_markers(float x0, float y0, float cell, bool tick);
  void add_pings(float x0, float y0, float cell);
  void add_quad(float cx, float cy, float half, uint32_t colour, const icon_t& icon);
  void render();
};

}  // namespace plovik::Interface
