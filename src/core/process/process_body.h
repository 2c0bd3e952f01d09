// Process bodies: a core run on the process stack. The camp runs through an
// immediate handle (advanced every frame, ended when its core stops being
// busy); the battle through a stepping handle (created suspended, resumed and
// suspended by its script functions, handing the screen back to the scenario
// scripts when its core stops being busy).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/frame/process.h"
#include "core/core.h"
#include "plib/noncopyable.h"

namespace plovik::process {

namespace common {

class process_t : private noncopyable {
 public:
  class body_t;

  explicit process_t(const char* name) : name(name) {}
  // Drops the handle's reference of a body that still exists.
  virtual ~process_t();
  // The body's core stopped being busy; the result is the body's draw result.
  virtual bool on_core_idle() = 0;

  const char* name;
  body_t* body = nullptr;

 protected:
  // Makes the body around the factory's core: 1, -1 when a body exists, 0
  // when the factory throws or gives no core (nothing stays pushed then).
  int create_body(const std::function<std::shared_ptr<core::core_t>()>& factory, bool suspended);
};

class process_t::body_t : public CProcess {
 public:
  body_t(process_t* handle, std::shared_ptr<core::core_t> core);
  ~body_t() override;

  bool Update(double step) override;
  bool Draw() override;
  LRESULT WindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnPop() override {}

  process_t* handle;
  std::shared_ptr<core::core_t> core;
  int32_t active = 0;
  bool hold = false;
  core::stepping::core_t* stepping_core = nullptr;
};

}  // namespace common

namespace immediate {

// The camp's handle: its body ends when the core stops being busy.
class process_t : public common::process_t {
 public:
  explicit process_t(const char* name = "Camp") : common::process_t(name) {}
  int create(const std::function<std::shared_ptr<core::core_t>()>& factory);
  bool on_core_idle() override;
};

}  // namespace immediate

namespace stepping {

// The battle's handle: its body is suspended when the core stops being busy.
class process_t : public common::process_t {
 public:
  explicit process_t(const char* name = "Battle") : common::process_t(name) {}
  int create(const std::function<std::shared_ptr<core::stepping::core_t>()>& factory);
  // Brings the body to the top and starts it once.
  process_t& resume();
  // Stops the body; when it is on top, the run of "Script" processes just
  // under it moves above it in the same order.
  void suspend();
  bool on_core_idle() override;

  bool active = false;
};

}  // namespace stepping

// The program-wide handles of the two modes. The game reset pops every
// process before exit, so no body outlives the stack.
immediate::process_t& camp_process();
stepping::process_t& battle_process();

}  // namespace plovik::process
