/*
 * Gives scripts a set of small services: existence checks, folder listings, random numbers, a
 * weighted lottery, the user icon and a text input dialog. The lottery is one table shared by all
 * callers, to be cleared, filled entry by entry and then drawn from. Text input takes two calls,
 * one that opens the request and a later one that collects the answer.
 * RegisterUtilityHostFunctions lists the Lua entry points, which reach a Lua state when the script
 * system registers its functions.
 */
#include "script/host/utility_commands.h"

#include <cstring>
#include <memory>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "app/window/main_window.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/font/d3d_font.h"
#include "framework/input/di_application.h"
#include "platform/base/files.h"
#include "platform/win32/messages.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "plib/xorshift.h"
#include "script/host/script_system.h"
#include "script/scene/scene.h"

namespace {

std::vector<std::pair<int32_t, int32_t>> lottery;

int find_entries(lua_State* lua, int32_t mode) {
  const char* pattern = "*";
  // The pattern is the last argument; with none, "*" is used.
  if (lua_gettop(lua) > 0) pattern = luaL_checklstring(lua, lua_gettop(lua), nullptr);
  const char* resolved = GetResourcePath(RESOURCE_FOLDER::ANY, pattern);
  // Copied before lua_settop drops the argument, after which Lua may free its string.
  const std::string full = resolved ? resolved : pattern;
  lua_settop(lua, 0);
  lua_newtable(lua);
  // Lua arrays count from 1. With no match the script gets an empty table, not nil.
  int index = 1;
  for (const std::string& name : FindEntries(full.c_str(), mode)) {
    lua_pushstring(lua, name.c_str());
    lua_rawseti(lua, -2, index++);
  }
  return 1;
}

}  // namespace

bool Script_is_exist(const char* name, int32_t kind) {
  if (!name) return false;
  switch (kind) {
    case 1:
      return FileExists(name);
    case 2:
      return D3DTexture::Find(name, false, D3DFMT_UNKNOWN) != nullptr;
    case 3:
      return FindLayer(name) != nullptr;
    case 4:
      return FindSprite(name) != nullptr;
    default:
      return false;
  }
}

std::vector<std::string> FindEntries(const char* pattern, int32_t mode) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data{};
  HANDLE search = FindFirstFileA(pattern, &data);
  // No match and an unreadable folder both end here with an empty list.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    // In a do-while, continue jumps to the condition, so the search still moves on to the next
    // entry.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) continue;
    const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Mode 0 keeps files and mode 1 folders without "." and ".."; another mode keeps both kinds,
    // dot entries included.
    if (mode == 0 && folder) continue;
    if (mode == 1 &&
        (!folder || std::strcmp(data.cFileName, ".") == 0 || std::strcmp(data.cFileName, "..") == 0))
      continue;
    names.emplace_back(data.cFileName[0] ? data.cFileName : data.cAlternateFileName);
  } while (FindNextFileA(search, &data));
  FindClose(search);
  return names;
}

// The mask clears the sign bit, giving 0 to 2147483647, so a remainder taken from it is never
// negative.
int32_t RandomInt() { return static_cast<int32_t>(plovik::Xorshift::next_global() & 0x7FFFFFFFu); }

int32_t Script_random(int32_t a, int32_t b) {
  // Equal bounds mean a count, not a range: (5, 5) gives 0 to 4. Zero is caught first because it
  // cannot divide.
  if (a == b) return a == 0 ? 0 : RandomInt() % a;
  const int32_t lo = a < b ? a : b, hi = a < b ? b : a;
  // Unsigned arithmetic keeps wide ranges from overflowing. For -2 and 3 the span is 6, so a
  // random 10 leaves 4 and gives 2.
  const uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;
  // The full 32-bit range has 2^32 values, which wraps to 0 and would divide by zero below.
  if (span == 0) return lo;
  // lo + r mod span stays within [lo, hi]; the sum is taken modulo 2^32.
  return static_cast<int32_t>(static_cast<uint32_t>(lo) + static_cast<uint32_t>(RandomInt()) % span);
}

float Script_frandom(float a, float b) {
  // Equal bounds scale a draw from 0 to 1 by `a`, much as the integer version treats them as a
  // count.
  if (a == b) return a * random_float({0.0f, 1.0f});
  return a < b ? random_float({a, b}) : random_float({b, a});
}

