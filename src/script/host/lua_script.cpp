/*
 * Holds a Lua state and carries calls and values between it and the host. A call puts the message
 * handler under the function, pushes the arguments, runs lua_pcall and copies the results out
 * before the stack is restored. On a runtime error the handler runs while the failed frames still
 * exist and turns the message into a traceback with their upvalues and locals, which is then
 * logged and counted. ScriptErrorCount is shared state: Open, CallFunction and ExecBuffer zero it
 * first and return false if it is nonzero at the end.
 */
#include "script/host/lua_script.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "plib/log.h"
#include "plib/resource_path.h"
#include "script/host/bit32.h"

int32_t ScriptErrorCount = 0;
ScriptBindingsOpener OpenScriptBindingsHook = nullptr;

namespace {

const char kModule[] = "script\\LuaScript";

// Arithmetic runs on SSE here, always at double precision, so the x87
// precision switch the scripts were written against has nothing to do.
struct precision_scope_t {};

void append_address(std::string& out, const void* address) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRIxPTR, reinterpret_cast<uintptr_t>(address));
  out += text;
}

const char* error_kind(int status) {
  switch (status) {
    case LUA_ERRRUN:
      return "SCRIPT RUNTIME ERROR";
    case LUA_ERRSYNTAX:
      return "SCRIPT SYNTAX ERROR";
    case LUA_ERRMEM:
      return "SCRIPT MEMORY ERROR";
    case LUA_ERRERR + 1:  // LUA_ERRFILE
      return "SCRIPT FILE ERROR";
    default:
      return "";
  }
}

void push_value(lua_State* lua, const ScriptValue& value) {
  switch (value.kind) {
    case LUA_TBOOLEAN:
      lua_pushboolean(lua, value.boolean);
      break;
    case LUA_TNUMBER:
      lua_pushnumber(lua, value.number);
      break;
    case LUA_TSTRING:
      lua_pushlstring(lua, value.text.data(), value.text.size());
      break;
    default:
      lua_pushnil(lua);
  }
}

// The type is tested first because lua_tolstring changes a number on the stack into a string in
// place. Text is copied with its length, so it outlives the stack slot and keeps embedded zero
// bytes.
ScriptValue read_value(lua_State* lua, int index) {
  switch (lua_type(lua, index)) {
    case LUA_TBOOLEAN:
      return ScriptValue::Boolean(lua_toboolean(lua, index) != 0);
    case LUA_TNUMBER:
      return ScriptValue::Number(lua_tonumber(lua, index));
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(lua, index, &length);
      return ScriptValue::String(std::string(text, length));
    }
    default:
      return ScriptValue::Nil();
  }
}

bool is_relative(const std::string& path) {
  return !path.empty() && path[0] != '\\' && !(path.size() > 1 && path[1] == ':');
}

// A dump writes each value in full up to kDumpDepthMax tables (or userdata
// written through __tostring) inside one another and up to kDumpTextMax
// bytes; past either, a table is written "{...}", an open table ends its
// entries with "..." and a string is cut with "...". Every push first makes
// room on the Lua stack: the message handler runs with only LUA_MINSTACK
// slots.
constexpr int32_t kDumpDepthMax = 20;
constexpr size_t kDumpTextMax = 64 * 1024;
// The whole call stack's values stop at 1 MiB: the frames and values after
// it are written "...".
constexpr size_t kCallStackTextMax = 1024 * 1024;
// Slots a table's entries take (a key and its value) and a userdata's
// __tostring call (metatable, function, argument).
constexpr int kTableSlots = 2;
constexpr int kToStringSlots = 3;

struct dump_t {
  std::unordered_set<const void*> open_tables;  // a table inside itself is written by address
  int32_t depth = 0;
  size_t end = 0;  // the size of `out` where expanding stops
};

void dump_value(std::string& out, lua_State* lua, int index, bool expand, dump_t& dump);

// A string's text, cut with "..." where the dump's text ends.
void append_text(std::string& out, const char* text, size_t length, const dump_t& dump) {
  // The subtraction is guarded because both sizes are unsigned. With end at 100 and 97 bytes
  // written, a 10-byte text gives 3 bytes and then the dots, so the output can pass end slightly.
  const size_t room = dump.end > out.size() ? dump.end - out.size() : 0;
  out.append(text, std::min(length, room));
  if (length > room) out += "...";
}

