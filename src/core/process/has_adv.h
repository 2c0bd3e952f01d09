// The queue of calls a core makes into the scenario scripts: labels of script
// files run one at a time while the core's process is on top, each with an
// optional before and after callback. While calls are queued the core is busy.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "core/nodes.h"
#include "plib/basic_string.h"

class CProcess;
struct lua_State;

namespace plovik::core {

class core_t;
struct busy_t;

struct script_call_t {
  basic_string_t<char> file;  // empty: the script running when the queue was made
  basic_string_t<char> label;
  std::function<void()> before;
  std::function<void()> after;
};

class has_adv_t {
 public:
  explicit has_adv_t(core_t* system);
  virtual ~has_adv_t();
  has_adv_t(const has_adv_t&) = delete;
  has_adv_t& operator=(const has_adv_t&) = delete;

  void queue(script_call_t call) { calls.push_back(std::move(call)); }

  // Hooks the core calls.
  void before_advance(inputter::state_t& state, busy_t& busy);
  bool after_step(CProcess* process, busy_t& busy);
  void on_draw(CProcess* process, busy_t& busy);

  // The newest running script that is not a test script ("battle_test",
  // "test"), else the newest test script; resolved as a script path.
  static basic_string_t<char> current_script_path();

  lua_State* lua;
  basic_string_t<char> script;
  std::deque<script_call_t> calls;
  std::function<void()> pending;
  bool started = false;
  std::shared_ptr<void> token;
  core_t* system;

 private:
  void make_token(busy_t& busy);
  // Calls the pending after-callback, then starts queued calls until one
  // starts (only the pending part when `start` is false).
  bool next(bool start);
};

}  // namespace plovik::core
