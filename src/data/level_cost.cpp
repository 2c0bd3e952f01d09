/*
 * Computes level costs from the configuration on first use and keeps them in one shared table that
 * lookups and skill cost rules read. A rule of kind 1 reaches the table through refine_value,
 * while kind 0 never touches it. A changed configuration shows only after reset_level_cost_table.
 */
#include "data/level_cost.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "data/battle/btConfig.h"
#include "data/le_bytes.h"
#include "data/log_line.h"

namespace plovik::data {
namespace {

// Levels never come near this; a damaged configuration must not make the
// table take gigabytes.
constexpr int32_t kMaxCostLevel = 0xFFFF;

std::unique_ptr<std::vector<int32_t>>& cost_table() {
  static std::unique_ptr<std::vector<int32_t>> table;
  return table;
}

// Saturates instead of converting out of range, which would be undefined; the negated test also
// catches NaN, which becomes 0.
int32_t to_cost(double v) {
  if (!(v >= INT32_MIN)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}

std::vector<int32_t> build_table() {
  int32_t n = battle::config_int(9, 99);
  if (n > kMaxCostLevel) {
    log_line_t("level_cost", 9, false)
        << "level cost cap " << n << " is out of range; " << kMaxCostLevel << " used";
    n = kMaxCostLevel;
  }
  if (n < 1) return {0};
  const double factor = battle::config_double(11, 1.0);
  const double step = battle::config_int(12, 100);
  std::vector<int32_t> t(static_cast<size_t>(n) + 1, 0);
  t[static_cast<size_t>(n)] = battle::config_int(10, 999999);
  // Filled from the top down, as a level's cost derives from the one above. With the defaults
  // T[99] is 999999, so T[98] = trunc(1000099 / 10) * 10 = 1000090 and T[97] = 1000190.
  for (int32_t level = n - 1; level >= 1; --level) {
    const double next = t[static_cast<size_t>(level) + 1];
    t[static_cast<size_t>(level)] = to_cost(std::trunc((next * factor + step) / 10.0) * 10.0);
  }
  return t;
}

}  // namespace

const std::vector<int32_t>& level_cost_table() {
  auto& table = cost_table();
  if (!table) table = std::make_unique<std::vector<int32_t>>(build_table());
  return *table;
}

int32_t refine_value(int32_t level) {
  if (level <= 0) return 0;
  const std::vector<int32_t>& t = level_cost_table();
  // The table holds at least T[0], so this cannot underflow; levels past the end take the last
  // entry.
  const size_t top = t.size() - 1;
  return t[std::min(static_cast<size_t>(level), top)];
}

// References obtained from level_cost_table dangle after this.
void reset_level_cost_table() { cost_table().reset(); }

int32_t cost_rule_t::amount(int32_t level) const {
  switch (kind) {
    case 0:
      return std::max(value, 1);
    case 1: {
      const double scaled = std::ceil(static_cast<double>(refine_value(level)) * static_cast<double>(factor));
      // A NaN or huge factor must not turn into an undefined conversion.
      if (!(scaled >= 1.0)) return 1;
      if (scaled >= static_cast<double>(INT32_MAX)) return INT32_MAX;
      return static_cast<int32_t>(scaled);
    }
    default:
      return 0;
  }
}

cost_rule_t cost_rule_t::read(const uint8_t* bytes) {
  return cost_rule_t{le::i32(bytes), le::i32(bytes + 4), le::f32(bytes + 8)};
}

}  // namespace plovik::data