// One table's entries: the sequence 1..n first, then the other pairs.
void dump_entries(std::string& out, lua_State* lua, int index, bool expand, dump_t& dump) {
  const int top = lua_gettop(lua);
  bool any = false;
  // False (after writing "...") once the text has grown past its bound.
  auto room = [&](const char* separator) {
    if (out.size() < dump.end) {
      if (any) out += separator;
      any = true;
      return true;
    }
    out += any ? ",..." : "...";
    return false;
  };
  const size_t n = lua_objlen(lua, index);
  for (size_t i = 1; i <= n; ++i) {
    if (!room(",")) return;
    lua_rawgeti(lua, index, int(i));
    dump_value(out, lua, -1, expand, dump);
    lua_settop(lua, top);
  }
  bool first_pair = true;
  lua_pushnil(lua);
  while (lua_next(lua, index)) {
    const int key = lua_gettop(lua) - 1;
    bool in_sequence = false;
    if (lua_type(lua, key) == LUA_TNUMBER) {
      const double number = lua_tonumber(lua, key);
      // Marks the keys the first loop has written. With n of 3, the keys 1, 2 and 3 are skipped,
      // while 0, 4 and 2.5 are written as pairs. The range test comes first, so the cast gets no
      // number outside 1 to n.
      in_sequence = number >= 1 && number <= double(n) && number == double(int64_t(number));
    }
    if (!in_sequence) {
      if (!room(first_pair ? ", " : ",")) break;
      first_pair = false;
      dump_value(out, lua, key, expand, dump);
      out += "=";
      dump_value(out, lua, key + 1, expand, dump);
    }
    // lua_next needs the previous key on top to find the next one, so the value goes and the key
    // stays.
    lua_settop(lua, key);
  }
  lua_settop(lua, top);
}

void dump_value(std::string& out, lua_State* lua, int index, bool expand, dump_t& dump) {
  // A relative index is made absolute before anything is pushed: with 5 slots in use, -1 becomes
  // 5. Pseudo-indexes, at LUA_REGISTRYINDEX and below, stay as they are.
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(lua) + index + 1;
  const int top = lua_gettop(lua);
  switch (lua_type(lua, index)) {
    case LUA_TNONE:
      out += "none";
      break;
    case LUA_TNIL:
      out += "nil";
      break;
    case LUA_TBOOLEAN:
      out += lua_toboolean(lua, index) ? "true" : "false";
      break;
    case LUA_TLIGHTUSERDATA:
      out += "<";
      append_address(out, lua_touserdata(lua, index));
      out += ">";
      break;
    case LUA_TNUMBER: {
      char text[64];
      std::snprintf(text, sizeof text, "%g", lua_tonumber(lua, index));
      out += text;
      break;
    }
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(lua, index, &length);
      out += "\"";
      if (text)
        append_text(out, text, length, dump);
      else
        out += "(NULL)";
      out += "\"";
      break;
    }
    case LUA_TTABLE: {
      const void* address = lua_topointer(lua, index);
      // The set holds just the tables being written at this moment, so a table that appears twice
      // side by side can be expanded both times.
      if (!expand || dump.open_tables.count(address)) {
        out += "{";
        append_address(out, address);
        out += "}";
        break;
      }
      if (dump.depth >= kDumpDepthMax || out.size() >= dump.end || !lua_checkstack(lua, kTableSlots)) {
        out += "{...}";
        break;
      }
      dump.open_tables.insert(address);
      ++dump.depth;
      out += "{";
      dump_entries(out, lua, index, expand, dump);
      out += "}";
      --dump.depth;
      dump.open_tables.erase(address);
      break;
    }
    case LUA_TFUNCTION:
      out += "fun(";
      append_address(out, lua_topointer(lua, index));
      out += ")";
      break;
    case LUA_TUSERDATA: {
      out += "<";
      append_address(out, lua_touserdata(lua, index));
      out += ",";
      out += std::to_string(lua_objlen(lua, index));
      if (expand && dump.depth < kDumpDepthMax && lua_checkstack(lua, kToStringSlots) &&
          lua_getmetatable(lua, index)) {
        lua_getfield(lua, -1, "__tostring");
        if (lua_isfunction(lua, -1)) {
          lua_pushvalue(lua, index);
          // Protected, without a handler: a __tostring that fails adds nothing to the text, and
          // its error is dropped by the lua_settop below.
          if (lua_pcall(lua, 1, 1, 0) == 0) {
            out += ",";
            if (lua_type(lua, -1) == LUA_TSTRING) {
              const char* text = lua_tostring(lua, -1);
              append_text(out, text, std::strlen(text), dump);
            } else {
              // A __tostring may return another userdata, or the same one, so its result counts as
              // a nesting level; without that the recursion could go on without end.
              ++dump.depth;
              dump_value(out, lua, -1, expand, dump);
              --dump.depth;
            }
          }
        }
        lua_settop(lua, top);
      }
      out += ">";
      break;
    }
    case LUA_TTHREAD:
      out += "co(";
      append_address(out, lua_topointer(lua, index));
      out += ")";
      break;
    default:
      out += "unknown";
  }
  lua_settop(lua, top);
}

