// A figure drawn from a sprite file as a billboard in the 3-D scene.
#pragma once

#include <memory>

#include "puppet/holder/holder.h"

class ISprite;
struct sprite_animation_t;

namespace plovik::puppet {

class sprite_t : public holder_t {
 public:
  // Null `name`: a holder without a sprite, which does nothing.
  sprite_t(const name_t& name, int32_t digit_mode);
  ~sprite_t() override;

  void retain_data(retained_t& list) override;
  bool is_translucent() const override { return translucent; }
  void set_translucent(bool on) override { translucent = on; }
  double variant_length(const name_t& name) override;
  double anime_length(const name_t& name) override;
  bool play(const name_t& name, bool random_start) override;
  bool play_at(const name_t& name, double time) override;
  bool play_times(const name_t& name, double start, int32_t count) override;
  void stop() override;
  void advance(double dt) override;
  void pose(const render::pass_t* view, const D3DXVECTOR3& position, const float scale[2], float lean,
            D3DCOLOR colour) override;
  void render(const render::pass_t& pass, int32_t alpha, const render_param_t* param) override;
  // A sprite has one point, where it was last posed: every attachment name
  // the figure table gives it stands there (its smoke events puff there).
  locater_t* locater(const name_t& name) override;

  std::unique_ptr<ISprite> sprite;
  bool translucent = false;

 protected:
  bool has_animation(const char* name) override;

 private:
  // Starts a looping play at `start_time` without an end handler.
  bool start_looping(const sprite_animation_t* animation, double start_time);
  // Notes whether the sprite runs and clears its playing bit until the next
  // advance.
  void hold_still();
  static int count_passes(ISprite* sprite, double time, void* user);
  static int stop_at_end(ISprite* sprite, double time, void* user);
  void draw_normal(int32_t alpha);
  void draw_kind(int32_t kind);

  // The sprite's own playing bit as the last start or advance left it; the
  // bit itself is set only while advance runs.
  bool running_ = false;
  int32_t passes_left_ = 0;
};

}  // namespace plovik::puppet
