// Turns a Lua source into a script file of the game's script folder: the text
// in Shift-JIS, checked for syntax by the Lua library as the game will load
// it, so a script that cannot compile fails the build instead of the game.
//
//   make_content script SOURCE.lua OUTPUT.scb
#include <cstdio>
#include <fstream>
#include <iterator>
#include <lua.hpp>
#include <string>
#include <vector>

#include "commands.h"
#include "output.h"
#include "platform/base/text_codec.h"

namespace content {

int CompileScript(const char* source_path, const char* output_path) {
  std::ifstream in(source_path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", source_path);
    return 1;
  }
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string encoded = platform::utf8_to_cp932(source);
  if (encoded.empty() != source.empty() || platform::cp932_to_utf8(encoded) != source) {
    std::fprintf(stderr, "%s: holds text Shift-JIS cannot hold (or is not UTF-8)\n", source_path);
    return 1;
  }
  lua_State* lua = luaL_newstate();
  if (!lua) {
    std::fprintf(stderr, "%s: no Lua state\n", source_path);
    return 1;
  }
  const std::string chunk = std::string("@") + source_path;
  const int status = luaL_loadbuffer(lua, encoded.data(), encoded.size(), chunk.c_str());
  if (status != 0) {
    // The message is "file:line: text", as a compiler's.
    std::fprintf(stderr, "%s\n", lua_tostring(lua, -1));
    lua_close(lua);
    return 1;
  }
  lua_close(lua);
  return WriteContentFile(output_path, std::vector<uint8_t>(encoded.begin(), encoded.end())) ? 0 : 1;
}

}  // namespace content
