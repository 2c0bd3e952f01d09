// The decisions' filters and finders over a unit's skill list, read from the
// first effect row of each skill (its rows in file order).
#pragma once

#include <cstdint>
#include <optional>
#include <set>

#include "data/queries.h"
#include "data/records.h"

namespace plovik::battle::logic {

using skill_list_entries_t = data::master_list_t;
using skill_entry_t = data::master_grant_t;

// The skill's first effect row; a null view for a skill without rows.
data::skill_record_t first_row_of(int32_t skill_id);

// Skills with rows whose first row has byte 80 bit 5 set and byte 77 bit 1 clear.
skill_list_entries_t keep_usable(const skill_list_entries_t& list);
// Skills none of whose rows is an attack (type 2).
skill_list_entries_t keep_without_attack(const skill_list_entries_t& list);
// Skills with rows.
skill_list_entries_t keep_known(const skill_list_entries_t& list);
// Skills whose id is not in `ids` (and, when given, not in `more_ids`).
skill_list_entries_t keep_unlisted(const skill_list_entries_t& list, const std::set<int32_t>& ids,
                                   const std::set<int32_t>* more_ids = nullptr);
// Skills whose id differs from `id`.
skill_list_entries_t keep_other(const skill_list_entries_t& list, int32_t id);

// The first skill whose first row has byte 80 bit 5, bit 7 clear, byte 76
// bit 6 clear and type 2.
std::optional<skill_entry_t> find_attack(const skill_list_entries_t& list);
// The first with byte 80 bit 4, bit 7 clear and byte 76 bit 6 clear.
std::optional<skill_entry_t> find_bit4(const skill_list_entries_t& list);
// The first with byte 80 bit 5, bit 7 clear and byte 76 bit 6 clear.
std::optional<skill_entry_t> find_bit5(const skill_list_entries_t& list);
// The first with byte 80 bit 5 and (byte 80 bit 7 or byte 76 bit 6).
std::optional<skill_entry_t> find_bit5_special(const skill_list_entries_t& list);

}  // namespace plovik::battle::logic
