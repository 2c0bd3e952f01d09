// The script function _DAT_Camp: opens a facility by kind (1 to 7) with the
// goods of the shops (a number or a table of up to 999 numbers) and answers
// the facility's result; any other kind opens nothing and answers false.
#pragma once

struct lua_State;

namespace plovik::camp {

int dat_camp(lua_State* lua);
// Registers _DAT_Camp in the state once (under its own mark, beside the
// battle's globals).
void bind_camp_globals(lua_State* lua);

}  // namespace plovik::camp
