// Small services of the scenario scripts: existence tests and folder
// listings, integer draws and the weighted lottery, the inline user icon,
// and the text-input request the main window answers with its dialog.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct lua_State;

bool Script_is_exist(const char* name, int32_t kind);

// The entries a full pattern matches on disk, in the order the search gives:
// hidden ones skipped; mode 0 files only, mode 1 folders only ("." and ".."
// never).
std::vector<std::string> FindEntries(const char* pattern, int32_t mode);

// One word of the program-wide engine mod 2^31.
int32_t RandomInt();
int32_t Script_random(int32_t a, int32_t b);
float Script_frandom(float a, float b);

// The lottery: (value, weight) in the order set.
std::vector<std::pair<int32_t, int32_t>>& LotteryTable();
void Script_clearlot();
void Script_setlot(int32_t value, int32_t weight);
int32_t Script_totallot();
// -1 when the weights sum to 0 or less, or beyond 32 bits, or when the draw
// lands on no entry (negative weights).
int32_t Script_getlot();

bool Script_LoadUserIcon(const char* path, int32_t div_x, int32_t div_y, int32_t size);
const char* Script_GetUserIconPath();

// The host functions _find_file, _find_dir, _input_text and _inputed_text.
int LuaFindFile(lua_State* lua);
int LuaFindDir(lua_State* lua);
int LuaInputText(lua_State* lua);
int LuaInputedText(lua_State* lua);
void RegisterUtilityHostFunctions();
