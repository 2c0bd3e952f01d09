/*
 * Runs one frame of a core: advance turns the frame's time into an input state and passes it to
 * receivers and advancers, and draw renders the draw nodes and frees what was retired. A state
 * maker shared by all living cores decides whether a core runs, how much time it gets and whether
 * it accepts input. The containers hold nodes weakly; ownership lies with the owned list and other
 * holders. While a booster lives, a frame is split into several sub-steps with a fresh device poll
 * between them. Objects that may not die during a walk wait in the graveyard until the walk is
 * over.
 */
#include "core/core.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/frame/process.h"
#include "core/core_host.h"
#include "core/general/draw_state.h"
#include "core/graphic/defaults.h"
#include "core/graphic/state_keepers.h"
#include "core/graphic/state_scope.h"
#include "core/input/core_registry.h"
#include "core/input/focus_stack.h"
#include "core/node_pin.h"
#include "core/process/has_adv.h"
#include "framework/graphics/d3d_application.h"
#include "framework/input/di_application.h"
#include "framework/sound/sound_cache.h"

namespace plovik::core {

namespace {

constexpr UINT kActivateMessage = 6;  // WM_ACTIVATE
constexpr UINT kSettingsChangedMessage = 1046;
constexpr double kInputGuardSeconds = 0.25;

// 0 until the first sub-stepped advance decides it.
int32_t sub_step_minimum = 0;

int32_t decide_sub_step_minimum() {
  // Decided once from the presentation interval: at least one sub-step when frames are presented
  // immediately, at least two otherwise. The answer stays until forget_sub_step_minimum clears it.
  if (sub_step_minimum == 0)
    sub_step_minimum = PresentParameters.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 1 : 2;
  return sub_step_minimum;
}

std::weak_ptr<core_t::state_maker_t>& maker_slot() {
  // Weak, so the maker lives exactly as long as some core holds it, and its guard, rate and skip
  // blockers go with the last one.
  static std::weak_ptr<core_t::state_maker_t> slot;
  return slot;
}

int32_t poll_counter() { return g_DIApplication ? static_cast<int32_t>(g_DIApplication->poll_count) : 0; }

bool is_top(const CProcess* process) {
  const CProcess* top = CProcess::Top();
  // A null process is not the top, even while the stack is empty.
  return top != nullptr && top == process;
}

IDirect3DDevice9* device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

// Drops a vector's objects after taking them out, so destructors that touch
// the vector again find it in a sound state.
template <class T>
void release_all(std::vector<T>& objects) {
  if (objects.empty()) return;
  std::vector<T> dying;
  dying.swap(objects);
  dying.clear();
  // Keeps the storage for the next frame unless something was added meanwhile.
  if (objects.empty()) objects.swap(dying);
}

// Runs `body` with `core` kept alive, as a shared_from_this() held for the
// call would: a node may drop the last outside reference to the core
// meanwhile, which then goes when `body` returns. Like the nodes it walks, a
// core lives on the main thread only, so the keep is the nodes' plain count
// instead of a locked one. A core nothing owns any more (one being
// destroyed) runs `body` as it is.
template <class F>
void keeping(core_t& core, F&& body) {
  auto call = [&body](core_t&) { body(); };
  if (!ptr_container::pin_t<core_t>::call(core.weak_this_, call)) body();
}

}  // namespace

void forget_sub_step_minimum() { sub_step_minimum = 0; }

// ---------------------------------------------------------------- busy list

bool busy_t::prune() {
  // A full sweep is done only when the list has outgrown the mark, otherwise just the expired tail
  // is dropped. If 5 entries survive a sweep the mark becomes 37, so the next sweep comes with 38
  // entries. Expired entries may therefore remain in the middle, which is why the loop below tests
  // each one.
  if (prune_at < static_cast<int32_t>(entries.size())) {
    std::erase_if(entries, [](const std::weak_ptr<void>& e) { return e.expired(); });
    prune_at = static_cast<int32_t>(entries.size()) + 32;
  } else {
    while (!entries.empty() && entries.back().expired()) entries.pop_back();
  }
  for (const auto& entry : entries)
    if (!entry.expired()) return true;
  return false;
}

// ---------------------------------------------------------------- state maker

std::shared_ptr<core_t::state_maker_t> core_t::state_maker_t::shared() {
  auto& slot = maker_slot();
  auto maker = slot.lock();
  if (!maker) {
    maker = std::make_shared<state_maker_t>();
    maker->window_active = host().main_window_active();
    slot = maker;
  }
  return maker;
}

void core_t::state_maker_t::push_skip_blocker(const std::weak_ptr<void>& blocker) {
  // Only the two ends are trimmed here. An expired blocker in the middle stays until those before
  // it are gone.
  if (blocker.expired()) return;
  while (!skip_blockers.empty() && skip_blockers.front().expired()) skip_blockers.pop_front();
  while (!skip_blockers.empty() && skip_blockers.back().expired()) skip_blockers.pop_back();
  skip_blockers.push_back(blocker);
}

void core_t::state_maker_t::make(inputter::state_t& state, CProcess* process, bool hold, core_t& core,
                                 double& step, inputter::container_t* inputters, input::input_t* input) {
  bool now_boosted = false;
  // Both ways of dropping time wait for a frame that has time to drop, so a frame with step 0 does
  // not use up the request.
  if (zero_next && step > 0) {
    zero_next = false;
    step = 0;
  } else if (step > 0 && input::focus_stack().take_drop()) {
    // A command asked for the next frame's time to be dropped.
    step = 0;
  } else {
    const bool skip = input::skip_pressed();
    const bool scaled = !(rate == 1.0);
    // Skipping and the rate affect the top process only, and they multiply: a step of 0.016 at
    // boost 5 and rate 0.5 becomes 0.04.
    if ((skip || scaled) && is_top(process)) {
      if (skip) {
        const double r = core.boost_rate();
        if (r > 1.0) {
          while (!skip_blockers.empty() && skip_blockers.front().expired()) skip_blockers.pop_front();
          // After the front is trimmed, the list is empty exactly when no living blocker is left,
          // because a living one stops the trimming.
          if (skip_blockers.empty()) {
            step *= r;
            now_boosted = true;
          }
        }
      }
      if (scaled) step *= rate;
    }
  }
  // The maker is shared, so this reports a change against the last state made for any core, to the
  // core being served now.
  if (now_boosted != boosted) {
    boosted = now_boosted;
    core.on_boost_changed(now_boosted);
  }

  const bool guarded = guard > 0;
  const int32_t counter = poll_counter();
  // No device poll since the last state was made, so the input was already served. Accepting it
  // again would make one press count twice.
  const bool stale = counter == last_poll;

  // Elapsed keeps the scaled frame time even where step is set to 0 below, so nodes of a held or
  // covered core can still follow the clock.
  state.elapsed = step;
  state.active = host().main_window_active() && !suppress_active;
  state.top = is_top(process);
  state.hold = hold;
  state.boosted = now_boosted;
  // Being stopped by the process, an inactive window or an open top-level menu comes before hold:
  // such a core is not even running, while a held one runs without advancing.
  if ((process && !process->IsUpdateEnabled()) || (!state.active && host().pause_inactive()) ||
      host().toplevel_menu_count() != 0) {
    state.running = false;
    state.advancing = false;
    step = 0;
  } else if (hold) {
    state.running = true;
    state.advancing = false;
    step = 0;
  } else {
    state.running = true;
    state.advancing = state.top;
    // Only the top advances game state: the others get no time.
    step = state.advancing ? state.elapsed : 0;
  }
  state.step = step;

  state.inputters = inputters;
  state.input = input;
  state.accept_input = state.advancing && state.active && !guarded && !stale && !hold;
  state.node.reset();

  last_poll = counter;
  // Lasts for one state only; longer blocking is the guard's task.
  suppress_active = false;
  // Subtracted after `guarded` was read, so the frame that uses up the guard is still blocked.
  // With 0.25 left and steps of 0.1, three frames are blocked and the fourth accepts input.
  if (guarded) guard -= state.elapsed;
}

// ---------------------------------------------------------------- core

core_t::core_t(const std::shared_ptr<core_t>& self, has_3d_t* layer3d, has_adv_t* adv)
    : pre_shared::enable_pre_shared_from_this<core_t>(self), layer3d(layer3d), adv(adv) {
  maker = state_maker_t::shared();
  busy = std::make_unique<busy_t>();
  owned = std::make_unique<suicider::owned_list_t>();
  draws = std::make_unique<draw::container_t>();
  advancers = std::make_unique<advancer::container_t>();
  inputters = std::make_unique<inputter::container_t>();
  input = std::make_unique<input::input_t>();
  // Takes references to both containers, so it is made after them and the destructor drops it
  // before them.
  debug = std::make_unique<quillomex::debug_t>(*draws, *inputters);

  const int32_t width = g_D3DApp ? static_cast<int32_t>(g_D3DApp->presentation.BackBufferWidth) : 1280;
  const int32_t height = g_D3DApp ? static_cast<int32_t>(g_D3DApp->presentation.BackBufferHeight) : 720;
  auto letterbox = std::make_shared<letterbox_t>(SceneRect, width, height);
  // The container keeps only a weak reference; without adopt the node would vanish with the local
  // pointer.
  draws->add(letterbox);
  adopt(letterbox);
  auto restore = std::make_shared<restore_t>();
  draws->add(restore);
  adopt(restore);

  host().add_toplevel_listener(&core_t::on_toplevel, this);
  input::core_registry().add(self);
}

core_t::~core_t() {
  // The listener holds a raw pointer to this core and has to go before anything is torn down.
  host().remove_toplevel_listener(&core_t::on_toplevel, this);
  release_all(graveyard);
  release_all(holds);
  release_all(kept);
  owned->clear();
  // Objects released by others' release go in later rounds.
  for (int round = 0; round < 10; ++round) clear_everything();
  std::vector<std::shared_ptr<void>>().swap(kept);
  std::vector<hold_t>().swap(holds);
  std::vector<std::shared_ptr<void>>().swap(graveyard);
  std::vector<restore_hook_t>().swap(restore_hooks);
  booster.reset();
  debug.reset();
  input.reset();
  inputters.reset();
  advancers.reset();
  draws.reset();
  owned->clear();
  owned.reset();
  busy.reset();
  maker.reset();
}

void core_t::clear_everything() {
  busy->entries.clear();
  // Back to a low mark, so a refilled busy list is swept again once it holds more than 8 entries.
  busy->prune_at = 8;
  advancers->clear();
  inputters->clear();
  draws->clear();
  release_all(graveyard);
  release_all(holds);
  release_all(kept);
  owned->clear();
}

void core_t::activate() {
  if (layer3d) layer3d->attach_to_core(*this);
  critical_section_t::scoped_t guard(InputLock());
  if (g_DIApplication) g_DIApplication->UpdateMouseButtons();
}

void core_t::retire() { alive = false; }

void core_t::on_boost_changed(bool) {}

// Default speed factor while skip is pressed. An override returning 1 or less turns skipping off,
// as make boosts only above 1.
double core_t::boost_rate() { return 5.0; }

void core_t::adopt(const std::shared_ptr<suicider::node_t>& node) { owned->adopt(node); }

void core_t::poll_devices() {
  {
    // The lock covers the clock change only and is released before the host polls.
    critical_section_t::scoped_t guard(InputLock());
    if (g_DIApplication) g_DIApplication->clock += kTinyStep;
  }
  host().poll_devices();
}

bool core_t::sub_step(inputter::state_t& state) {
  // Cleared first, so that a request made during this step is still set when the caller looks at
  // it.
  restep = false;
  input->update();
  // Receivers run before advancers, so a step's input already shows in what the advancers do.
  inputters->dispatch(state);
  advancers->advance_all(state);
  input::core_registry().update(state);
  // True ends the frame's stepping early. Only a core with an adv part that is advancing can stop
  // this way.
  if (adv && state.advancing) return adv->after_step(process, *busy);
  return false;
}

void core_t::advance(CProcess* caller, bool hold, double step) {
  keeping(*this, [&] { advance_kept(caller, hold, step); });
}

void core_t::advance_kept(CProcess* caller, bool hold, double step) {
  process = caller;
  // Set when the last advance was not followed by a draw, which would have emptied the graveyard.
  // Releasing it here keeps it from growing while several advances run in a row.
  if (advanced) {
    release_all(graveyard);
  } else {
    advanced = true;
  }

  if (!holds.empty()) {
    // Collects expired objects so that they die after the loop; a destructor that touches the
    // holds then cannot upset the walk.
    std::vector<std::shared_ptr<void>> expired;
    for (size_t i = 0; i < holds.size();) {
      hold_t& h = holds[i];
      if (std::isnan(h.remaining)) {
        expired.push_back(std::move(h.object));
        holds.erase(holds.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      h.remaining -= step;
      // NaN marks a hold that has run out, and the object is let go one advance later. With 0.03
      // left and steps of 0.02 it is marked in the second advance and released in the third.
      if (!(h.remaining > 0)) h.remaining = std::nan("");
      ++i;
    }
  }

  inputter::state_t state;
  double frame_step = step;
  maker->make(state, caller, hold, *this, frame_step, inputters.get(), input.get());
  // Lets hold_input_back refuse input in the middle of the frame. It points to a local, so it is
  // cleared before this function returns.
  maker->current = &state;
  boosted = state.boosted;
  if (adv) adv->before_advance(state, *busy);
  // A living pause token stops the core after the adv part has seen the unpaused state. Receivers
  // and advancers are still called below, with running switched off.
  if (!maker->pause.expired()) {
    state.running = false;
    state.advancing = false;
    state.hold = false;
    state.accept_input = false;
  }

  const bool boosting = !booster.expired();
  if (state.advancing && state.step > 0 && boosting) {
    const int32_t minimum = decide_sub_step_minimum();
    // The time is shared out evenly, so the total stays the same: an elapsed time of 3.5 times
    // kSubStepDivisor gives 4 steps of a quarter each, unless the minimum is higher.
    const int32_t count = std::max(static_cast<int32_t>(std::ceil(state.elapsed / kSubStepDivisor)), minimum);
    state.step /= count;
    state.elapsed /= count;
    bool stopped = sub_step(state);
    if (!stopped) {
      // Matters when count is 1: the loop below is skipped and the tiny-step loop then runs at
      // least once. With a higher count, the next sub_step clears the flag again.
      restep = true;
      for (int32_t i = 2; i <= count && !stopped; ++i) {
        poll_devices();
        stopped = sub_step(state);
      }
    }
    if (!stopped) {
      state.step = state.elapsed = kTinyStep;
      // Repeats for as long as something asks for another step during the round, each time with
      // only a tiny amount of time.
      while (restep && !stopped) {
        poll_devices();
        restep = false;
        input->update();
        inputters->dispatch(state);
        advancers->advance_all(state);
        input::core_registry().update(state);
        if (adv && state.advancing) stopped = adv->after_step(process, *busy);
      }
    }
    if (!stopped) {
      // Settling step: fresh input for the receivers, no advancer.
      poll_devices();
      input->update();
      inputters->dispatch(state);
      if (adv && state.advancing) adv->after_step(process, *busy);
    }
  } else {
    bool stopped = sub_step(state);
    // A booster started during this step, or one alive while the core is not advancing, forces one
    // more round. The sub_step in that round clears the flag, so it does not repeat by itself.
    if (!stopped && !booster.expired()) restep = true;
    while (restep && !stopped) {
      state.step = state.elapsed = kTinyStep;
      poll_devices();
      stopped = sub_step(state);
    }
  }

  maker->current = nullptr;
  state.node.reset();
}

bool core_t::draw(CProcess* caller) {
  bool busy_now = false;
  keeping(*this, [&] { busy_now = draw_kept(caller); });
  return busy_now;
}

bool core_t::draw_kept(CProcess* caller) {
  const bool top = is_top(caller);
  IDirect3DDevice9* d = device();
  if (see_through) {
    // Only the top process draws what lies beneath it: the first other process, from the back of
    // the stack, that has drawing enabled. Its own drawing is switched off for that time and
    // restored afterwards.
    if (top) {
      const auto& stack = CProcess::Stack();
      for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        CProcess* under = *it;
        if (!under || under == caller || !under->IsDrawEnabled()) continue;
        const bool own = caller && caller->IsDrawEnabled();
        if (own) caller->SetDrawEnabled(false);
        under->Draw();
        if (own) caller->SetDrawEnabled(true);
        break;
      }
    }
    // The colour buffer is kept, so the nodes draw over the picture beneath; depth is cleared so
    // that the old picture cannot hide them.
    if (d) d->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
  } else if (d) {
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xff000000, 1.0f, 0);
  }

  draw::scene_transform();
  if (layer3d) {
    auto predraw = [this] {
      IDirect3DDevice9* dev = device();
      const DWORD filter = draw::root_filter() == draw::kFilterPoint ? D3DTEXF_POINT : D3DTEXF_LINEAR;
      DWORD min = 0, mag = 0;
      // A filter is changed and put back only if its old value could be read.
      const bool have_min = dev && SUCCEEDED(dev->GetSamplerState(0, D3DSAMP_MINFILTER, &min));
      const bool have_mag = dev && SUCCEEDED(dev->GetSamplerState(0, D3DSAMP_MAGFILTER, &mag));
      if (have_min) dev->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
      if (have_mag) dev->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
      {
        const draw::state_t state(draw::root);
        draws->predraw_all(state);
      }
      if (have_mag) dev->SetSamplerState(0, D3DSAMP_MAGFILTER, mag);
      if (have_min) dev->SetSamplerState(0, D3DSAMP_MINFILTER, min);
    };
    auto layer = [this](int number) {
      graphic::state_scope_t scope;
      draw::state_t state(draw::root);
      state.open_root_scopes();
      // Number 0 takes the negative priorities and any other number those from 0 up, so the two
      // layers together cover each node once.
      const draw::priority_id lo = number == 0 ? INT32_MIN : 0;
      const draw::priority_id hi = number == 0 ? -1 : INT32_MAX;
      draws->for_each_in(lo, hi, [&state](draw::node_t& node) { node.draw(state); });
    };
    layer3d->draw(predraw, layer);
  } else {
    graphic::state_scope_t scope;
    {
      const draw::state_t state(draw::root);
      draws->predraw_all(state);
    }
    draw::state_t state(draw::root);
    state.open_root_scopes();
    draws->draw_all(state);
  }

  if (adv) adv->on_draw(caller, *busy);
  // The node walks are finished here, so objects retired by them can be freed.
  release_all(graveyard);
  advanced = false;
  return busy->prune();
}

bool core_t::on_message(HWND window, UINT message, WPARAM wparam, CProcess*) {
  if (message == kActivateMessage && window == host().main_window()) {
    maker->window_active = wparam != 0;
    if (wparam != 0) {
      maker->guard = kInputGuardSeconds;
    } else {
      maker->suppress_active = true;
    }
  } else if (message == kSettingsChangedMessage) {
    // Hooks may register others or drop tokens while they run: walk by index.
    for (size_t i = 0; i < restore_hooks.size();) {
      if (restore_hooks[i].owner.expired()) {
        restore_hooks.erase(restore_hooks.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      // Called through a copy, because a hook that registers another can move the vector's storage
      // while it runs.
      const std::function<void()> hook = restore_hooks[i].hook;
      hook();
      ++i;
    }
    sound::invalidate_volumes();
  }
  return true;
}

void core_t::on_toplevel(bool opened, bool, core_t* core, int) {
  if (!core) return;
  if (opened) {
    // Opening makes the next state inactive; closing starts the guard, which holds input back for
    // a quarter of a second of stepped time.
    core->maker->suppress_active = true;
  } else {
    core->maker->guard = kInputGuardSeconds;
  }
}

void core_t::hold_input_back() {
  if (!maker) return;
  if (maker->window_active) {
    maker->suppress_active = true;
    maker->guard = kInputGuardSeconds;
  }
  // The same state object serves the remaining receivers and sub-steps of this frame, so they see
  // the refusal at once.
  if (maker->current) maker->current->accept_input = false;
}

std::shared_ptr<void> core_t::add_restore_hook(std::function<void()> hook) {
  auto token = std::make_shared<char>(0);
  while (!restore_hooks.empty() && restore_hooks.back().owner.expired()) restore_hooks.pop_back();
  // The hook is tied to the returned token and is dropped once the caller lets go of it. An empty
  // hook registers nothing, but the caller still gets a token.
  if (hook) restore_hooks.push_back({token, std::move(hook)});
  return token;
}

void core_t::boost(double seconds) {
  if (auto running = booster.lock()) {
    // A running booster is extended, never shortened: with 1 second left, a request for 0.5
    // changes nothing and one for 2 sets 2. The booster does not speed up time; while it lives,
    // advance_kept splits the frame into sub-steps.
    if (seconds > 0) running->remaining = std::max(running->remaining, seconds);
    return;
  }
  auto fresh = std::make_shared<advance_booster_t>(this, seconds);
  fresh->order = 0;
  booster = fresh;
  advancers->add(fresh);
  adopt(fresh);
}

void core_t::advance_booster_t::advance(const inputter::state_t& state) {
  // No countdown while the core is stopped or paused.
  if (!state.running) return;
  remaining -= state.step;
  if (remaining > 0) return;
  // Kept until the next draw or advance so the walk never frees it.
  core->graveyard.push_back(shared_from_this());
  suicide();
}

// ---------------------------------------------------------------- letterbox and restore

letterbox_t::letterbox_t(const RECT& scene, int32_t width, int32_t height) : bars{} {
  priority = draw::kLetterboxPriority;
  depth = 1.0f;
  // A scene that starts at the top-left corner leaves all bars empty. Otherwise one pair is set: a
  // scene from 60 to 660 in a window 720 high gives bars 0..60 and 660..720.
  if (scene.left <= 0 && scene.top <= 0) return;
  if (scene.left <= 0) {
    bars[0] = {0, 0, width, scene.top};
    bars[1] = {0, scene.bottom, width, height};
  } else {
    bars[0] = {0, 0, scene.left, height};
    bars[1] = {scene.right, 0, width, height};
  }
}

void letterbox_t::draw(const draw::state_t&) {
  IDirect3DDevice9* d = device();
  if (!d) return;
  for (const RECT& bar : bars) {
    if (bar.right <= bar.left || bar.bottom <= bar.top) continue;
    const D3DRECT rect{bar.left, bar.top, bar.right, bar.bottom};
    // Depth 0 is the nearest value, so drawing that passes a less-or-equal depth test only at
    // greater depths stays off the bars.
    d->Clear(1, &rect, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 0.0f, 0);
  }
}

restore_t::restore_t() {
  priority = draw::kRestorePriority;
  depth = 1.0f;
}

// Resets the world transform at this priority, so nodes drawn later start from the identity.
void restore_t::draw(const draw::state_t&) { graphic::set_world_transform(*graphic::identity_matrix()); }

// ---------------------------------------------------------------- stepping core

namespace stepping {

core_t::core_t(const std::shared_ptr<plovik::core::core_t>& self, has_3d_t* layer3d, has_adv_t* adv)
    : plovik::core::core_t(self, layer3d, adv), token(std::make_shared<char>(0)) {
  // The living token keeps the busy list from reporting idle until resume drops it.
  busy->entries.push_back(token);
}

core_t::~core_t() { token.reset(); }

void core_t::resume() {
  token.reset();
  input::core_registry().touch(this);
  input::core_registry().refresh();
  {
    critical_section_t::scoped_t guard(InputLock());
    if (g_DIApplication) g_DIApplication->UpdateMouseButtons();
  }
  // The next frame with time gets a step of 0, so time that passed before the resume does not
  // reach the nodes.
  maker->zero_next = true;
}

void core_t::on_suspend() {}

}  // namespace stepping

}  // namespace plovik::core
