// The script function _DAT_Camp: opens a facility by kind (1 to 7) with the
// goods of the shops (a number or a table of up to 999 numbers) and answers
// whether a camp runs.
#pragma once

struct lua_State;

namespace plovik::camp {

int dat_camp(lua_State* lua);
// Registers _DAT_Camp in the state once; the battle's globals take it over
// when they bind their own.
void bind_camp_globals(lua_State* lua);

}  // namespace plovik::camp
