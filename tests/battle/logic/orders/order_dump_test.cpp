// The order-list dump: one line per order with who it concerns and how it
// chains, suborders indented, unknown kinds and null entries visible.
#include "battle/logic/orders/order_dump.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/logic/orders/orders.h"

namespace order_dump_test {

using namespace plovik::battle::act;

// A kind the dump is never told about, and one that registers its line
// (program-wide, so the stranger stays unknown in whatever order tests run).
class stranger_t : public base_t {};
class newcomer_t : public base_t {};

TEST(OrderDump, SmallListGolden) {
  order_list_t orders;
  const hp_delta_t hp{30, 10, 100, -20, 1, 3};
  orders.push_back(
      std::make_shared<change_hp_t>(synced(5), unit_snapshot_t{5, {1, 2, 2, 3}, 1, 1, 0}, hp, true, 0.25));
  orders.push_back(std::make_shared<log_t>(plain(unit_ids_t{5, 6}), "Ouch", 0.0));
  orders.push_back(std::make_shared<marker_t>(chained(unit_ids_t{6}), unit_set_t{9, 2}));
  orders.push_back(std::make_shared<dead_to_hide_like_t>(synced(unit_ids_t{6}, 2), 6,
                                                         gameid::RACE_ID{16778753}, false, true, 0.5));
  orders.push_back(nullptr);
  orders.push_back(std::make_shared<stranger_t>());
  orders.push_back(std::make_shared<turnend_t>(true, true));
  EXPECT_EQ(
      dump_orders(orders),
      "change_hp_t @=5 sync unit=5 before=30 after=10 max=100 change=-20 saturate=1 player=1 valet=0 pop=1 "
      "delay=0.25\n"
      "log_t @=[5,6] text=\"Ouch\" delay=0\n"
      "marker_t @=[6] keep units=[2,9]\n"
      "dead_to_hide_like_t @=[6] sync layer=2 unit=6 race=16778753 at_once=1 delay=0.5\n"
      "null\n"
      "?\n"
      "turnend_t flag=1 reset_sign=1\n");

  std::vector<std::unique_ptr<suborder_t>> suborders;
  suborders.push_back(std::make_unique<show_log_t<8>>("Down"));
  suborders.push_back(std::make_unique<hides_so<5>>(std::vector<token_entry_t>{{1, {}}, {2, {}}}, true));
  suborders.push_back(std::make_unique<erase_actors_t>(4, nullptr, true, 2));
  suborders.push_back(std::make_unique<dash_actor_t>(3, 2, 7, 8, false));
  EXPECT_EQ(dump_suborders(suborders),
            "  show_log_t<8> text=\"Down\"\n"
            "  hides_so<5> entries=2 at_once=1 next_at_once=0 key=-1\n"
            "  erase_actors_t units=[4] flag=1 smoke=2\n"
            "  dash_actor_t unit=3 dir=2 x=7 z=8\n");
}

TEST(OrderDump, LaterKindsRegisterTheirLines) {
  register_order_dump<newcomer_t>("newcomer_t",
                                  [](const newcomer_t&, dump_line_t& line) { line.put("seen", 1.5); });
  EXPECT_EQ(dump_order(newcomer_t{}), "newcomer_t seen=1.5");
}

}  // namespace order_dump_test
