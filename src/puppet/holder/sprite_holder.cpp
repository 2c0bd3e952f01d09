/*
 * Plays the animations of a sprite and draws it in the passes of the 3-D scene. A play starts the
 * sprite and then clears its playing bit, which running_ remembers; advance() puts the bit back
 * for the length of one step. pose() writes place, size, colour and direction into the sprite's
 * own fields, and render() draws from them, so a pose has to come before the draw that should show
 * it. Counted plays end through the sprite's end handler, which calls back into the holder through
 * a raw pointer.
 */
#include "puppet/holder/sprite_holder.h"

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "core/graphic/blend.h"
#include "core/graphic/graphic_device.h"
#include "core/graphic/state_keepers.h"
#include "framework/graphics/sprite/sprite.h"
#include "puppet/holder/play_times.h"

namespace plovik::puppet {

namespace {

constexpr uint32_t kLoopingWord = kSpriteGroundDepth | kSpriteLoop | kSpritePlaying;  // 0x418
constexpr uint32_t kOnePassWord = kSpriteGroundDepth | kSpritePlaying;                // 0x408
constexpr uint32_t kLeanBit = kSpriteGroundDepthEyeRay;

double sprite_seconds(const sprite_animation_t* animation) { return animation->duration_ms * 0.001; }

}  // namespace

sprite_t::sprite_t(const name_t& name, int32_t mode) {
  digit_mode = mode;
  if (name.empty()) return;
  sprite.reset(CreateSprite(name.c_str(), 3));
  // The figure draws it, never the frame's sprite list.
  if (sprite) sprite->flags &= ~kSpriteDrawnByList;
}

sprite_t::~sprite_t() = default;

bool sprite_t::has_animation(const char* name) { return sprite && sprite->FindAnimation(name) >= 0; }

void sprite_t::retain_data(retained_t& list) {
  // The copy takes a serial of its own and a reference to the definition;
  // it must never call back into this holder, which may go first.
  if (!sprite) return;
  auto copy = std::make_shared<ISprite>(*sprite);
  copy->on_end = nullptr;
  copy->on_end_user = nullptr;
  copy->flags &= ~kSpritePlaying;
  list.push_back(std::move(copy));
}

double sprite_t::anime_length(const name_t& name) {
  const sprite_animation_t* animation = sprite ? sprite->GetAnimation(name.c_str()) : nullptr;
  return animation ? sprite_seconds(animation) : 0.0;
}

// Measures the variant that first_variant() picks for the name, while anime_length() looks the
// name up exactly as given. Both give 0 when nothing is found.
double sprite_t::variant_length(const name_t& name) {
  if (!sprite) return 0.0;
  const char* variant = first_variant(name);
  return variant ? sprite_seconds(sprite->GetAnimation(variant)) : 0.0;
}

// Takes one pass off at each call: with passes_left_ at 3, two calls return 1, and the third stops
// the holder and returns 0.
int sprite_t::count_passes(ISprite* /*sprite*/, double /*time*/, void* user) {
  auto* self = static_cast<sprite_t*>(user);
  if (--self->passes_left_ > 0) return 1;
  self->stop();
  return 0;
}

int sprite_t::stop_at_end(ISprite* /*sprite*/, double /*time*/, void* user) {
  static_cast<sprite_t*>(user)->stop();
  return 0;
}

void sprite_t::hold_still() {
  // The bit must be read before it is cleared; in the other order running_ would be false and
  // advance() would never set the bit again.
  running_ = sprite->flags & kSpritePlaying;
  sprite->flags &= ~kSpritePlaying;
}

bool sprite_t::start_looping(const sprite_animation_t* animation, double start_time) {
  // Dropped before the start, so that a handler left by an earlier counted play cannot count or
  // stop this one.
  sprite->on_end = nullptr;
  sprite->on_end_user = nullptr;
  if (!sprite->StartAnimation(animation, kLoopingWord, start_time)) {
    stop();
    return false;
  }
  hold_still();
  playing = true;
  return true;
}

bool sprite_t::play(const name_t& name, bool random_start) {
  if (!sprite) return false;
  const sprite_animation_t* animation = sprite->GetAnimation(resolve(name));
  if (!animation) return false;
  return start_looping(animation, random_start ? random_start_time(sprite_seconds(animation)) : 0.0);
}

bool sprite_t::play_at(const name_t& name, double time) {
  if (!sprite) return false;
  const sprite_animation_t* animation = sprite->GetAnimation(resolve(name));
  if (!animation) {
    // An unknown name ends the current play here, whereas play() and play_times() leave it
    // running.
    stop();
    return false;
  }
  return start_looping(animation, loop_start_time(time, sprite_seconds(animation)));
}

bool sprite_t::play_times(const name_t& name, double start, int32_t count) {
  if (!sprite) return false;
  const sprite_animation_t* animation = sprite->GetAnimation(resolve(name));
  if (!animation) return false;
  const double length = sprite_seconds(animation);
  // For a 2 s animation, start 5 and count 4 become start 1 and count 2: two whole passes are
  // skipped, and the play covers the last second of one pass and one full pass. Start 5 and count
  // 2 leave count 0, so the play is not counted.
  const pass_start_t passes = normalise_passes(start, count, length);
  const bool counted = passes.count > 0 && passes.start < length;
  passes_left_ = passes.count;
  sprite->on_end = counted ? &sprite_t::count_passes : &sprite_t::stop_at_end;
  sprite->on_end_user = this;
  // With no passes left the start lies just beyond the end of the pass, without the loop bit and
  // with stop_at_end as handler.
  const double at = counted ? passes.start : std::nextafter(length, std::numeric_limits<double>::infinity());
  if (!sprite->StartAnimation(animation, counted ? kLoopingWord : kOnePassWord, at)) {
    stop();
    return false;
  }
  // A handler that ends the play during the step below leaves it stopped.
  playing = true;
  sprite->Advance(kSmallestPlayTime);
  // Reads the flags after the step: if a handler stopped the play there, the bit is already clear
  // and running_ stays false.
  hold_still();
  return true;
}

// Clears the holder's own state even without a sprite. The elapsed time is not touched, and with
// running_ false advance() no longer sets the playing bit.
void sprite_t::stop() {
  playing = false;
  running_ = false;
  if (!sprite) return;
  sprite->on_end = nullptr;
  sprite->on_end_user = nullptr;
  sprite->flags &= ~(kSpritePlaying | kSpriteLoop);
}

void sprite_t::advance(double dt) {
  if (!sprite) return;
  if (running_) sprite->flags |= kSpritePlaying;
  sprite->Advance(playing ? dt : 0.0);
  // An end handler may call stop() inside Advance, and the sprite's flags may change there too;
  // requiring both keeps an ended play from being revived at the next step.
  running_ = running_ && (sprite->flags & kSpritePlaying);
  sprite->flags &= ~kSpritePlaying;
}

void sprite_t::pose(const render::pass_t* /*view*/, const D3DXVECTOR3& position, const float scale[2],
                    float lean, D3DCOLOR colour) {
  if (!sprite) return;
  if (refresh_direction()) {
    // The new direction's variant goes on from the same point of its own
    // pass, keeping the play's end handler and flags.
    const sprite_animation_t* animation = sprite->GetAnimation(set_digit(direction));
    const auto handler = sprite->on_end;
    void* const user = sprite->on_end_user;
    // Taken off during the restart, so that neither the start nor the zero step can count a pass
    // or stop the play.
    sprite->on_end = nullptr;
    const double length = sprite_seconds(animation);
    const double at = length > 0 ? wrap_time(sprite->elapsed, length) : 0.0;
    sprite->StartAnimation(animation, sprite->flags | kSpritePlaying, at);
    sprite->Advance(0.0);
    // running_ is left alone, so a play that was running goes on at the next advance and a stopped
    // one stays still.
    sprite->flags &= ~kSpritePlaying;
    sprite->on_end = handler;
    sprite->on_end_user = user;
  }
  // Both bits are cleared first, since a side or lean from the previous pose would otherwise
  // stick.
  uint32_t flags = sprite->flags & ~(kSpriteMirrorX | kLeanBit);
  if (side) flags |= kSpriteMirrorX;
  // False only for NaN, which thus means no lean; the value itself is not used here.
  if (lean == lean) flags |= kLeanBit;
  sprite->flags = flags;
  sprite->x3 = position.x;
  sprite->y3 = position.y;
  sprite->z3 = position.z;
  sprite->scale_x = scale[0];
  sprite->scale_y = scale[1];
  sprite->scale_z = 1.0f;
  sprite->color = colour;
}

namespace {

// The sprite's posed point, without a turn and at scale 1.
class sprite_point_t : public locater_t {
 public:
  explicit sprite_point_t(const D3DXVECTOR3& at) : at_(at) {}
  D3DXMATRIX matrix() override {
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, at_.x, at_.y, at_.z);
    return m;
  }
  const D3DXVECTOR3* position() override { return &at_; }
  // Straight up the y axis, whichever way the figure faces.
  const D3DXVECTOR3* normal() override { return &up_; }
  const D3DXVECTOR3* scale() override { return &one_; }
  const D3DXQUATERNION* rotation() override { return &none_; }
  const D3DXVECTOR3* translation() override { return &at_; }
  bool decompose(D3DXVECTOR3& scale, D3DXQUATERNION& rotation, D3DXVECTOR3& translation) override {
    scale = one_;
    rotation = none_;
    translation = at_;
    return true;
  }

