// The per-scene engine core: the node containers a scene hangs on, the
// shared input-state maker, the frame advance (cut into sub-steps of at most
// 1/59 s while an advance booster runs), drawing by priority, the busy list
// that keeps the hosting process alive, restore hooks, timed holds and the
// letterbox.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "core/containers.h"
#include "core/debug/debug.h"
#include "core/input/input.h"
#include "core/nodes.h"
#include "core/suicider.h"
#include "platform/base/win_rect.h"
#include "platform/base/win_types.h"
#include "plib/noncopyable.h"
#include "plib/pre_shared.h"

class CProcess;

namespace plovik::core {

class core_t;
class has_adv_t;

// The smallest positive normal double: the step of zero-time steps, and what
// each extra poll adds to the input clock so the devices see a new time.
constexpr double kTinyStep = 2.2250738585072014e-308;
// The longest sub-step: 1/59 s.
constexpr double kSubStepDivisor = 0.01694915254237288;

// The 3-D layer a core may have: attached when the core activates, drawn
// with a pre-draw callback and a layer callback (layer 0 for negative
// priorities, 1 for the others).
class has_3d_t {
 public:
  class view_t;       // camera, perspective and shakes (core/view/view.h)
  class implement_t;  // the layer itself (core/layer3d/layer3d.h)

  virtual ~has_3d_t() = default;
  virtual void attach_to_core(core_t& core) = 0;
  virtual void draw(const std::function<void()>& predraw, const std::function<void(int)>& layer) = 0;
};

// The busy list: the core is busy while an entry lives.
struct busy_t {
  int32_t prune_at = 8;
  std::vector<std::weak_ptr<void>> entries;

  // Full compaction only past `prune_at` (then live count + 32), else the
  // dead tail; whether a live entry remains.
  bool prune();
};

struct restore_hook_t {
  std::weak_ptr<void> owner;
  std::function<void()> hook;
};

struct hold_t {
  double remaining;  // NaN once run out: released at the next advance
  std::shared_ptr<void> object;
};

class core_t : private noncopyable, public pre_shared::enable_pre_shared_from_this<core_t> {
 public:
  // One object shared by every live core.
  struct state_maker_t {
    double rate = 1.0;
    bool zero_next = true;
    bool suppress_active = false;
    bool window_active = false;
    bool boosted = false;
    double guard = 0;
    int32_t last_poll = 0;
    std::weak_ptr<void> pause;
    std::deque<std::weak_ptr<void>> skip_blockers;
    inputter::state_t* current = nullptr;

    // The maker every core shares; made when no core holds one.
    static std::shared_ptr<state_maker_t> shared();

    void push_skip_blocker(const std::weak_ptr<void>& blocker);
    // Fills `state` for one advance; `step` is changed in place.
    void make(inputter::state_t& state, CProcess* process, bool hold, core_t& core, double& step,
              inputter::container_t* inputters, input::input_t* input);
  };

  class advance_booster_t;

  core_t(const std::shared_ptr<core_t>& self, has_3d_t* layer3d = nullptr, has_adv_t* adv = nullptr);
  virtual ~core_t();

  virtual void activate();
  virtual void retire();
  virtual void on_boost_changed(bool boosted);
  virtual double boost_rate();

  // Once per frame from the process body.
  void advance(CProcess* process, bool hold, double step);
  // Draws; true while the busy list has a live entry.
  bool draw(CProcess* process);
  // Never consumes the message: always true.
  bool on_message(HWND window, UINT message, WPARAM wparam, CProcess* process);
  // Starts or extends the advance booster.
  void boost(double seconds);
  // The hook stays registered while the returned token lives.
  std::shared_ptr<void> add_restore_hook(std::function<void()> hook);
  void adopt(const std::shared_ptr<suicider::node_t>& node);
  // While the main window is active, blocks the input for a quarter second
  // and claims this step's: the press that answered a box or a panel does not
  // also reach what lies under it in the frame's later steps.
  void hold_input_back();

  // Asks for one more zero-time step in this frame.
  void request_restep() { restep = true; }
  bool is_busy() { return busy->prune(); }

  has_3d_t* layer3d;
  has_adv_t* adv;
  CProcess* process = nullptr;
  std::shared_ptr<state_maker_t> maker;
  std::unique_ptr<busy_t> busy;
  std::unique_ptr<suicider::owned_list_t> owned;
  std::unique_ptr<draw::container_t> draws;
  std::unique_ptr<advancer::container_t> advancers;
  std::unique_ptr<inputter::container_t> inputters;
  std::unique_ptr<input::input_t> input;
  std::unique_ptr<quillomex::debug_t> debug;  // the developer overlay
  std::weak_ptr<advance_booster_t> booster;
  std::vector<restore_hook_t> restore_hooks;
  bool boosted = false;
  bool advanced = false;
  bool alive = true;
  bool restep = false;
  bool see_through = false;
  std::vector<std::shared_ptr<void>> graveyard;
  std::vector<hold_t> holds;
  std::vector<std::shared_ptr<void>> kept;

 private:
  // advance and draw, run while the core is kept alive.
  void advance_kept(CProcess* caller, bool hold, double step);
  bool draw_kept(CProcess* caller);
  // One sub-step; true stops the advance.
  bool sub_step(inputter::state_t& state);
  // The zero-time and settling steps' device poll.
  void poll_devices();
  void clear_everything();
  static void on_toplevel(bool opened, bool interrupted, core_t* core, int value);
};

class core_t::advance_booster_t : public advancer::node_t,
                                  public suicider::node_t,
                                  public std::enable_shared_from_this<advance_booster_t> {
 public:
  advance_booster_t(core_t* core, double remaining) : core(core), remaining(remaining) {}
  void advance(const inputter::state_t& state) override;

  core_t* core;
  double remaining;
};

// Black bars outside the scene rectangle.
class letterbox_t : public draw::node_t, public suicider::node_t {
 public:
  // Bars for a back buffer of width x height around `scene`.
  letterbox_t(const RECT& scene, int32_t width, int32_t height);
  void draw(const draw::state_t& state) override;

  RECT bars[2];
};

// Puts the world transform back to the identity before the front nodes.
class restore_t : public draw::node_t, public suicider::node_t {
 public:
  restore_t();
  void draw(const draw::state_t& state) override;
};

namespace stepping {

// A core run by a suspendable process body: busy from construction until
// the first resume.
class core_t : public plovik::core::core_t {
 public:
  core_t(const std::shared_ptr<plovik::core::core_t>& self, has_3d_t* layer3d = nullptr,
         has_adv_t* adv = nullptr);
  ~core_t() override;

  virtual void resume();
  virtual void on_suspend();

  std::shared_ptr<void> token;
};

}  // namespace stepping

// Whether the device presents immediately (vertical sync off); decided once
// per run at the first sub-stepped advance. Tests may forget the decision.
void forget_sub_step_minimum();

}  // namespace plovik::core
