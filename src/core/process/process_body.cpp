/*
 * Ties a core to the process stack through a handle and a body that point at each other. The stack
 * drives the body: updates advance the core, messages go to it, and a draw that reports the core
 * no longer busy goes to the handle's `on_core_idle`. The immediate handle releases its body
 * there, while the stepping one only suspends it, so `resume` can start the same core again. A
 * body clears the handle's pointer when destroyed, which lets a later `create` make a new one.
 */
#include "core/process/process_body.h"

#include <cstring>
#include <vector>

namespace plovik::process {

namespace common {

process_t::~process_t() {
  if (body) body->Release();
}

int process_t::create_body(const std::function<std::shared_ptr<core::core_t>()>& factory, bool suspended) {
  if (body) return -1;
  try {
    std::shared_ptr<core::core_t> core = factory ? factory() : nullptr;
    if (!core) return 0;
    // The process stack owns the body through its reference count; the
    // handle drops that reference when the mode ends.
    auto* made = new body_t(this, std::move(core));
    body = made;
    made->SetUpdateEnabled(!suspended);
    made->SetDrawEnabled(!suspended);
    made->active = suspended ? 0 : 1;
    return 1;
  } catch (...) {
    return 0;
  }
}

process_t::body_t::body_t(process_t* handle, std::shared_ptr<core::core_t> core)
    : CProcess(handle->name), handle(handle), core(std::move(core)) {}

process_t::body_t::~body_t() {
  // The check keeps a body from unlinking another one the handle may hold by now. Clearing before
  // the core goes means code run by the core's destruction finds no body here.
  if (handle && handle->body == this) handle->body = nullptr;
  core.reset();
}

bool process_t::body_t::Update(double step) {
  core->advance(this, hold, step);
  return true;
}

bool process_t::body_t::Draw() {
  if (core->draw(this)) return true;
  // The handle may delete this body: nothing here touches it afterwards.
  process_t* owner = handle;
  return owner ? owner->on_core_idle() : false;
}

LRESULT process_t::body_t::WindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM) {
  return core->on_message(window, message, wparam, this) ? 1 : 0;
}

}  // namespace common

namespace immediate {

int process_t::create(const std::function<std::shared_ptr<core::core_t>()>& factory) {
  return create_body(factory, false);
}

bool process_t::on_core_idle() {
  if (body) body->Release();
  return false;
}

}  // namespace immediate

namespace stepping {

int process_t::create(const std::function<std::shared_ptr<core::stepping::core_t>()>& factory) {
  if (body) return -1;
  core::stepping::core_t* made_core = nullptr;
  const int result = create_body(
      [&]() -> std::shared_ptr<core::core_t> {
        std::shared_ptr<core::stepping::core_t> core = factory ? factory() : nullptr;
        // `create_body` keeps the core only as its base type, so the derived pointer is saved
        // here; it stays valid while the body holds the core.
        made_core = core.get();
        return core;
      },
      true);
  if (result != 1) return result;
  body->stepping_core = made_core;
  try {
    // The body is already stopped, so with `active` false this only lifts the scripts lying
    // directly under it.
    suspend();
  } catch (...) {
    // Leaves nothing behind: the body goes with its reference.
    body->Release();
    return 0;
  }
  return 1;
}

process_t& process_t::resume() {
  if (!body) return *this;
  CProcess::BringToTopByPointer(body);
  if (!active) {
    active = true;
    body->active = 1;
    body->hold = false;
    body->SetUpdateEnabled(true);
    if (body->stepping_core) body->stepping_core->resume();
  }
  return *this;
}

void process_t::suspend() {
  if (body && CProcess::Top() == body) {
    // Gathered before moving, since raising a process shifts the positions `FromTop` counts.
    std::vector<CProcess*> scripts;
    for (size_t i = 1; i < CProcess::Count(); ++i) {
      CProcess* under = CProcess::FromTop(i);
      if (!under) continue;
      const auto& name = under->GetName();
      if (name.size() != 6 || std::memcmp(name.c_str(), "Script", 6) != 0) break;
      scripts.push_back(under);
    }
    // Raised from the deepest up to keep their order: from the top, Battle, A, B, Map becomes A,
    // B, Battle, Map, because B is raised first and A after it.
    for (auto it = scripts.rbegin(); it != scripts.rend(); ++it) CProcess::BringToTopByPointer(*it);
  }
  if (active && body) {
    active = false;
    body->active = 0;
    body->hold = false;
    body->SetUpdateEnabled(false);
    if (body->stepping_core) body->stepping_core->on_suspend();
  }
}

bool process_t::on_core_idle() {
  suspend();
  return true;
}

}  // namespace stepping

// The handles are never destroyed: holders of the modes (the battle's, a
// global) may still reach them while the program's statics are destroyed.
immediate::process_t& camp_process() {
  static immediate::process_t* const handle = new immediate::process_t("Camp");
  return *handle;
}

stepping::process_t& battle_process() {
  static stepping::process_t* const handle = new stepping::process_t("Battle");
  return *handle;
}

}  // namespace plovik::process
