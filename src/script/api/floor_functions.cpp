// The floor, unit and placement rows, in registration order. Functions that
// need the floor's battle answer false, 0 or nothing without one.
#include "script/api/floor_functions.h"

#include "battle/floor_operations.h"
#include "data/game_state.h"
#include "data/tables.h"
#include "script/api/script_bindings.h"

namespace {

namespace battle = plovik::battle;
namespace data = plovik::data;
using battle::current_system;

// Masks out the one sacrifice bit, so other result flags set at the same time do not change the
// answer. It reads the stored result and asks for no current battle.
bool is_sacrifice() { return (data::result().flags & data::battle_result_t::kSacrifice) != 0; }

// A serial without a record answers 0, so the record is tested before its second key is read.
int32_t get_stage_id(int32_t serial) {
  const data::floor_record_t floor = data::find_floor_record(serial);
  return floor ? floor.second_key() : 0;
}

// The fourth flag is read and ignored.
bool next_floor(bool advance_from_rest, bool allow_monster, bool to_event, bool) {
  // The three flags go on in the scripts' order; the unnamed fourth parameter only keeps the bound
  // signature at four arguments.
  return battle::next_floor(advance_from_rest, allow_monster, to_event);
}

// A new floor gives the player back 1 MP when below the maximum.
bool initialize(bool option) { return battle::initialize(option, true); }

// Saved while a floor ran: the battle section of the loaded game.
bool has_restore() { return !data::battle_bytes().empty(); }

// The && stops before the null pointer is dereferenced, so without a battle nothing is loaded.
// With one, the answer is that of the battle operation.
bool load_stratum(bool flag) {
  battle::system_t* system = current_system();
  return system && battle::load_stratum(*system, flag);
}

// X is the grid's width. A size of 0 tells the script that there is no battle to measure.
int32_t room_size_x() {
  const battle::system_t* system = current_system();
  return system ? system->grid_width : 0;
}
// Z is the grid's depth. Mixing it up with the width would show only in rooms that are not square.
int32_t room_size_z() {
  const battle::system_t* system = current_system();
  return system ? system->grid_depth : 0;
}

// False has two causes: there is no battle, or the battle itself says no.
bool is_stay_enemy() {
  battle::system_t* system = current_system();
  return system && system->is_stay_enemy();
}
// Counted anew at each call, so nothing here can go stale. Without a battle the 0 looks the same
// as a battle with no enemies.
int32_t enemy_count() {
  battle::system_t* system = current_system();
  return system ? system->count_enemies() : 0;
}

// The last two numbers are read and ignored.
bool add_any_unit(int32_t unit_id, int32_t x, int32_t z, int32_t direction, int32_t level, int32_t flags,
                  int32_t, int32_t) {
  // The operation takes no system, so the question of a running battle is left to it. Its answer
  // goes back to the script unchanged.
  return battle::add_any_unit(unit_id, x, z, direction, level, flags);
}

// Mode and count pass through unchanged. A false can mean no battle or a refusal by the operation.
bool add_initial_enemy(int32_t mode, int32_t count) {
  battle::system_t* system = current_system();
  return system && battle::add_initial_enemy(*system, mode, count);
}
// The script's number has no effect: the call equals add_initial_enemy with mode 0 and count 1, so
// an argument of 5 still asks for a count of 1.
bool add_initial_rescue_enemy(int32_t) {
  battle::system_t* system = current_system();
  return system && battle::add_initial_enemy(*system, 0, 1);
}

// Clears one of the common enemies' reward flags; false without a battle.
template <bool battle::system_t::*Flag>
bool cancel_zako_reward() {
  // The flag is a member pointer fixed at compile time, so each instance touches one field: the
  // kotodama row clears zako_kotodama and leaves zako_youkon and zako_youriki as they are. No row
  // in this table sets such a flag back to true.
  battle::system_t* system = current_system();
  if (!system) return false;
  system->*Flag = false;
  return true;
}

// Only marks the battle; this call places no unit itself. A second call leaves the same state, and
// true means that there was a battle to mark.
bool reserve_zako() {
  battle::system_t* system = current_system();
  if (!system) return false;
  system->zako_reserved = true;
  return true;
}
// True means that a battle exists, not that this very call made the reservation.
bool reserve_mutant() {
  battle::system_t* system = current_system();
  if (!system) return false;
  // Only 0 becomes 1. A value that has already moved on, say to 2, stays 2, so a repeated call
  // cannot set it back.
  if (system->mutant_reserved == 0) system->mutant_reserved = 1;
  return true;
}

// The operation takes the system by reference, so the pointer has to be tested first.
bool add_initial_stop() {
  battle::system_t* system = current_system();
  return system && battle::add_initial_stop(*system);
}
// Gives the script no answer: without a battle the value is dropped silently.
void add_initial_stop_sp(int32_t value) {
  if (battle::system_t* system = current_system()) system->add_initial_stop_sp(value);
}
// The operation takes two flags after the system. The first is fixed to false and the script's
// option is the second; swapping them would still compile.
bool add_initial_trap(bool option) {
  battle::system_t* system = current_system();
  return system && battle::add_initial_trap(*system, false, option);
}
// The operation's flag is fixed to false, so the script has no say in it.
bool add_initial_item() {
  battle::system_t* system = current_system();
  return system && battle::add_initial_item(*system, false);
}

// The script gives the percent before the id.
int32_t add_reward_item(int32_t x, int32_t z, int32_t style, float percent, int32_t id) {
  // Id and percent change places here. Integers and floats convert into each other without an
  // error, so passing them on in the script's order would compile: percent 50 and id 7 would
  // arrive as id 50 with 7 percent.
  return battle::add_reward_item(x, z, style, id, percent);
}

// Places nothing and answers false whatever the three numbers are; the row keeps the name callable
// for scripts.
bool add_rescued_item(int32_t, int32_t, int32_t) { return false; }

// Nothing below one youkon.
void popup_youkon(int32_t amount, bool message) {
  // Tested before the battle is looked up, so 0 and negative amounts end here even while a battle
  // runs; 1 is the smallest amount passed on.
  if (amount < 1) return;
  if (battle::system_t* system = current_system()) system->popup_youkon(amount, message);
}

// Without a battle there is no camera move to ask for, and the script gets false at once.
bool look_player(float seconds) {
  battle::system_t* system = current_system();
  return system && battle::look_player(*system, seconds);
}

bool look_boss(int32_t mode, float v0, float v1, float v2, float v3, float v4, float v5, float v6, float v7,
               float v8) {
  // The nine numbers travel as one braced list, because the operation takes them as a single
  // argument. Their order in the braces is their order in the script call.
  return battle::look_boss(mode, {v0, v1, v2, v3, v4, v5, v6, v7, v8});
}

// Each name is used again by its row in kRows, and the two spellings must agree. Leading and
// trailing underscores count, as in BTL_AddInitialTrap_, and so does the case: _Btl_GetOppositeDir
// is not written with BTL.
DECLARE_SCRIPT_FUNCTION_NAME(BTL_IsSacrifice)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_InitFloor)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_GetStageID)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_NextFloor)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_GetFloorName)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_GetFloorNameEx)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetDropInfName)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_FindEntryFloorSerial)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_FindBossFloorSerial)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_GetTerrain)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_GetFloorNo)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_GetFloorLevel)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_IsAccelHungry)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_Initialize)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_Initialized)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_HasRestore)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_RestoreData)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_LoadStratum)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_LoadRawStratum)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetRoomSizeX)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetRoomSizeZ)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_IsStayEnemy)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetEnemyCount)
DECLARE_SCRIPT_FUNCTION_NAME(_Btl_GetOppositeDir)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_SetPlayer)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetPlayerX)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetPlayerZ)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_GetPlayerDir)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_AddAnyUnit)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_AddSelectItem)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_AddInitialEnemy)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_AddInitialRescueEnemy)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_ZakoKotodamaCanceller)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_ZakoYoukonCanceller)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_ZakoYourikiCanceller)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_ReserveZako)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_ReserveMutant)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_AddInitialStop)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_AddInitialStopSp)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_AddInitialTrap_)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_AddInitialItem)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_AddRewardItem)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_AddRescuedItem)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_PopupKotodama)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_PopupYoukon)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_LookPlayer)
DECLARE_SCRIPT_FUNCTION_NAME(_BTL_LookBoss)
DECLARE_SCRIPT_FUNCTION_NAME(BTL_PreLoad)

