// A Lua state with the script API registered, running one chunk at a time
// and giving its first result as text, or the error text after "error: "
// (without the chunk's name and line).
#pragma once

#include <lua.hpp>
#include <string>

#include "script/api/script_bindings.h"

namespace test_support {

class script_runner_t {
 public:
  script_runner_t() : lua_(luaL_newstate()) {
    luaL_openlibs(lua_);
    OpenScriptBindings(lua_);
  }
  ~script_runner_t() { lua_close(lua_); }
  script_runner_t(const script_runner_t&) = delete;
  script_runner_t& operator=(const script_runner_t&) = delete;

  lua_State* state() const { return lua_; }

  std::string run(const std::string& code) {
    if (luaL_loadstring(lua_, code.c_str()) != 0) return std::string("syntax: ") + lua_tostring(lua_, -1);
    if (lua_pcall(lua_, 0, 1, 0) != 0) {
      std::string message = lua_tostring(lua_, -1);
      lua_settop(lua_, 0);
      const size_t at = message.find("]:1: ");
      return "error: " + (at != std::string::npos ? message.substr(at + 5) : message);
    }
    lua_getglobal(lua_, "tostring");
    lua_insert(lua_, -2);
    lua_call(lua_, 1, 1);
    std::string text = lua_tostring(lua_, -1);
    lua_settop(lua_, 0);
    return text;
  }

 private:
  lua_State* lua_;
};

}  // namespace test_support
