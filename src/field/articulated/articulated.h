// The articulated animation player: plays one animation of a sprite-animation
// project at a time, evaluates its parts, places and draws the figure.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "field/articulated/part_set.h"

namespace articulated {

class CRenderPreprocess;
struct camera_snapshot_t;

// Where and how the figure is drawn.
struct placement_t {
  D3DXMATRIX matrix;
  float plane[4] = {0, 0, 1, 0};
  float screen[3] = {0, 0, 0};
  float world[3] = {0, 0, 0};
  float scale[2] = {1, 1};
  float base_scale[2] = {1, 1};
  float rotation = 0;
  float pivot_factor = 0;  // NaN: half the figure's height
  bool flip_x = false, flip_y = false;
  bool three_d = false;
  bool changed = true;
};

struct bounds_t {
  float left, top, right, bottom;
};

class CArticulated : public std::enable_shared_from_this<CArticulated> {
 public:
  using anime_t = std::pair<const shared::pack_t*, const shared::animation_t*>;
  using draw_hook_t = std::function<void(const std::shared_ptr<CArticulated>&, bool& drawn, int, int)>;
  using blend_hook_t = std::function<int(const std::shared_ptr<CArticulated>&, int code, bool first)>;
  using update_hook_t = std::function<void(const std::shared_ptr<CArticulated>&, double seconds)>;
  using end_hook_t = std::function<void(const std::shared_ptr<CArticulated>&, double overshoot)>;

  CArticulated();
  virtual ~CArticulated();

  static std::shared_ptr<CArticulated> Create(const char* path);

  anime_t FindAnime(const std::string& name) const;
  bool Play(anime_t anime, bool loop, double start_time);
  void Update(double seconds);
  bool SetColor(D3DCOLOR argb);
  bool SetWorldPosition(float x, float y, float z);
  bool SetBaseScale(float x, float y);
  // A null filter takes every blend code; else an ascending list of codes.
  bounds_t GetBounds(const camera_snapshot_t* camera, const std::vector<int>* filter);
  void Draw(CRenderPreprocess& preprocess, int a, int b);

  // Setters of the placement values the owner changes directly.
  void SetScreenPosition(float x, float y, float z);
  void SetScale(float x, float y);
  void SetRotation(float radians);
  void SetPivotFactor(float factor);
  void SetFlip(bool x, bool y);

  draw_hook_t draw_hook;
  blend_hook_t blend_hook;
  update_hook_t update_hook;
  end_hook_t end_hook;

  std::shared_ptr<shared::project_t> project;
  placement_t placement;
  const shared::pack_t* pack = nullptr;
  const shared::animation_t* animation = nullptr;
  double speed = 1.0;
  double duration = 0;
  double time = 0;
  int last_frame = 0;
  int current_frame = 0;
  bool enabled = true;
  bool playing = false;
  bool loop = false;
  bool start_pending = false;
  part_set_t parts;

  // Brings evaluation, placement and vertices up to date (also for tests).
  void Refresh(const camera_snapshot_t* camera);
  float fps() const;

 private:
  bool Advance(double h);
  void UpdateFrame();
  void RebuildStates();
  void Evaluate();
  void EvaluatePart(part_state_t& state, attribute_values_t& values);
  void Recolor(part_state_t& state) const;
  void Place(const camera_snapshot_t* camera);
  void PlaceVertices(const camera_snapshot_t* camera);
  bool DrawPart(CRenderPreprocess& pre, part_state_t& state, bool blend_states, bool snapping,
                const std::vector<int>* filter);
  void DrawParts(CRenderPreprocess& pre, bool reverse, bool blend_states, bool snapping);
  friend class CRenderPreprocess;
};

}  // namespace articulated