// False (after writing " ...") once the report has reached `end`.
bool dump_named(std::string& out, lua_State* lua, const char* name, size_t end) {
  // Unnamed upvalues of C functions, Lua's internal names such as "(*temporary)" and names with a
  // leading underscore are passed over; true lets the caller go on with the next one.
  if (!name || !*name || name[0] == '(' || name[0] == '_') return true;
  if (out.size() >= end) {
    out += " ...";
    return false;
  }
  std::string cut(name);
  if (cut.size() > kScriptNameMax) cut.resize(kScriptNameMax);
  out += " ";
  out += cut;
  out += "=";
  DumpLuaValue(out, lua, -1, true);
  return true;
}

}  // namespace

std::string NormalizeScriptPath(const char* path) {
  std::string out;
  if (!path) return out;
  for (const char* p = path; *p; ++p) {
    if (*p == '/') {
      if (p[1] != '\\') out += '\\';
    } else {
      out += *p;
    }
  }
  return out;
}

void DumpLuaValue(std::string& out, lua_State* lua, int index, bool expand) {
  precision_scope_t precision;
  (void)precision;
  dump_t dump;
  dump.end = out.size() + kDumpTextMax;
  dump_value(out, lua, index, expand, dump);
}

void DumpLuaCallStack(std::string& out, lua_State* lua) {
  const size_t end = out.size() + kCallStackTextMax;
  lua_Debug ar;
  bool written = false;
  for (int level = 0; lua_getstack(lua, level, &ar); ++level) {
    // The function and one upvalue or local at a time.
    if (!lua_checkstack(lua, 2)) break;
    const int top = lua_gettop(lua);
    lua_getinfo(lua, "Slunf", &ar);
    lua_pop(lua, 1);  // the function "f" pushed
    // C functions are dropped until another frame has been written; on the failing state these are
    // the message handler itself and whatever C function raised the error. C functions further
    // down are listed.
    if (std::strcmp(ar.what, "tail") == 0 || (!written && std::strcmp(ar.what, "C") == 0)) continue;
    if (written) out += "\r\n";
    if (out.size() >= end) {
      out += "...";
      break;
    }
    written = true;
    if (ar.source && ar.source[0] == '@') {
      std::string path = NormalizeScriptPath(ar.short_src);
      if (is_relative(path)) {
        const char* resolved = GetResourcePath(RESOURCE_FOLDER::SCRIPT_BINARY, path.c_str());
        if (resolved) path = resolved;
      }
      out += path;
    } else {
      out += "\"";
      out += ar.short_src;
      out += "\"";
    }
    if (ar.currentline != -1) {
      out += '(';
      out += std::to_string(ar.currentline);
      out += ')';
    }
    out += ":";
    if (ar.name && *ar.name) {
      out += " ";
      out += ar.name;
      out += "()";
    }
    lua_getinfo(lua, "f", &ar);
    const int function = lua_gettop(lua);
    for (int i = 1;; ++i) {
      const char* name = lua_getupvalue(lua, function, i);
      if (!name) break;
      const bool more = dump_named(out, lua, name, end);
      lua_settop(lua, function);
      if (!more) {
        lua_settop(lua, top);
        return;
      }
    }
    lua_settop(lua, top);
    for (int i = 1;; ++i) {
      const char* name = lua_getlocal(lua, &ar, i);
      if (!name) break;
      const bool more = dump_named(out, lua, name, end);
      lua_settop(lua, top);
      if (!more) return;
    }
    lua_settop(lua, top);
  }
}

