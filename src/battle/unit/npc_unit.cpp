// The computer-controlled units' shared part: own-entry test, extra-action
// rule and the cached skill list.
#include "battle/unit/npc_unit.h"

#include <algorithm>
#include <cstring>

#include "battle/link_call.h"
#include "battle/rules_link.h"
#include "data/valet.h"
#include "data/youriki.h"
#include "plib/record_layout.h"

namespace plovik::battle::unit {
namespace npc_unit_local {

constexpr int32_t kPlainAttackSkill = 0x10000001;
constexpr uint8_t kAttackSlot = 0x80;

bool replaceable(const data::master_grant_t& grant) {
  if (!grant.entry) return false;
  const int32_t skill = grant.entry.skill();
  if (skill == kPlainAttackSkill) return true;
  const data::skill_record_t record = data::find_skill_record(skill);
  return record && (record.flags(record_byte::kSkill80) & kAttackSlot);
}

// Keeps the call depth raised for the length of one skill_list call.
struct depth_guard_t {
  explicit depth_guard_t(int32_t& depth) : depth_(depth) { ++depth_; }
  ~depth_guard_t() { --depth_; }
  depth_guard_t(const depth_guard_t&) = delete;
  depth_guard_t& operator=(const depth_guard_t&) = delete;
  int32_t& depth_;
};

}  // namespace npc_unit_local
using namespace npc_unit_local;

npc_unit_t::npc_unit_t(const unit_init_t& init, bool follows_player)
    : unit_t(init), follow_state(follows_player ? -1 : 1), follows(follows_player) {}

npc_unit_t::~npc_unit_t() = default;

bool npc_unit_t::has_own_entry(int32_t id) {
  const data::condition_set_t* own = own_passives();
  return own &&
         std::any_of(own->begin(), own->end(), [id](const auto& e) { return e.second.condition_id == id; });
}

int32_t npc_unit_t::extra_action_state() { return slow_state(); }

const skill_list_t& npc_unit_t::skill_list() {
  const bool outermost = skill_list_depth == 0;
  depth_guard_t guard(skill_list_depth);
  // A nested call makes no passive query: the list being built may be asking.
  const bool h = outermost && has_passive(passive_kind::kAttackSkill);
  skill_list_cache_t& cache = skill_lists[outermost ? 0 : 1];
  if (h != cache.kind94) {
    cache.kind94 = h;
    cache.list.reset();
  }
  if (cache.list) return *cache.list;

  auto made = std::make_unique<skill_list_t>();
  const data::valet_t* valet = valet_record();
  const int32_t rank = valet ? data::get_valet_youriki_rank(valet->unit_id) : 0;
  made->list = data::master_levels(race_id(), display_level(), rank);
  if (h) {
    const auto slot = std::find_if(made->list.begin(), made->list.end(), replaceable);
    if (slot != made->list.end()) {
      const int32_t attack_skill = attack_record().skill_id;
      std::memcpy(made->substitute.data(), slot->entry.data(), made->substitute.size());
      layout::write(made->substitute.data(), data::master_entry_layout::skill, attack_skill);
      slot->entry = data::master_entry_t(made->substitute.data());
    }
  }
  apply_removers(made->list, load_remover_table());
  made->reach = call_or(rules_table().skill_list_reach, int32_t{0}, static_cast<const skill_list_t&>(*made),
                        static_cast<unit_t&>(*this));
  // A nested call made while the rules computed the reach may have filled
  // this cache already; the outermost result wins.
  cache.list = std::move(made);
  return *cache.list;
}

}  // namespace plovik::battle::unit
