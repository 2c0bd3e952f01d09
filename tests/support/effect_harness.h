// What the effect tests share: the application on the recording device with
// a camera, the sound effects played (name, DirectSound volume, frame), a
// seed setter and draw counter for the program-wide engine, and a frame
// stepper that runs the effects as the 3-D layer does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../framework/graphics/app_fixture.h"
#include "effect/base/effect_table.h"
#include "platform/d3dx9/d3dx9math.h"
#include "plib/xorshift.h"

namespace effect_test {

// One sound effect played.
struct sound_play_t {
  std::string name;
  int32_t volume;  // hundredths of a decibel, 0 full
  int64_t frame;   // the stepper's frame it was played in
};

// Records every sound effect played while it lives (one at a time).
class sound_recorder_t {
 public:
  sound_recorder_t();
  ~sound_recorder_t();
  sound_recorder_t(const sound_recorder_t&) = delete;
  sound_recorder_t& operator=(const sound_recorder_t&) = delete;

  const std::vector<sound_play_t>& plays() const;
  // The names in order of play.
  std::vector<std::string> names() const;
  void clear();
};

// Sets the program-wide engine's four words.
void seed_engine(uint32_t x, uint32_t y, uint32_t z, uint32_t w);

// Counts the draws made from the program-wide engine since it was made (or
// since reset), by stepping a copy of the state it saw until it meets the
// engine's (at most `limit` draws; −1 when it never does).
class draw_counter_t {
 public:
  draw_counter_t() { reset(); }
  void reset() { start_ = plovik::Xorshift::global(); }
  int64_t draws(int64_t limit = 1 << 20) const;

 private:
  plovik::Xorshift::xorshift_t<128> start_;
};

// The primitive counts of the indexed draws from user memory the recording
// device took since the last call, which empties its record.
std::vector<DWORD> TakeIndexedDraws(IDirect3DDevice9* device);

// Runs frames as the 3-D layer does: effect camera, lights, UpdateEffects,
// then passes 0, 6, 2, 5 through DrawEffects and pass 8 last.
class frame_stepper_t {
 public:
  // One frame of `step` seconds.
  void step(double step);
  // `count` frames of `step` seconds.
  void run(int count, double step);
  int64_t frame() const;
};

// The application on the recording device (1280 × 720) with a camera at
// `eye` looking at `target`, a 45° perspective, the subsystem's effects
// cleared before and after each test, and the sound recorder's frame clock.
class effect_fixture_t : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The camera: eye and target, up +y; near 1, far 1000.
  void look(const D3DXVECTOR3& eye, const D3DXVECTOR3& target);
  virtual bool use_gl() const { return false; }

  frame_stepper_t frames;
};

// The effects of class T in the effect table, in slot order.
template <class T>
std::vector<T*> effects_in_table() {
  std::vector<T*> found;
  for (CEffect* e : effect_table.slots)
    if (auto* t = dynamic_cast<T*>(e)) found.push_back(t);
  return found;
}

}  // namespace effect_test
