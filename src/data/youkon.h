// Youkon: points of the party pool (script integer 4) handed out to a valet
// over three kinds; every level of a kind grants passives. A valet's total
// over the kinds is limited (config 163), and so is the pool (config 162).
#pragma once

#include <array>
#include <cstdint>

namespace plovik::data {

constexpr int32_t kYoukonPoolVariable = 4;
constexpr int32_t kYoukonTotal = 4;  // the index that reads the sum of kinds 1 to 3

// Sets the pool to amount within [0, max(config 162, 0)]; returns the change.
int32_t clamp_youkon(int32_t amount);
int32_t youkon_pool();
// Index 0 to 3 youkon[index], 4 the sum of kinds 1 to 3; 0 for a missing valet.
int32_t get_valet_youkon(int32_t id, int32_t index);
// The most youkon[index] may reach; index 4 the total limit.
int32_t get_valet_youkon_limit(int32_t id, int32_t index);
// Indexes 0 to 3; return the change.
int32_t set_valet_youkon(int32_t id, int32_t index, int32_t value);
int32_t add_valet_youkon(int32_t id, int32_t index, int32_t amount);
// Money for raising youkon[index] to target (0 for no rise).
int32_t youkon_cost(int32_t id, int32_t index, int32_t target);
// Returns every point of the valet to the pool; true when there were any.
bool release_youkon(int32_t id);
std::array<int32_t, 4> valet_youkon_values(int32_t id);

}  // namespace plovik::data
