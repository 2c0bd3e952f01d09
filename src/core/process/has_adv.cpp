/*
 * Feeds queued label calls to the script host and keeps a shared token in the busy record until
 * they are done. Before an advance or after a step, `next` runs the callback left by the previous
 * call and then tries calls from the front until one starts. The draw hook drops the token once
 * the queue is empty and the process is on top again, so the token outlasts a script still running
 * above the process.
 */
#include "core/process/has_adv.h"

#include <strings.h>

#include <lua.hpp>

#include "app/frame/process.h"
#include "core/core.h"
#include "core/process/script_host.h"

namespace plovik::core {

namespace {

bool is_test_script(const std::string& name) {
  // The length check makes this a whole-name match in any letter case: "Test" passes, "test2" does
  // not, nor does a name with a folder in front.
  return (name.size() == 11 && strncasecmp(name.c_str(), "battle_test", 11) == 0) ||
         (name.size() == 4 && strncasecmp(name.c_str(), "test", 4) == 0);
}

std::string without_extension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of("\\/");
  // A dot before the last separator belongs to a folder: "a.b/c" has its dot at 1 and its slash at
  // 3 and stays whole, while "a/c.x" becomes "a/c".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

void collect_garbage(lua_State* lua) {
  if (lua) lua_gc(lua, LUA_GCCOLLECT, 0);
}

}  // namespace

basic_string_t<char> has_adv_t::current_script_path() {
  const std::vector<std::string> running = script_host().running_scripts();
  const std::string* chosen = nullptr;
  const std::string* first_test = nullptr;
  std::string bare;
  for (const std::string& name : running) {
    bare = without_extension(name);
    if (is_test_script(bare)) {
      if (!first_test) first_test = &name;
      continue;
    }
    chosen = &name;
    break;
  }
  if (!chosen) chosen = first_test;
  if (!chosen) return basic_string_t<char>();
  return script_host().resolve_path(without_extension(*chosen));
}

has_adv_t::has_adv_t(core_t* system)
    : lua(script_host().state()), script(current_script_path()), system(system) {
  collect_garbage(lua);
}

has_adv_t::~has_adv_t() {
  // An outstanding after-callback still runs here, whereas calls left in the queue are dropped
  // with neither callback.
  if (pending) {
    std::function<void()> callback = std::move(pending);
    pending = nullptr;
    callback();
  }
  token.reset();
  collect_garbage(script_host().state());
  calls.clear();
}

void has_adv_t::make_token(busy_t& busy) {
  if (calls.empty() || token) return;
  token = std::make_shared<char>(0);
  busy.entries.push_back(token);
}

bool has_adv_t::next(bool start) {
  if (pending) {
    // The member is emptied before the call, so a callback that reaches `next` again does not run
    // itself twice.
    std::function<void()> callback = std::move(pending);
    pending = nullptr;
    callback();
  }
  if (!start) return false;
  while (!calls.empty()) {
    script_call_t call = calls.front();
    calls.pop_front();
    pending = std::move(call.after);
    if (call.before) call.before();
    script_host_t& host = script_host();
    host.auto_mode_off();
    if (host.skip_mode_on()) host.toggle_skip_mode();
    const basic_string_t<char> path = call.file.empty() ? script : host.resolve_path(call.file.c_str());
    if (host.call_label(path, call.label)) {
      started = true;
      return true;
    }
  }
  return false;
}

void has_adv_t::before_advance(inputter::state_t& state, busy_t& busy) {
  if (!state.advancing) return;
  make_token(busy);
  if (next(true)) {
    state.advancing = false;
    state.hold = false;
  }
}

bool has_adv_t::after_step(CProcess* process, busy_t& busy) {
  make_token(busy);
  const CProcess* top = CProcess::Top();
  return next(top != nullptr && top == process);
}

void has_adv_t::on_draw(CProcess* process, busy_t& busy) {
  if (!calls.empty()) {
    make_token(busy);
    return;
  }
  const CProcess* top = CProcess::Top();
  if (!token || !top || top != process) return;
  token.reset();
  auto& maker = *system->maker;
  if (maker.window_active) {
    maker.suppress_active = true;
    maker.guard = 0.25;
  }
  if (maker.current) maker.current->accept_input = false;
}

}  // namespace plovik::core
