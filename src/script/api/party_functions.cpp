// The rows of the player characters, the valets, the party and the two
// growth currencies, in registration order. Each binds one operation of the
// game state; the few the battle answers are its own operations.
#include <algorithm>
#include <climits>
#include <iterator>

#include "battle/floor_operations.h"
#include "data/battle/btConfig.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/growth.h"
#include "data/level.h"
#include "data/queries.h"
#include "data/script_functions.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "data/valet.h"
#include "data/youkon.h"
#include "data/youriki.h"
#include "script/api/game_functions.h"
#include "script/api/script_bindings.h"

namespace {

namespace data = plovik::data;
namespace battle = plovik::battle;

// Brings a 64-bit sum back into the int32_t range instead of letting the cast wrap: 2147483657
// becomes 2147483647. The explicit int64_t is needed because the limits and the value have
// different types, from which clamp could not deduce one.
int32_t saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// ---- State resets and test functions ----

void test_status(int32_t level, double hp_ratio, int32_t mp, double dp, double, double, int32_t tp,
                 int32_t valet_level, double valet_hp_ratio) {
  // The operation wants the whole numbers first and the fractional ones after them. The script's
  // fifth and sixth numbers are read and ignored.
  data::test_status(level, mp, tp, valet_level, hp_ratio, dp, valet_hp_ratio);
}

// Regroups the arguments as test_status does, but uses all nine, and takes dp as a whole number
// where test_status takes a double. Integers and doubles convert silently, so a swapped pair would
// still compile.
void test_status2(int32_t level, double hp_ratio, int32_t mp, int32_t dp, int32_t tp, double ratio1,
                  double ratio2, double ratio3, int32_t counter) {
  data::test_status2(level, mp, dp, tp, counter, hp_ratio, ratio1, ratio2, ratio3);
}

// Takes its four numbers and changes nothing, so a script that calls the name simply runs on.
void test_point(double, double, double, double) {}

// ---- Player characters ----

bool is_exist_player(int32_t id) { return id != 0 && data::existing_players().get().count(id) != 0; }

// The active character's id is kept among the game's integer values, so it is read by its index
// there and not from the player record.
int32_t get_active_player() { return data::get_ivalue(data::kActivePlayer); }

// The character must be one: 0 names nobody.
bool set_active_player(int32_t id) { return id != 0 && battle::set_active_player(id); }

bool is_player_alive() {
  data::status_t* status = data::status_object();
  // Alive means an hp of at least 1: 0.5 counts as dead, 1.0 as alive. A negative hp counts as 0,
  // and a missing status object answers false as well.
  return status && std::max(status->get().hp, 0.0) >= 1.0;
}

// This getter and the two after it return the stored fields as they are; the level is not worked
// out again from the experience.
int32_t get_player_level() { return data::player().level; }
int32_t get_player_best_level() { return data::player().best_level; }
int32_t get_player_exp() { return data::player().experience; }

// The script gets the operation's code and not the new level, which it can read with
// BTL_GetPlayerLevel. The record is fetched through for_write because apply_level changes it.
int32_t set_player_level(int32_t level) {
  return data::apply_level(data::player_section().for_write(), level, data::max_level(0), 0).code;
}

// Works like set_player_level, but its third argument comes from the battle configuration and not
// from data::max_level(0). Here too the script receives the code and not the resulting experience.
int32_t set_player_exp(int32_t experience) {
  return data::apply_exp(data::player_section().for_write(), experience, plovik::battle::config_int(5, 100))
      .code;
}

// Takes its number, changes nothing and answers false.
bool set_bogy(int32_t) { return false; }

// ---- Valets ----

bool is_valet_alive(int32_t id) { return data::is_valet_alive(id) >= 1.0; }

// The search gives null for an id that is not among the valets, and the level then reads as 0.
int32_t get_valet_level(int32_t id) {
  const data::valet_t* valet = data::find_valet(id);
  return valet ? valet->level : 0;
}

// Reads the unit table and not the player's valets, so it does not look whether the valet is
// owned. An id of 0 skips the search and passes an empty record, which leaves the answer for "no
// unit" to the same operation.
int32_t get_valet_max_level(int32_t id) {
  return data::get_valet_max_level(id != 0 ? data::find_unit_record(id) : data::unit_record_t());
}

// A 0 can mean an unknown valet or one without experience; BTL_IsValetExist tells the two apart.
int32_t get_valet_exp(int32_t id) {
  const data::valet_t* valet = data::find_valet(id);
  return valet ? valet->experience : 0;
}

int32_t get_valet_count() { return static_cast<int32_t>(data::valets().size()); }

// This wrapper and the next three return only the code from the operation's result. The data:: in
// front of the call matters: the wrapper has the same name and the same arguments, and without the
// qualifier it would call itself.
int32_t set_valet_level(int32_t id, int32_t level) { return data::set_valet_level(id, level).code; }
int32_t set_valet_exp(int32_t id, int32_t experience) { return data::set_valet_exp(id, experience).code; }
// No sum is made here, unlike in add_youkon: the amount goes on as it is, and adding it is left to
// the data operation.
int32_t add_valet_exp(int32_t id, int32_t amount) { return data::add_valet_exp(id, amount).code; }
int32_t build_up_valet(int32_t id, int32_t steps) { return data::build_up_valet(id, steps).code; }
// Answers the id itself on success and 0 on failure. A script has to compare the answer with 0,
// because Lua treats 0 as true.
int32_t add_valet(int32_t id) { return data::add_valet(id).valet ? id : 0; }

// ---- Party, MP and rot ----

bool party_in_valet(int32_t id) { return data::party_in_valet(id).index >= 0; }
int32_t get_party_count() { return static_cast<int32_t>(data::party_count()); }
// The party limit is a named constant of the game data, whereas the youkon limit below is asked
// from the battle configuration.
int32_t get_party_limit() { return static_cast<int32_t>(data::kPartyLimit); }

// The items rot through the battle system, so without a battle nothing changes and the answer is
// false.
bool rot_items() {
  plovik::battle::system_t* system = plovik::battle::current_system();
  return system && system->rot_items();
}

// ---- Youkon ----

int32_t get_youkon_limit() { return plovik::battle::config_int(162, 999); }

int32_t add_youkon(int32_t amount) {
  // Adding nothing answers 0 and not the present pool, and it leaves clamp_youkon uncalled. A
  // script that wants the pool reads it with BTL_GetYoukon.
  if (amount == 0) return 0;
  // The sum is made in 64 bits, because pool and amount together can leave the int32_t range. With
  // a pool of 900 and an amount of 2147483647 the sum is 2147484547, which saturate lowers to
  // 2147483647 before clamp_youkon sees it. BTL_SetYoukon binds that same function, so setting and
  // adding obey the same limits. A negative amount takes the same path.
  return data::clamp_youkon(saturate(static_cast<int64_t>(data::youkon_pool()) + amount));
}

// ---- Youriki ----

bool is_active_youriki(int32_t) { return true; }
// Empty, because there is no state to switch: is_active_youriki answers true for every id.
void activate_youriki() {}
// Empty as well, so is_active_youriki still answers true after this call.
void inactivate_youriki() {}

// Each name is used again by its row in kRows. The leading underscore belongs to the name and does
// not follow from the kind of function: _BTL_SetActivePlayer has one, BTL_GetActivePlayer has
// none.
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_ResetStatus)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_ResetItem)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_ResetGameData)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_TestStatus)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_TestStatus2)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_TestPoint)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_IsExistPlayer)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_EnterPlayer)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_LeavePlayer)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetActivePlayer)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_SetActivePlayer)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_NextActivePlayer)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_PrevActivePlayer)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_IsPlayerAlive)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_IsBossAlive)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetPlayerLevel)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetPlayerBestLevel)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetPlayerExp)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_SetPlayerLevel)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_SetPlayerExp)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_SetBogy)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_IsValetAlive)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_IsValetExist)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_IsValetActive)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetValetLevel)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetValetMinLevel)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetValetMaxLevel)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetValetExp)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetRemainExp)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetTenderExp)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetValetCount)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_SetValetActive)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_SetValetLevel)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_SetValetExp)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_AddValetExp)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_BuildUpValet)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_AddValet)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_EraseValet)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_ResetActiveValets)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_PartyInValet)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_PartyOutValet)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_SwapValet)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetPartyCount)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetPartyLimit)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_HasPartyFreeSpace)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_OnChangeMP)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_RotItems)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetYoukon)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetYoukonLimit)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_SetYoukon)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_AddYoukon)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_GetValetYoukon)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_GetValetYoukonLimit)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_SetValetYoukon)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_AddValetYoukon)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_ComputeSetYoukonCost)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_ComputeAddYoukonCost)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetValetYourikiLimit)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetValetYouriki)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_SetValetYouriki)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_AddValetYouriki)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_IsActiveYouriki)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_CheckYouriki)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_ActivateYouriki)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_InactivateYouriki)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetValetYourikiRank)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetValetYourikiRankLimit)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetValetYourikiRankSkill)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_SetValetYourikiRank)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_AddValetYourikiRank)

