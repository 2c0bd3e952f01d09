// The drawable behind one figure: the abstract holder every kind (sprite,
// articulated project, model, effect) implements, with the choice of the
// direction variant of an animation that sprites and articulated projects
// share.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/view/render_pass.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"
#include "plib/basic_string.h"
#include "puppet/holder/locater.h"

namespace plovik::puppet {

using name_t = plovik::basic_string_t<char>;

// What a holder may hand to a replacement of itself to keep its drawable's
// data loaded.
using retained_t = std::vector<std::shared_ptr<void>>;

class holder_t {
 public:
  holder_t();
  virtual ~holder_t();
  holder_t(const holder_t&) = delete;
  holder_t& operator=(const holder_t&) = delete;

  virtual void retain_data(retained_t& list) = 0;
  virtual void snap() {}
  virtual bool is_translucent() const { return false; }
  virtual void set_translucent(bool /*on*/) {}
  // A new locater of that attachment point (the caller owns it), or null.
  virtual locater_t* locater(const name_t& /*name*/) { return nullptr; }
  // Seconds.
  virtual double variant_length(const name_t& name) = 0;
  virtual double anime_length(const name_t& name) = 0;
  virtual bool play(const name_t& name, bool random_start) = 0;
  virtual bool play_at(const name_t& name, double time) = 0;
  virtual bool play_times(const name_t& name, double start, int32_t count) = 0;
  virtual void stop() = 0;
  virtual bool is_model() const { return false; }
  virtual void advance(double dt) = 0;
  // `view` is the frame's camera, or null when refreshed outside drawing;
  // `scale` is (width, height); a NaN lean is none; `colour` carries the
  // alpha in its top byte.
  virtual void pose(const render::pass_t* view, const D3DXVECTOR3& position, const float scale[2], float lean,
                    D3DCOLOR colour) = 0;
  virtual void render(const render::pass_t& pass, int32_t alpha, const render_param_t* param) = 0;

  bool playing = false;
  int32_t direction_kind = 0;
  float view_yaw;
  int32_t direction = -1;
  bool side = false;
  name_t motion;
  float seen_view_yaw = -std::numeric_limits<float>::max();
  float seen_offset = std::numeric_limits<float>::max();
  float seen_facing = std::numeric_limits<float>::max();
  float facing = 0.0f;
  float yaw_offset = 0.017453292f;
  int32_t digit_mode = 0;

 protected:
  // Whether the drawable has an animation of exactly that name; the
  // direction logic of the 2-D kinds asks it.
  virtual bool has_animation(const char* /*name*/) { return false; }

  // Writes `name` with the direction suffix of `digit_mode` (digit 0) into
  // the holder's name buffer; set_digit then changes only the last byte.
  void prepare_variants(const name_t& name);
  const char* set_digit(int32_t digit);
  // The direction kind of the prepared motion from the variants present; a
  // new kind forgets the selected direction.
  void classify();
  // Picks `direction` and `side` from the facing, the view yaw and the
  // offset, and remembers those three.
  void select_direction();
  // What a play call plays: the motion is classified, kept as `motion` and
  // its direction chosen; the variant's name, or the plain name for a motion
  // without numbered variants.
  const char* resolve(const name_t& name);
  // The name of the first variant present, tried in the order 1, 2, 3, 4, 0;
  // null when none is.
  const char* first_variant(const name_t& name);
  // Once per pose: takes the view yaw and re-selects when an input changed.
  // True when the direction changed and the prepared name buffer holds the
  // new variant, which exists.
  bool refresh_direction();

 private:
  std::string variants_;  // reused: no allocation per play once grown
};

// Angle wrapped into [0, 2 pi); NaN stays NaN.
double wrap_radians(double angle);

// A time of a looping animation brought into its pass [0, length).
double wrap_time(double time, double length);

// Where a looping play asked to start at `time` begins: inside its pass, or
// at the end of it for the largest double; 0 for a NaN time or a length that
// is not a positive finite number.
double loop_start_time(double time, double length);

// A random phase for the start of a looping animation of `length` seconds:
// u x 0.75 x length with u uniform in [0, 1) from the holders' own generator;
// 0 for a length that is not a positive finite number.
double random_start_time(double length);

// The smallest positive time, used where a play must move off zero.
constexpr double kSmallestPlayTime = std::numeric_limits<double>::denorm_min();

}  // namespace plovik::puppet