// The two states differ when a coroutine failed: the message is then on the stack of the state
// that resumed it, while the frames belong to co.
std::string BuildLuaTraceback(lua_State* lua, lua_State* co) {
  std::string out;
  const int type = lua_type(lua, -1);
  if (type == LUA_TSTRING || type == LUA_TNUMBER)
    out = NormalizeScriptPath(lua_tostring(lua, -1));
  else
    out = "unknown error";
  out += "\r\n-- Lua call stack\r\n";
  DumpLuaCallStack(out, co ? co : lua);
  out += "--\r\n";
  return out;
}

int LuaTracebackHandler(lua_State* lua) {
  const std::string text = BuildLuaTraceback(lua, nullptr);
  lua_settop(lua, 0);
  lua_pushlstring(lua, text.data(), text.size());
  return 1;
}

// The caller must have pushed the function already; the arguments go above it, and lua_pcall
// removes both. handler_index must name a slot below the function, or be 0 for none. If the stack
// cannot grow, LUA_ERRMEM comes back with the function still on top and no message pushed.
int ProtectedCall(lua_State* lua, ScriptValues* results, int32_t wanted, const ScriptValues* arguments,
                  int handler_index) {
  precision_scope_t precision;
  (void)precision;
  const int count = arguments ? int(arguments->size()) : 0;
  if (arguments) {
    if (!lua_checkstack(lua, count)) return LUA_ERRMEM;
    for (const ScriptValue& value : *arguments) push_value(lua, value);
  }
  const int status = lua_pcall(lua, count, wanted, handler_index);
  if (status == 0 && results) {
    // lua_pcall adjusts the results to the wanted count, padding with nil, so with 7 slots in use
    // and 3 wanted they are at 5, 6 and 7.
    const int first = lua_gettop(lua) - wanted + 1;
    for (int i = 0; i < wanted; ++i) results->push_back(read_value(lua, first + i));
  }
  return status;
}

void ReportScriptError(lua_State* lua, int status, const char* context) {
  std::string message;
  if (const char* text = lua_tostring(lua, -1)) message = text;
  if (message.size() > kScriptErrorDetailMax) message.resize(kScriptErrorDetailMax);
  LogPrintf("%s : %s : %s : %s", kModule, context ? context : "", error_kind(status), message.c_str());
  ++ScriptErrorCount;
}

int ScriptPrint(lua_State* lua) {
  precision_scope_t precision;
  (void)precision;
  const int count = lua_gettop(lua);
  // The function stays on top between passes, so it is copied from -1 each time while the
  // arguments keep the indexes 1 to count.
  lua_getglobal(lua, "tostring");
  for (int i = 1; i <= count; ++i) {
    lua_pushvalue(lua, -1);
    lua_pushvalue(lua, i);
    lua_call(lua, 1, 1);
    const char* text = lua_tostring(lua, -1);
    if (i > 1) AppendLogText("\t");
    if (text) AppendLogText(text);
    lua_pop(lua, 1);
  }
  AppendLogText("\r\n");
  return 0;
}

int ScriptCoroutineResume(lua_State* lua) {
  lua_State* co = lua_tothread(lua, 1);
  luaL_argcheck(lua, co, 1, "coroutine expected");
  const int arguments = lua_gettop(lua) - 1;
  // The status as the standard library names it.
  const char* status = nullptr;
  if (co == lua) {
    status = "running";
  } else {
    switch (lua_status(co)) {
      case LUA_YIELD:
        break;
      // Status 0 covers three cases. A coroutine with an active frame has resumed another one and
      // is "normal"; with no frame and an empty stack it has finished; with no frame but something
      // on the stack its function has yet to start, and the status text stays null.
      case 0: {
        lua_Debug ar;
        if (lua_getstack(co, 0, &ar) > 0)
          status = "normal";
        else if (lua_gettop(co) == 0)
          status = "dead";
        break;
      }
      default:
        status = "dead";
    }
  }
  if (!lua_checkstack(co, arguments)) return luaL_error(lua, "too many arguments to resume");
  if (status) {
    lua_pushboolean(lua, 0);
    lua_pushfstring(lua, "cannot resume %s coroutine", status);
    return 2;
  }
  lua_xmove(lua, co, arguments);
  // Hands this state's C call depth to co, so that coroutines resuming one another count toward a
  // single limit.
  lua_setlevel(lua, co);
  const int result = lua_resume(co, arguments);
  if (result == 0 || result == LUA_YIELD) {
    const int count = lua_gettop(co);
    if (!lua_checkstack(lua, count + 1)) return luaL_error(lua, "too many results to resume");
    lua_pushboolean(lua, 1);
    lua_xmove(co, lua, count);
    return count + 1;
  }
  // The message moves to the resuming state, where BuildLuaTraceback looks for it. A failed
  // coroutine is not unwound, so its frames can still be listed.
  lua_xmove(co, lua, 1);
  const std::string text = BuildLuaTraceback(lua, co);
  lua_pop(lua, 1);
  lua_pushboolean(lua, 0);
  lua_pushlstring(lua, text.data(), text.size());
  return 2;
}

