// The valet unit: a recruited companion fighting beside the player. Its
// level and experience live in its valet record ("dvalet"), its HP and own
// passives in its entry of the status object, its presence in the active
// set ("avalet"); the unit adds its place in the party chain and caches.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/unit/unit.h"
#include "data/passive_set.h"

namespace plovik::battle::unit {

class valet_unit_t : public npc_unit_t, public has_unit_chain_t {
 public:
  // The own passive that keeps a valet in its initial race.
  static constexpr int32_t kKeepRacePassive = 0x24000012;
  // The smallest positive normal double: an HP of exactly 0 is stored as
  // this, which still reads as dead.
  static constexpr double kStoredZeroHp = 2.2250738585072014e-308;

  explicit valet_unit_t(const unit_init_t& init);
  ~valet_unit_t() override;

  // Stores an HP in the valet's status entry (made when missing); always 0.
  int32_t store_hp(double value);
  // Deregisters the valet from the battle (destructor and retire).
  void leave();

  // The id of the valet's initial race: the key of its valet record, its
  // status entry and its membership of the active set.
  int32_t valet_id = 0;
  // Its number in the battle's turn order; saved as "valet".
  uint32_t order = 0;
  bool registered = false;
  // The valet was dead when it left: HP reads 0.
  bool dead = false;

 private:
  data::passive_set_ptr shared_cache_;
  int32_t speed_cache_ = 0;
};

// A valet's maximum TP: the player's (configuration integer 3, default 1).
int32_t valet_max_tp();

}  // namespace plovik::battle::unit
