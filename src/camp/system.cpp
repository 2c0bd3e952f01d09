/*
 * Sets up and tears down the camp's shared system and keeps other processes running beneath it.
 * The constructor has the facility make the viewers, adds an advancer for the script or battle
 * process and then opens the facility. An advancer updates its process from the camp's own update,
 * so the nested guards restore the process order and the camp's update flag afterwards. The system
 * also listens for top-level windows closing, to bring the camp back to the front.
 */
#include "camp/system.h"

#include "app/frame/process.h"
#include "camp/balloons/balloon_viewer.h"
#include "camp/camp_services.h"
#include "camp/facilities/facilitator.h"
#include "camp/menus/menu_node.h"
#include "camp/viewers/status_viewer.h"
#include "core/core_host.h"
#include "core/process/process_body.h"
#include "data/camp_io.h"
#include "framework/input/di_application.h"

namespace plovik::camp {

namespace {

constexpr double kCloseLockSeconds = 0.25;

// Adds an advancer that keeps `process` running, when it is on the stack.
void keep_running(system_t& system, const char* name, bool bring_to_top) {
  CProcess* process = CProcess::Find(name);
  if (!process) return;
  auto advancer = std::make_shared<process_advancer_t>(process, bring_to_top);
  system.adopt(advancer);
  system.advancers->add(advancer);
}

// Compares addresses without dereferencing `process`, so it can be asked about a process that has
// already been destroyed.
bool on_stack(const CProcess* process) {
  const CProcess::stack_t& stack = CProcess::Stack();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (*it == process) return true;
  return false;
}

// A counted hold on a process for the length of a scope.
class process_ref_t {
 public:
  explicit process_ref_t(CProcess* process) : process_(process) {
    if (process_) process_->AddRef();
  }
  ~process_ref_t() {
    if (process_) process_->Release();
  }
  process_ref_t(const process_ref_t&) = delete;
  process_ref_t& operator=(const process_ref_t&) = delete;

 private:
  CProcess* process_;
};

// Puts the camp's update flag and the top process back, also when the
// nested update throws.
class nested_update_t {
 public:
  // The old top is recorded before `process` is raised. Camp updates are switched off for the
  // duration, so the nested update cannot run the camp again from inside itself.
  nested_update_t(CProcess* camp, CProcess* process) : camp_(camp), top_(CProcess::Top()) {
    guard_.hold();
    CProcess::BringToTopByPointer(process);
    camp_update_ = camp_->IsUpdateEnabled();
    camp_->SetUpdateEnabled(false);
  }
  ~nested_update_t() {
    camp_->SetUpdateEnabled(camp_update_);
    // The nested update may have removed the old top from the stack, so it is looked up before
    // being raised.
    if (top_ && on_stack(top_)) CProcess::BringToTopByPointer(top_);
    guard_.release();
  }
  nested_update_t(const nested_update_t&) = delete;
  nested_update_t& operator=(const nested_update_t&) = delete;

 private:
  CProcess* camp_;
  CProcess* top_;
  bool camp_update_ = true;
  nested_run_guard_t guard_;
};

}  // namespace

system_t::system_t(const std::shared_ptr<system_t>& self, std::shared_ptr<facilitator_t> facility,
                   std::shared_ptr<io_t> interface)
    : core::core_t(self), io(std::move(interface)), facilitator(std::move(facility)) {
  // The facility is used without a check, so it must not be null. A viewer it returns may be, and
  // is tested before use.
  status_viewer = facilitator->make_status_viewer(*this);
  money_viewer = facilitator->make_money_viewer(*this);
  balloon_viewer = facilitator->make_balloon_viewer(*this);
  see_through = true;

  // A facility opened from a script that does not keep its scenario gets no advancer.
  if (facilitator->keep_scenario) {
    keep_running(*this, "Script", true);
  } else if (!facilitator->from_script) {
    keep_running(*this, "Battle", false);
  }

  auto care = std::make_shared<sysmenu_care_t>();
  // Registered with a raw `this`; the destructor must remove the same pair, or the host would call
  // into a destroyed system.
  core::host().add_toplevel_listener(&sysmenu_care_t::on_host_toplevel, this);
  care->registered = true;
  kept.push_back(care);

  if (status_viewer) status_viewer->refresh();
  facilitator->open(*this);
  if (g_DIApplication) g_DIApplication->UpdateMouseButtons();
}

system_t::~system_t() {
  alive = false;
  core::host().remove_toplevel_listener(&sysmenu_care_t::on_host_toplevel, this);
  switch_listeners.clear();
  // Releasing the facility is what reports its result to the script.
  balloon_viewer.reset();
  money_viewer.reset();
  status_viewer.reset();
  facilitator.reset();
  io.reset();
}

void system_t::on_boost_changed(bool) {}

double system_t::boost_rate() { return 1.0; }

void system_t::add_preview(std::vector<std::shared_ptr<void>>& handles, const preview_t& preview) {
  handles.push_back(preview.handle);
  // The dimming handle goes into the same list as the preview, so both last equally long.
  if (preview.dim && balloon_viewer) handles.push_back(balloon_viewer->sheer(false));
}

// Expired listeners are removed along the way; the index then stays put, because the next entry
// has moved into that slot. The locked pointer keeps a listener alive during its call.
void system_t::switch_player(int32_t player) {
  for (size_t i = 0; i < switch_listeners.size();) {
    if (auto listener = switch_listeners[i].lock()) {
      listener->on_switch_player(player);
      ++i;
    } else {
      switch_listeners.erase(switch_listeners.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void system_t::lock_input_after_close() {
  if (!close_lock || !maker) return;
  maker->zero_next = true;
  maker->guard = kCloseLockSeconds;
  // `guard` covers the coming time, while this stops input in the state already being handed out;
  // `party_check_menu_t::input` returns early when it is false.
  if (maker->current) maker->current->accept_input = false;
}

void process_advancer_t::advance(const inputter::state_t& state) {
  if (!on_stack(process)) {
    suicide();
    return;
  }
  CProcess* camp = bring_to_top ? CProcess::Find("Camp") : nullptr;
  if (!camp) {
    process->Update(state.step);
    return;
  }
  // Declared before `nested` and so destroyed after it, which keeps the camp process valid while
  // its update flag is restored.
  const process_ref_t hold(camp);
  const nested_update_t nested(camp, process);
  process->Update(state.step);
}

void sysmenu_care_t::on_host_toplevel(bool opened, bool interrupted, core::core_t*, int) {
  on_toplevel(opened, interrupted);
}

void sysmenu_care_t::on_toplevel(bool opened, bool interrupted) {
  if (opened || interrupted) return;
  if (CProcess::BringToTop("Camp") && process::camp_process().body) refresh_top_menu();
  // Comes after the camp is raised, so an open system menu ends up above it.
  if (CProcess::Find("SystemMenu")) CProcess::BringToTop("SystemMenu");
}

}  // namespace plovik::camp