bool LuaScript::Open() {
  ScriptErrorCount = 0;
  Close();
  state_ = luaL_newstate();
  if (!state_) return false;
  luaL_openlibs(state_);
  handler_ = LuaTracebackHandler;
  // Must follow luaL_openlibs, which sets the standard print that this replaces.
  lua_pushcfunction(state_, ScriptPrint);
  lua_setglobal(state_, "print");
  lua_atpanic(state_, ScriptPrint);
  RegisterBit32Library(state_);
  lua_pushcfunction(state_, ScriptCoroutineResume);
  lua_setglobal(state_, "coroutine_resume");
  // Runs last, so the bindings find the globals above in place. The hook's return value is not
  // used; what makes Open fail is an error counted while it runs.
  if (OpenScriptBindingsHook) OpenScriptBindingsHook(state_);
  return ScriptErrorCount == 0;
}

void LuaScript::Close() {
  if (state_) lua_close(state_);
  // Cleared so that a second Close, such as the destructor's, does nothing and CallFunction
  // reports a missing function instead of using a closed state.
  state_ = nullptr;
  handler_ = nullptr;
}

bool LuaScript::CallFunction(const char* name, ScriptValues* results, int32_t wanted,
                             const ScriptValues* arguments) {
  ScriptErrorCount = 0;
  char context[300];
  std::snprintf(context, sizeof context, "calling function<%s>", name ? name : "");
  if (!state_) {
    LogPrintf("%s : %s : %s", kModule, context, "the function not found.");
    ++ScriptErrorCount;
    return false;
  }
  const int top = lua_gettop(state_);
  // The handler goes below the function because lua_pcall takes it by stack index and removes just
  // the function and its arguments. The index is absolute, so the pushes that follow do not shift
  // it.
  lua_pushcfunction(state_, handler_);
  const int handler = lua_gettop(state_);
  lua_getglobal(state_, name ? name : "");
  if (!lua_isfunction(state_, -1)) {
    LogPrintf("%s : %s : %s", kModule, context, "the function not found.");
    ++ScriptErrorCount;
    lua_settop(state_, top);
    return false;
  }
  const int status = ProtectedCall(state_, results, wanted, arguments, handler);
  if (status != 0) ReportScriptError(state_, status, context);
  lua_settop(state_, top);
  // A C function called by the script can count an error and still return to Lua normally, so the
  // status alone does not decide.
  return status == 0 && ScriptErrorCount == 0;
}

bool LuaScript::ExecBuffer(const void* bytes, size_t size, const char* chunk_name) {
  ScriptErrorCount = 0;
  if (!state_) return false;
  const int top = lua_gettop(state_);
  lua_pushcfunction(state_, handler_);
  const int handler = lua_gettop(state_);
  int status;
  // Lua's loader tells a precompiled chunk from source by this same first byte. The size test
  // keeps an empty buffer from being read; it compiles as an empty chunk. The refusal leaves its
  // text on the stack, where the loader would leave its own, so both take the same report path.
  if (size > 0 && static_cast<const char*>(bytes)[0] == LUA_SIGNATURE[0]) {
    lua_pushfstring(state_, "%s: precompiled chunks are not accepted", chunk_name ? chunk_name : "?");
    status = LUA_ERRSYNTAX;
  } else {
    status = luaL_loadbuffer(state_, static_cast<const char*>(bytes), size, chunk_name);
  }
  if (status != 0) {
    ReportScriptError(state_, status, "loading buffer");
    lua_settop(state_, top);
    return false;
  }
  status = ProtectedCall(state_, nullptr, 0, nullptr, handler);
  if (status != 0) ReportScriptError(state_, status, "executing buffer");
  lua_settop(state_, top);
  return status == 0 && ScriptErrorCount == 0;
}