namespace ds = plovik::data::script;

// A row binds an operation of data, ds or battle directly where its arguments and answer already
// suit the scripts. The wrappers above serve the others, for instance to pick the code out of a
// result, to reorder arguments or to answer for a missing valet.
const plovik::script_api::script_function_row_t kRows[] = {
    SCRIPT_FUNCTION_ROW(_BTL_ResetStatus, ds::btl_reset_status),
    SCRIPT_FUNCTION_ROW(BTL_ResetItem, ds::btl_reset_item),
    SCRIPT_FUNCTION_ROW(BTL_ResetGameData, ds::btl_reset_game_data),
    SCRIPT_FUNCTION_ROW(_BTL_TestStatus, test_status),
    SCRIPT_FUNCTION_ROW(_BTL_TestStatus2, test_status2),
    SCRIPT_FUNCTION_ROW(_BTL_TestPoint, test_point),
    SCRIPT_FUNCTION_ROW(BTL_IsExistPlayer, is_exist_player),
    SCRIPT_FUNCTION_ROW(BTL_EnterPlayer, ds::btl_enter_player),
    SCRIPT_FUNCTION_ROW(BTL_LeavePlayer, ds::btl_leave_player),
    SCRIPT_FUNCTION_ROW(BTL_GetActivePlayer, get_active_player),
    SCRIPT_FUNCTION_ROW(_BTL_SetActivePlayer, set_active_player),
    SCRIPT_FUNCTION_ROW(BTL_NextActivePlayer, battle::next_active_player),
    SCRIPT_FUNCTION_ROW(BTL_PrevActivePlayer, battle::prev_active_player),
    SCRIPT_FUNCTION_ROW(BTL_IsPlayerAlive, is_player_alive),
    SCRIPT_FUNCTION_ROW(BTL_IsBossAlive, battle::is_boss_alive),
    SCRIPT_FUNCTION_ROW(BTL_GetPlayerLevel, get_player_level),
    SCRIPT_FUNCTION_ROW(BTL_GetPlayerBestLevel, get_player_best_level),
    SCRIPT_FUNCTION_ROW(BTL_GetPlayerExp, get_player_exp),
    SCRIPT_FUNCTION_ROW(BTL_SetPlayerLevel, set_player_level),
    SCRIPT_FUNCTION_ROW(BTL_SetPlayerExp, set_player_exp),
    SCRIPT_FUNCTION_ROW(_BTL_SetBogy, set_bogy),
    SCRIPT_FUNCTION_ROW(_BTL_IsValetAlive, is_valet_alive),
    SCRIPT_FUNCTION_ROW(BTL_IsValetExist, data::is_valet_exist),
    SCRIPT_FUNCTION_ROW(BTL_IsValetActive, data::is_valet_active),
    SCRIPT_FUNCTION_ROW(BTL_GetValetLevel, get_valet_level),
    SCRIPT_FUNCTION_ROW(BTL_GetValetMinLevel, ds::btl_get_valet_min_level),
    SCRIPT_FUNCTION_ROW(BTL_GetValetMaxLevel, get_valet_max_level),
    SCRIPT_FUNCTION_ROW(BTL_GetValetExp, get_valet_exp),
    SCRIPT_FUNCTION_ROW(BTL_GetRemainExp, data::get_remain_exp),
    SCRIPT_FUNCTION_ROW(BTL_GetTenderExp, ds::btl_get_tender_exp),
    SCRIPT_FUNCTION_ROW(BTL_GetValetCount, get_valet_count),
    SCRIPT_FUNCTION_ROW(BTL_SetValetActive, battle::set_valet_active),
    SCRIPT_FUNCTION_ROW(BTL_SetValetLevel, set_valet_level),
    SCRIPT_FUNCTION_ROW(BTL_SetValetExp, set_valet_exp),
    SCRIPT_FUNCTION_ROW(BTL_AddValetExp, add_valet_exp),
    SCRIPT_FUNCTION_ROW(BTL_BuildUpValet, build_up_valet),
    SCRIPT_FUNCTION_ROW(BTL_AddValet, add_valet),
    SCRIPT_FUNCTION_ROW(BTL_EraseValet, data::erase_valet),
    SCRIPT_FUNCTION_ROW(BTL_ResetActiveValets, ds::btl_reset_active_valets),
    SCRIPT_FUNCTION_ROW(BTL_PartyInValet, party_in_valet),
    SCRIPT_FUNCTION_ROW(BTL_PartyOutValet, data::party_out_valet),
    SCRIPT_FUNCTION_ROW(BTL_SwapValet, data::swap_valet),
    SCRIPT_FUNCTION_ROW(BTL_GetPartyCount, get_party_count),
    SCRIPT_FUNCTION_ROW(BTL_GetPartyLimit, get_party_limit),
    SCRIPT_FUNCTION_ROW(BTL_HasPartyFreeSpace, data::party_has_room),
    SCRIPT_FUNCTION_ROW(BTL_OnChangeMP, battle::on_change_mp),
    SCRIPT_FUNCTION_ROW(BTL_RotItems, rot_items),
    SCRIPT_FUNCTION_ROW(BTL_GetYoukon, data::youkon_pool),
    SCRIPT_FUNCTION_ROW(BTL_GetYoukonLimit, get_youkon_limit),
    SCRIPT_FUNCTION_ROW(BTL_SetYoukon, data::clamp_youkon),
    SCRIPT_FUNCTION_ROW(BTL_AddYoukon, add_youkon),
    SCRIPT_FUNCTION_ROW(_BTL_GetValetYoukon, data::get_valet_youkon),
    SCRIPT_FUNCTION_ROW(_BTL_GetValetYoukonLimit, data::get_valet_youkon_limit),
    SCRIPT_FUNCTION_ROW(BTL_SetValetYoukon, data::set_valet_youkon),
    SCRIPT_FUNCTION_ROW(BTL_AddValetYoukon, ds::btl_add_valet_youkon),
    SCRIPT_FUNCTION_ROW(BTL_ComputeSetYoukonCost, ds::btl_compute_set_youkon_cost),
    SCRIPT_FUNCTION_ROW(BTL_ComputeAddYoukonCost, ds::btl_compute_add_youkon_cost),
    SCRIPT_FUNCTION_ROW(BTL_GetValetYourikiLimit, data::get_valet_youriki_limit),
    SCRIPT_FUNCTION_ROW(BTL_GetValetYouriki, data::get_valet_youriki),
    SCRIPT_FUNCTION_ROW(BTL_SetValetYouriki, data::set_valet_youriki),
    SCRIPT_FUNCTION_ROW(BTL_AddValetYouriki, data::add_valet_youriki),
    SCRIPT_FUNCTION_ROW(_BTL_IsActiveYouriki, is_active_youriki),
    SCRIPT_FUNCTION_ROW(BTL_CheckYouriki, data::check_youriki),
    SCRIPT_FUNCTION_ROW(BTL_ActivateYouriki, activate_youriki),
    SCRIPT_FUNCTION_ROW(BTL_InactivateYouriki, inactivate_youriki),
    SCRIPT_FUNCTION_ROW(BTL_GetValetYourikiRank, data::get_valet_youriki_rank),
    SCRIPT_FUNCTION_ROW(BTL_GetValetYourikiRankLimit, data::get_valet_youriki_rank_limit),
    SCRIPT_FUNCTION_ROW(BTL_GetValetYourikiRankSkill, data::get_valet_youriki_rank_skill),
    SCRIPT_FUNCTION_ROW(BTL_SetValetYourikiRank, data::set_valet_youriki_rank),
    SCRIPT_FUNCTION_ROW(BTL_AddValetYourikiRank, data::add_valet_youriki_rank),
};

}  // namespace

// Runs first in register_game_functions, so these rows come before the item, floor and battle-run
// rows. Moving a row within the table moves its place in the registration too.
void plovik::script_api::register_party_functions() { AddLaterScriptFunctions(kRows); }