std::vector<std::pair<int32_t, int32_t>>& LotteryTable() { return lottery; }
void Script_clearlot() { lottery.clear(); }
void Script_setlot(int32_t value, int32_t weight) { lottery.emplace_back(value, weight); }

int32_t Script_totallot() {
  int64_t total = 0;
  for (const auto& entry : lottery) total += entry.second;
  return static_cast<int32_t>(total);
}

int32_t Script_getlot() {
  int64_t total = 0;
  for (const auto& entry : lottery) total += entry.second;
  // Without a positive total, as with an empty table, there is nothing to draw. A script that
  // stores -1 as a value cannot tell it from this result.
  if (total <= 0 || total > INT32_MAX) return -1;
  const int64_t draw = RandomInt() % total;
  int64_t sum = 0;
  for (const auto& [value, weight] : lottery) {
    if (weight == 0) continue;
    sum += weight;
    // Each entry owns as many draws as its weight: with (10, 1) and (20, 3) the total is 4, draw 0
    // gives 10 and draws 1 to 3 give 20.
    if (draw < sum) return value;
  }
  return -1;
}

bool Script_LoadUserIcon(const char* path, int32_t div_x, int32_t div_y, int32_t size) {
  if (!path || !*path) {
    D3DFont::ReleaseUserIcon();
    return false;
  }
  std::string full = path;
  const bool absolute = full.size() > 1 && (full[1] == ':' || full[0] == '\\' || full[0] == '/');
  // A relative path is looked up among the pictures; if that gives nothing, it is used as it
  // stands.
  if (!absolute)
    if (const char* resolved = GetResourcePath(RESOURCE_FOLDER::PICTURE, path)) full = resolved;
  D3DFont::LoadUserIcon(full.c_str(), div_x, div_y, size);
  return D3DFont::GetUserIconInfo(nullptr, nullptr, nullptr) != nullptr;
}

const char* Script_GetUserIconPath() {
  static std::string buffers[16];
  static size_t next = 0;
  const char* name = D3DFont::GetUserIconInfo(nullptr, nullptr, nullptr);
  if (!name) return "";
  // Sixteen buffers are used in turn, so a returned pointer outlasts the next 15 calls that find
  // an icon; the one after reuses its buffer.
  std::string& buffer = buffers[next++ % 16];
  buffer = name;
  return buffer.c_str();
}

int LuaFindFile(lua_State* lua) { return find_entries(lua, 0); }
int LuaFindDir(lua_State* lua) { return find_entries(lua, 1); }

int LuaInputText(lua_State* lua) {
  const char* prompt = luaL_checklstring(lua, 1, nullptr);
  const char* text = luaL_checklstring(lua, 2, nullptr);
  // Copied first, since clearing the stack lets Lua free both strings.
  const std::string held_prompt = prompt, held_text = text;
  lua_settop(lua, 0);
  // No key or click of the moment leaks into the dialog or back into the scene.
  MSG message;
  while (PeekMessageA(&message, nullptr, WM_KEYDOWN, WM_UNICHAR, PM_REMOVE)) {
  }
  if (g_DIApplication) g_DIApplication->UpdateMouseButtons();
  RequestTextInput(held_prompt.c_str(), held_text.c_str());
  return 0;
}

int LuaInputedText(lua_State* lua) {
  lua_settop(lua, 0);
  // Moved out of the shared pointer so an answer is handed over once; asking again without a new
  // request gives -2.
  std::shared_ptr<INPUTTEXTINFO> request = std::move(CurrentTextInput);
  CurrentTextInput.reset();
  if (!request) {
    lua_pushinteger(lua, -2);
    return 1;
  }
  lua_pushinteger(lua, request->confirmed ? 1 : 0);
  lua_pushstring(lua, request->text.c_str());
  return 2;
}

// Has to run before StartScriptSystem for "reload" and "init" to find these names; a repeat only
// replaces the entries.
void RegisterUtilityHostFunctions() {
  AddScriptHostFunction("_find_file", LuaFindFile);
  AddScriptHostFunction("_find_dir", LuaFindDir);
  AddScriptHostFunction("_input_text", LuaInputText);
  AddScriptHostFunction("_inputed_text", LuaInputedText);
}
