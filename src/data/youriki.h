// Youriki: a value per valet that unlocks ranks, and ranks bought with money
// that unlock master skills (rank entries) and a higher level cap. Values and
// ranks of 0 are not stored. Rank j needs config 171 + 2j of value and costs
// config 172 + 2j; config 172 is the number of ranks.
#pragma once

#include <cstdint>

namespace plovik::data {

int32_t get_valet_youriki(int32_t id);
int32_t get_valet_youriki_rank(int32_t id);
// The largest value a rank requires (0 without ranks).
int32_t get_valet_youriki_limit();
int32_t set_valet_youriki(int32_t id, int32_t value);
int32_t add_valet_youriki(int32_t id, int32_t amount);

int32_t get_valet_youriki_rank_limit(int32_t id);
int32_t get_valet_youriki_rank_skill(int32_t id, int32_t rank);
int32_t set_valet_youriki_rank(int32_t id, int32_t rank);
int32_t add_valet_youriki_rank(int32_t id, int32_t amount);

struct youriki_trial_t {
  int32_t code = 0;  // 1 reachable as asked, -1 reachable only clamped, 0 not now
  int32_t cost = 0;
  int32_t required = 0;
  int32_t target = 0;
};
youriki_trial_t try_set_youriki_rank(int32_t id, int32_t rank);
youriki_trial_t try_add_youriki_rank(int32_t id, int32_t amount);

struct youriki_purchase_t {
  bool done = false;
  bool changed = false;
};
youriki_purchase_t buy_youriki_rank(int32_t id, int32_t amount);

// Whether some valet has reached its record's first level cap.
bool check_youriki();

}  // namespace plovik::data
