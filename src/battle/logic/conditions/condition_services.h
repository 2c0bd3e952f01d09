// Hands the condition rules to the resolution's hooks and to the battle's rules table.
#pragma once

namespace plovik::battle {
struct rules_table_t;
}

namespace plovik::battle::logic {

void register_condition_services(rules_table_t& rules);

}  // namespace plovik::battle::logic
