// A plain-text listing of an order list, one line per order and per
// suborder (indented), with each kind's key fields: for golden tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "battle/logic/orders/order_tree.h"
#include "stratum/grid/grid_types.h"

namespace plovik {
template <class C>
class basic_string_t;
}

namespace plovik::battle::act {

// Appends " name=value" pieces to one line.
class dump_line_t {
 public:
  explicit dump_line_t(std::string& out) : out_(out) {}
  dump_line_t& put(const char* name, int64_t value);
  dump_line_t& put(const char* name, double value);
  dump_line_t& put(const char* name, const h_rect_t<int>& area);
  dump_line_t& put(const char* name, const basic_string_t<char>& text);
  dump_line_t& put(const char* name, const std::vector<int32_t>& values);
  dump_line_t& put(const char* name, const std::vector<unit_id>& values);
  // Pairs as "first:second" (aura requests: kind and strength).
  dump_line_t& put(const char* name, const std::vector<std::pair<int32_t, float>>& values);
  // A count of entries whose content the screen owns.
  dump_line_t& count(const char* name, size_t size);
  std::string& text() { return out_; }

 private:
  std::string& out_;
};

using order_describer_t = std::function<void(const void* order, dump_line_t& line)>;

// Names a kind and how its key fields print; later kinds (the act action,
// which lists its suborders through dump_suborder) register themselves.
void register_order_dump(std::type_index kind, std::string name, order_describer_t describe);
template <class K, class F>
void register_order_dump(std::string name, F describe) {
  register_order_dump(
      std::type_index(typeid(K)), std::move(name),
      [describe](const void* order, dump_line_t& line) { describe(*static_cast<const K*>(order), line); });
}

// One order's line (no newline); an unknown kind prints as "?".
std::string dump_order(const order_t& order);
// One suborder's line, indented by two spaces (no newline).
std::string dump_suborder(const suborder_t& suborder);
// Every order, one per line; null entries print as "null".
std::string dump_orders(const order_list_t& orders);
std::string dump_suborders(const std::vector<std::unique_ptr<suborder_t>>& suborders);

}  // namespace plovik::battle::act
