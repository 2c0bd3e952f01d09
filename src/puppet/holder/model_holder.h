// A figure drawn as an X-file model of the field loader, cross-fading between
// its animation sets and turning toward its facing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "puppet/holder/holder.h"

class CModel;
class D3DObject;
struct x_event_data_t;

namespace plovik::puppet {

class model_t : public holder_t {
 public:
  model_t(const name_t& name, int32_t model_flag, bool quick_turn);
  ~model_t() override;

  void retain_data(retained_t& list) override;
  void snap() override;
  locater_t* locater(const name_t& name) override;
  double variant_length(const name_t& name) override;
  double anime_length(const name_t& name) override;
  bool play(const name_t& name, bool random_start) override;
  bool play_at(const name_t& name, double time) override;
  bool play_times(const name_t& name, double start, int32_t count) override;
  void stop() override;
  bool is_model() const override { return true; }
  void advance(double dt) override;
  void pose(const render::pass_t* view, const D3DXVECTOR3& position, const float scale[2], float lean,
            D3DCOLOR colour) override;
  void render(const render::pass_t& pass, int32_t alpha, const render_param_t* param) override;

  // One played animation, remembered for cross-fades.
  struct played_t {
    int32_t animation = -1;
    double length = 0;
    uint32_t track_flags = 0;
    double reached = 0;
  };
  // The most animations the history remembers.
  static constexpr size_t kHistory = 10;

  // What the end of a pass does.
  enum class on_end_t { nothing, count_down, stop };

  // The model's X-file object; null when the model did not load.
  D3DObject* object() const;

  std::shared_ptr<CModel> model;
  int32_t model_flag = 0;
  int32_t animation = -1;
  // x, y, z, scale x, scale y, yaw; NaN so that the first pose places.
  float pose_cache[6];
  int32_t alpha_cache = 0;
  float shown_yaw;
  float turn_rate;
  int32_t repeats = 0;
  on_end_t on_end = on_end_t::nothing;
  std::vector<played_t> history;

 private:
  // Cross-fades into set `index` of `length` s from `start`, looping or
  // once; false (stopped) when the object refuses it.
  bool start_track(int32_t index, double length, double start, bool once, on_end_t end);
  // The fade into a set of `length` s; may first put back an older track.
  double fade_into(double length);
  void turn(double dt);
  static void on_event(D3DObject* object, const char* set_name, const x_event_data_t* data, void* user);
};

}  // namespace plovik::puppet