const plovik::script_api::script_function_row_t kRows[] = {
    // Floors and their properties
    SCRIPT_FUNCTION_ROW(BTL_IsSacrifice, is_sacrifice),
    SCRIPT_FUNCTION_ROW(_BTL_InitFloor, battle::init_floor),
    SCRIPT_FUNCTION_ROW(_BTL_GetStageID, get_stage_id),
    SCRIPT_FUNCTION_ROW(_BTL_NextFloor, next_floor),
    SCRIPT_FUNCTION_ROW(_BTL_GetFloorName, battle::get_floor_name),
    SCRIPT_FUNCTION_ROW(_BTL_GetFloorNameEx, battle::get_floor_name_ex),
    SCRIPT_FUNCTION_ROW(BTL_GetDropInfName, battle::get_drop_inf_name),
    SCRIPT_FUNCTION_ROW(BTL_FindEntryFloorSerial, battle::find_entry_floor_serial),
    SCRIPT_FUNCTION_ROW(BTL_FindBossFloorSerial, battle::find_boss_floor_serial),
    SCRIPT_FUNCTION_ROW(_BTL_GetTerrain, battle::get_terrain),
    SCRIPT_FUNCTION_ROW(_BTL_GetFloorNo, battle::get_floor_no),
    SCRIPT_FUNCTION_ROW(_BTL_GetFloorLevel, battle::get_floor_level),
    SCRIPT_FUNCTION_ROW(_BTL_IsAccelHungry, battle::is_accel_hungry),
    // The battle's lifetime and layout
    SCRIPT_FUNCTION_ROW(_BTL_Initialize, initialize),
    SCRIPT_FUNCTION_ROW(BTL_Initialized, battle::mark_initialized),
    SCRIPT_FUNCTION_ROW(BTL_HasRestore, has_restore),
    SCRIPT_FUNCTION_ROW(BTL_RestoreData, battle::restore_data),
    SCRIPT_FUNCTION_ROW(_BTL_LoadStratum, load_stratum),
    SCRIPT_FUNCTION_ROW(_BTL_LoadRawStratum, battle::load_raw_stratum),
    SCRIPT_FUNCTION_ROW(BTL_GetRoomSizeX, room_size_x),
    SCRIPT_FUNCTION_ROW(BTL_GetRoomSizeZ, room_size_z),
    SCRIPT_FUNCTION_ROW(BTL_IsStayEnemy, is_stay_enemy),
    SCRIPT_FUNCTION_ROW(BTL_GetEnemyCount, enemy_count),
    // The player on the grid
    SCRIPT_FUNCTION_ROW(_Btl_GetOppositeDir, battle::get_opposite_dir),
    SCRIPT_FUNCTION_ROW(_BTL_SetPlayer, battle::set_player),
    SCRIPT_FUNCTION_ROW(BTL_GetPlayerX, battle::get_player_x),
    SCRIPT_FUNCTION_ROW(BTL_GetPlayerZ, battle::get_player_z),
    SCRIPT_FUNCTION_ROW(BTL_GetPlayerDir, battle::get_player_dir),
    // Units, initial placements and rewards
    SCRIPT_FUNCTION_ROW(_BTL_AddAnyUnit, add_any_unit),
    SCRIPT_FUNCTION_ROW(_BTL_AddSelectItem, battle::add_select_item),
    SCRIPT_FUNCTION_ROW(_BTL_AddInitialEnemy, add_initial_enemy),
    SCRIPT_FUNCTION_ROW(_BTL_AddInitialRescueEnemy, add_initial_rescue_enemy),
    SCRIPT_FUNCTION_ROW(_BTL_ZakoKotodamaCanceller, cancel_zako_reward<&battle::system_t::zako_kotodama>),
    SCRIPT_FUNCTION_ROW(_BTL_ZakoYoukonCanceller, cancel_zako_reward<&battle::system_t::zako_youkon>),
    SCRIPT_FUNCTION_ROW(_BTL_ZakoYourikiCanceller, cancel_zako_reward<&battle::system_t::zako_youriki>),
    SCRIPT_FUNCTION_ROW(BTL_ReserveZako, reserve_zako),
    SCRIPT_FUNCTION_ROW(BTL_ReserveMutant, reserve_mutant),
    SCRIPT_FUNCTION_ROW(BTL_AddInitialStop, add_initial_stop),
    SCRIPT_FUNCTION_ROW(BTL_AddInitialStopSp, add_initial_stop_sp),
    SCRIPT_FUNCTION_ROW(BTL_AddInitialTrap_, add_initial_trap),
    SCRIPT_FUNCTION_ROW(BTL_AddInitialItem, add_initial_item),
    SCRIPT_FUNCTION_ROW(_BTL_AddRewardItem, add_reward_item),
    SCRIPT_FUNCTION_ROW(_BTL_AddRescuedItem, add_rescued_item),
    SCRIPT_FUNCTION_ROW(_BTL_PopupKotodama, battle::popup_kotodama),
    SCRIPT_FUNCTION_ROW(_BTL_PopupYoukon, popup_youkon),
    SCRIPT_FUNCTION_ROW(_BTL_LookPlayer, look_player),
    SCRIPT_FUNCTION_ROW(_BTL_LookBoss, look_boss),
    SCRIPT_FUNCTION_ROW(BTL_PreLoad, battle::preload),
};

}  // namespace

// The table has static storage, so the span stays valid after the return and a caller needs no
// copy.
std::span<const plovik::script_api::script_function_row_t> plovik::script_api::FloorFunctions() {
  return kRows;
}

// Adds the same table that FloorFunctions returns. In register_game_functions this comes third,
// after the party and item rows.
void plovik::script_api::register_floor_functions() { AddLaterScriptFunctions(kRows); }
