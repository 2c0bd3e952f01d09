#include "battle/interface/puppet/sprite_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "core/core.h"
#include "data/records.h"
#include "data/tables.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/sprite/sprite.h"
#include "platform/d3dx9/d3dx9math.h"

namespace plovik::Interface {

namespace {

// Looping play; the figure draws the sprite itself, never the frame's list.
constexpr uint32_t kFigurePlayFlags = kSpritePlaying | kSpriteLoop;  // 0x18
// The sprite loader's mip levels, as the battle's figures load theirs.
constexpr uint32_t kFigureMipLevels = 3;
constexpr int32_t kFigureLinearFilter = 2;
// The bob: its speed (radians a second) and height (logical pixels).
constexpr double kFigureBobRate = 2.0;
constexpr double kFigureBobHeight = 5.0;

uint32_t clamp_figure_alpha(double value) {
  if (!(value > 0.0)) return 0;
  if (value >= 255.0) return 255;
  return static_cast<uint32_t>(value);
}

uint32_t white_with_alpha(uint32_t alpha) { return alpha << 24 | 0x00FFFFFFu; }

// The standing motion, else the running one, else the plain stance; a
// sprite with none of them shows its first frame.
void start_figure_motion(ISprite& sprite) {
  const sprite_animation_t* motion = sprite.GetAnimation("STAND_1");
  if (!motion) motion = sprite.GetAnimation("RUN_1");
  if (motion ? sprite.StartAnimation(motion, kFigurePlayFlags, 0.0)
             : sprite.SetAnimation("BASIC_1", kFigurePlayFlags, 0.0))
    return;
  int32_t first = std::numeric_limits<int32_t>::max();
  for (const sprite_cell_t& cell : sprite.definition->cells)
    first = std::min(first, static_cast<int32_t>(cell.frame));
  sprite.current_frame = sprite.definition->cells.empty() ? 0 : first;
}

// An opacity (0 to 1) as a sprite's alpha: a new figure's is truncated, a
// later one's rounded to the nearest.
uint32_t truncated_alpha(double opacity) { return clamp_figure_alpha(opacity * 255.0); }
uint32_t rounded_alpha(double opacity) { return clamp_figure_alpha(opacity * 255.0 + 0.5); }

}  // namespace

sprite_figure_t::sprite_figure_t(std::unique_ptr<ISprite> sprite, float x, float y, double scene_scale)
    : sprite_(std::move(sprite)), base_x_(x), base_y_(y), scene_scale_(scene_scale) {
  priority = kPriority;
  depth = 1.0f;
}

sprite_figure_t::~sprite_figure_t() = default;

void sprite_figure_t::set_opacity(double opacity) {
  sprite_->color = white_with_alpha(rounded_alpha(opacity));
}

void sprite_figure_t::draw() {
  if (sprite_->color >> 24) sprite_->Draw(true);
}

void sprite_figure_t::draw(const draw::state_t&) { draw(); }

void sprite_figure_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  phase_ += kFigureBobRate * state.step;
  sprite_->x = base_x_;
  sprite_->y = static_cast<float>(base_y_ + std::cos(phase_) * kFigureBobHeight * scene_scale_);
}

std::shared_ptr<puppet_t> load_sprite_figure(core::core_t* core, int32_t race, const D3DXVECTOR2& position,
                                             double scale, double opacity) {
  if (!core) return {};
  const data::actor_record_t record = data::find_actor_record(race);
  if (!record || record.figure_kind() != 'S') return {};
  char name[32];
  std::snprintf(name, sizeof name, "unit\\ch%03d", record.sprite());
  std::unique_ptr<ISprite> sprite(CreateSprite(name, kFigureMipLevels));
  if (!sprite) return {};
  start_figure_motion(*sprite);

  // Logical pixels into the window's game area; the record's offset is in
  // the figure's own pixels.
  const double v = SceneScale;
  const float s = record.scale() * static_cast<float>(scale) * static_cast<float>(v);
  const auto x = static_cast<float>(position.x * v + SceneRect.left + record.x_offset() * s);
  const auto y = static_cast<float>(position.y * v + SceneRect.top + record.y_offset() * s);
  sprite->x = x;
  sprite->y = y;
  sprite->scale_x = sprite->scale_y = sprite->scale_z = s;
  sprite->color = white_with_alpha(truncated_alpha(opacity));
  sprite->rotation = 0.0f;
  sprite->texture_filter = kFigureLinearFilter;

  auto figure = std::make_shared<sprite_figure_t>(std::move(sprite), x, y, v);
  core->draws->add(figure);
  if (record.has_flag(data::actor_flag::kFloating)) core->advancers->add(figure);
  return figure;
}

}  // namespace plovik::Interface
