/*
 * Derives the refinery's prices from the configuration and keeps them for the life of the program
 * or until a reset. The first call of refine_price_table() builds the whole table, each price from
 * the one before, so later configuration changes show only after reset_refine_price_table().
 */
#include "data/refine_prices.h"

#include <cmath>
#include <memory>

#include "data/battle/btConfig.h"
#include "data/log_line.h"

namespace plovik::data {
namespace {

// A damaged configuration must not make the table take gigabytes.
constexpr int32_t kMaxRefineLevel = 0xFFFF;

std::unique_ptr<std::vector<int32_t>>& price_table() {
  static std::unique_ptr<std::vector<int32_t>> table;
  return table;
}

int32_t to_price(double v) {
  // The test is negated so that NaN, which fails >=, also lands here and gives 0.
  if (!(v >= INT32_MIN)) return v != v ? 0 : INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}

std::vector<int32_t> build_table() {
  int32_t cap = battle::config_int(9, 99);
  if (cap > kMaxRefineLevel) {
    log_line_t("refine_prices", 9, false)
        << "refine level cap " << cap << " is out of range; " << kMaxRefineLevel << " used";
    cap = kMaxRefineLevel;
  }
  if (cap < 1) return {};
  const double growth = battle::config_double(11, 1.0);
  const double step = battle::config_int(12, 100);
  std::vector<int32_t> t(static_cast<size_t>(cap) + 1, 0);
  t[0] = battle::config_int(10, 999999);
  // With 1005 before, growth 1.5 and step 100, 1607.5 becomes 1600.
  for (size_t level = 1; level < static_cast<size_t>(cap); ++level)
    t[level] = to_price(std::floor((t[level - 1] * growth + step) / 10.0) * 10.0);
  return t;
}

}  // namespace

const std::vector<int32_t>& refine_price_table() {
  auto& table = price_table();
  if (!table) table = std::make_unique<std::vector<int32_t>>(build_table());
  return *table;
}

// References handed out earlier dangle after this.
void reset_refine_price_table() { price_table().reset(); }

}  // namespace plovik::data