 private:
  // A copy of the place, so later poses of the sprite do not move a point already handed out.
  D3DXVECTOR3 at_;
  D3DXVECTOR3 up_{0.0f, 1.0f, 0.0f};
  D3DXVECTOR3 one_{1.0f, 1.0f, 1.0f};
  D3DXQUATERNION none_{0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace

locater_t* sprite_t::locater(const name_t& /*name*/) {
  if (!sprite) return nullptr;
  // Allocated anew at each call, and the holder keeps no pointer to it.
  return new sprite_point_t(D3DXVECTOR3(sprite->x3, sprite->y3, sprite->z3));
}

// Sets the bit that the constructor cleared for just this one draw.
void sprite_t::draw_kind(int32_t kind) {
  sprite->flags |= kSpriteDrawnByList;
  sprite->DrawTransformed(kind);
  sprite->flags &= ~kSpriteDrawnByList;
}

void sprite_t::draw_normal(int32_t alpha) {
  // Opaque texels write depth in the first pass; the soft edges blend over
  // them without depth in the second.
  graphic::render_state_keeper_t reference(D3DRS_ALPHAREF, alpha < 255 ? 247 : 128);
  graphic::render_state_keeper_t blending(D3DRS_ALPHABLENDENABLE, TRUE);
  graphic::render_state_keeper_t testing(D3DRS_ALPHATESTENABLE, TRUE);
  // GREATER here and LESSEQUAL below share one reference, so a pixel passes in exactly one of the
  // two rounds: with reference 128, alpha 129 passes in the first and 128 in the second.
  graphic::render_state_keeper_t function(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  graphic::render_state_keeper_t z_write(D3DRS_ZWRITEENABLE, TRUE);
  draw_kind(0);
  draw_kind(1);
  IDirect3DDevice9* device = graphic::device();
  if (device && function.captured()) device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL);
  if (device && z_write.captured()) device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  draw_kind(0);
  draw_kind(1);
}

void sprite_t::render(const render::pass_t& pass, int32_t alpha, const render_param_t* param) {
  if (alpha == 0 || !sprite) return;
  const int32_t id = pass.pass;
  if (id != 1 && id != 3 && id != 5 && id != 6) return;
  // A translucent sprite leaves out this pass and is drawn in pass 5 instead, under the default
  // blend.
  if (id == 1 && translucent) return;
  graphic::render_state_keeper_t fog(D3DRS_FOGENABLE, FALSE);
  switch (id) {
    case 1:
      draw_normal(alpha);
      break;
    case 3:
      draw_kind(3);
      break;
    case 6:
      draw_kind(4);
      break;
    case 5: {
      if (translucent) {
        // The inner scope ends the keeper before the kind 2 draw below.
        graphic::blend_keeper_t blend(*graphic::default_blend_ex());
        draw_normal(alpha);
      }
      D3DXVECTOR3 at;
      float width = 0, height = 0;
      if (param && param->override_placement(at, width, height)) {
        // The posed values are put back after the draw, because locater() and later passes read
        // the same fields.
        const float saved[5] = {sprite->x3, sprite->y3, sprite->z3, sprite->scale_x, sprite->scale_y};
        sprite->x3 = at.x, sprite->y3 = at.y, sprite->z3 = at.z;
        sprite->scale_x = width, sprite->scale_y = height;
        draw_kind(2);
        sprite->x3 = saved[0], sprite->y3 = saved[1], sprite->z3 = saved[2];
        sprite->scale_x = saved[3], sprite->scale_y = saved[4];
      } else {
        draw_kind(2);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace plovik::puppet
