// Playing an order list: list order, null entries, the context's end with its
// camera move and token release (also after an order throws), and the token
// and camera operations themselves.
#include "battle/act/play/run_orders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/act/context/act_screen.h"
#include "battle/act/context/context.h"
#include "battle/logic/orders/order_tree.h"
#include "battle/presentation_link.h"
#include "battle/warp.h"

void register_battle_act();

namespace run_orders_test {

using namespace act_screen;

// An order whose body logs its text, and, when asked, leaves a camera move
// and a token pending in the context and throws.
class staged_t : public act::toppable_t {
 public:
  explicit staged_t(std::string text, bool fails = false)
      : toppable_t(act::plain()), text(std::move(text)), fails(fails) {}
  node_ptr body(plovik::Interface::interface_t& screen, node_ptr after) override {
    if (fails) {
      context->camera_pending = 1;
      context->camera_area = {1, 2, 3, 4};
      context->token = std::make_shared<int32_t>(0);
      throw std::runtime_error("order failed");
    }
    return plovik::driver::push(after, screen.log(text));
  }
  std::string text;
  bool fails;
};

class RunOrdersTest : public ActTest {};

TEST_F(RunOrdersTest, EmptyListChainsNothing) {
  act::run_orders(screen, {});
  EXPECT_TRUE(screen.records.empty());
}

TEST_F(RunOrdersTest, OrdersRunInListOrderSkippingNullEntries) {
  act::run_orders(screen, {std::make_shared<staged_t>("one"), nullptr, std::make_shared<staged_t>("two")});
  EXPECT_EQ(screen.message_lines(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(screen.find("clear_pending"), nullptr) << "no camera move was pending";
  EXPECT_EQ(screen.find("callback"), nullptr) << "no token was pending";
}

TEST_F(RunOrdersTest, OrderThatThrowsStillEndsThePlaying) {
  const act::order_list_t orders = {std::make_shared<staged_t>("one"), std::make_shared<staged_t>("", true),
                                    std::make_shared<staged_t>("never")};
  EXPECT_THROW(act::run_orders(screen, orders), std::runtime_error);
  EXPECT_EQ(screen.message_lines(), std::vector<std::string>{"one"});
  EXPECT_EQ(static_cast<act::toppable_t&>(*orders[1]).context, nullptr);
  // The camera move, then the release, each after queue 1's tail of its own.
  const std::vector<node_ptr> tails = screen.lookups("tail_a");
  ASSERT_EQ(tails.size(), 4u) << "one for each order run and one for each flush";
  EXPECT_EQ(screen.next(tails[2]), std::vector<std::string>{"clear_pending()"});
  EXPECT_EQ(screen.next(tails[2]->next[0]), std::vector<std::string>{"look_at_area((1 2 3 4), nan)"});
  EXPECT_EQ(screen.next(tails[3]), std::vector<std::string>{"callback(set)"});
}

TEST_F(RunOrdersTest, FlushCameraChainsTheMoveOnce) {
  const node_ptr after = screen.wait_time(1);
  EXPECT_FALSE(context->flush_camera(after));
  context->camera_pending = 1;
  context->camera_area = {2, 3, 4, 5};
  EXPECT_TRUE(context->flush_camera(after));
  EXPECT_EQ(screen.next(after), std::vector<std::string>{"clear_pending()"});
  EXPECT_EQ(screen.next(after->next[0]), std::vector<std::string>{"look_at_area((2 3 4 5), nan)"});
  EXPECT_EQ(context->camera_pending, 0);
  EXPECT_FALSE(context->flush_camera(after));
}

TEST_F(RunOrdersTest, HandTokenLendsOneTokenAndReleasesTheLastOne) {
  const node_ptr after = screen.wait_time(1);
  context->hand_token(after, 3, nullptr);
  EXPECT_TRUE(screen.next(after).empty()) << "no description, no token";
  EXPECT_EQ(context->token_handed, 0);

  auto warp = std::make_shared<plovik::Interface::warp_t>();
  context->hand_token(after, 3, warp);
  EXPECT_EQ(screen.next(after), std::vector<std::string>{"lend_token(3, set, set)"});
  EXPECT_EQ(context->token_handed, 1);
  const std::weak_ptr<int32_t> first = context->token;
  ASSERT_FALSE(first.expired());

  // The next hand releases the first token after the node before lending.
  context->hand_token(after, 4, warp);
  EXPECT_EQ(screen.next(after), (std::vector<std::string>{"lend_token(3, set, set)", "callback(set)",
                                                          "lend_token(4, set, set)"}));
  EXPECT_NE(context->token.get(), first.lock().get()) << "a new token for the new lend";

  // Flushing drops the context's reference; the release holds the last one
  // until it runs.
  const std::weak_ptr<int32_t> second = context->token;
  EXPECT_TRUE(context->flush_token(after));
  EXPECT_EQ(context->token, nullptr);
  EXPECT_FALSE(second.expired());
  EXPECT_FALSE(context->flush_token(after));
}

TEST_F(RunOrdersTest, ContextEndReleasesTheTokenAfterTheCameraMove) {
  context->camera_pending = 1;
  context->token = std::make_shared<int32_t>(0);
  context->end();
  EXPECT_EQ(screen.calls("look_at_area").size(), 1u);
  EXPECT_EQ(screen.calls("callback"), std::vector<std::string>{"set"});
  // Nothing is flushed twice, also not by the destructor.
  context.reset();
  EXPECT_EQ(screen.calls("look_at_area").size(), 1u);
  EXPECT_EQ(screen.calls("callback").size(), 1u);
}

TEST_F(RunOrdersTest, WiringFillsThePresentationTable) {
  plovik::battle::presentation_table_t saved = plovik::battle::presentation_table();
  plovik::battle::presentation_table().run_orders = nullptr;
  act::set_order_player(nullptr);
  register_battle_act();
  ASSERT_NE(act::order_player(), nullptr);
  ASSERT_TRUE(plovik::battle::presentation_table().run_orders);
  plovik::battle::presentation_table().run_orders(screen, {std::make_shared<staged_t>("played")});
  EXPECT_EQ(screen.message_lines(), std::vector<std::string>{"played"});
  plovik::battle::presentation_table() = saved;
}

}  // namespace run_orders_test
