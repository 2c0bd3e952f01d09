// Valets: the companions the player recruits or captures, each keeping its
// level, experience and youkon between battles; up to three form the party
// and some are marked active. The lists live in the game state's sections
// ("dvalet", "pvalet", "avalet", "cvalet"; the hit points in "status").
// Id 0 is never a valet: every operation refuses it without change.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "data/queries.h"

namespace plovik::data {

// A valet: its level record (level, best level, experience) and youkon values
// by kind; kinds 1 to 3 are in use and saved, index 0 is kept in memory only.
struct valet_t : level_state_t {
  int32_t unit_id = 0;
  std::array<int32_t, 4> youkon{};
};

using valet_map_t = std::map<int32_t, valet_t>;
using party_list_t = std::vector<int32_t>;
constexpr size_t kPartyLimit = 3;
constexpr uint32_t kNotInParty = 0xFFFFFFFFu;

template <class T>
class lazy_t;  // data/game_state.h

// The valet map section ("dvalet") and its read accessor.
lazy_t<valet_map_t>& valet_section();
const valet_map_t& valets();

const valet_t* find_valet(int32_t id);
// The record for a change (marks the valet section changed); null when absent.
valet_t* find_valet_for_write(int32_t id);

struct valet_added_t {
  const valet_t* valet = nullptr;
  bool added = false;
};
// A new valet starts at its unit's minimum level; an id without a btUnit
// record adds nothing.
valet_added_t add_valet(int32_t id);
// add_valet, and the id leaves the capture map whenever a record results.
valet_added_t capture_valet(int32_t id);
// Removes every trace: dung2 unit reference, active set, party, hit points, record.
bool erase_valet(int32_t id);

bool is_valet_exist(int32_t id);
bool is_valet_active(int32_t id);
void set_valet_active(int32_t id, bool active);
// 3 active with hit points of at least 1, 2 in the party, 1 a valet, 0 none.
int32_t valet_state(int32_t id);

// ---- Party ----

size_t party_count();
bool party_has_room();
bool in_party(int32_t id);
uint32_t party_index(int32_t id);  // kNotInParty when absent
int32_t party_member(int32_t index);

struct party_joined_t {
  int32_t index = -1;
  bool added = false;
};
party_joined_t party_in_valet(int32_t id);
bool party_out_valet(int32_t id);
bool party_remove_at(int32_t index);
bool party_set_at(int32_t index, int32_t id);
bool swap_valet(int32_t id1, int32_t id2);
bool party_swap_at(int32_t index1, int32_t index2);

// ---- Hit points between battles ----

bool set_valet_hp(int32_t id, double hp);
// 0 for id 0; the largest double (full) when never wounded.
double is_valet_alive(int32_t id);

}  // namespace plovik::data
