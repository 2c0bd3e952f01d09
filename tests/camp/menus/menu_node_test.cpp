/*
 * Exercises the behaviour shared by camp menus, using small test menus linked into chains of
 * parent and child. Closing walks such a chain and ends as many levels as the close code asks for,
 * while a separate stack of weak references says which menu is on top. The tests mostly keep weak
 * references and drop their strong ones, because a node held by the test would look alive after
 * the camp let it go. They also cover rebuilding with the cursor kept, viewer handles that outlive
 * their row until the system's graveyard is cleared, and the input lock after the last menu
 * closes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "../camp_fixture.h"

namespace menu_node_test {

using namespace camp_test;
namespace camp = plovik::camp;

class MenuNode : public camp_fixture_t {
 protected:
  // The facility is asked for its command menu through a weak reference, so the strong one taken
  // here is the test's own and adds a holder. Tests that expect the node to disappear must reset
  // command first.
  void SetUp() override {
    camp_fixture_t::SetUp();
    system = start();
    ASSERT_NE(system, nullptr);
    command = facility->command.lock();
    ASSERT_NE(command, nullptr);
  }
  // The test's reference goes before the base class takes the camp down, so it does not prolong
  // the command menu's life.
  void TearDown() override {
    command.reset();
    camp_fixture_t::TearDown();
  }

  system_t* system = nullptr;
  std::shared_ptr<test_menu_t> command;
};

TEST_F(MenuNode, CloseActionsEndTheRightPartOfTheChain) {
  struct case_t {
    int code;
    // command menu, first, second, third level still open
    std::vector<bool> open;
    int rebuilds;
  };
  // Read with third as the starting menu: 0 changes nothing, 1 rebuilds it, 2 ends it, 3 ends it
  // and second, 4 ends all below first, 5 ends all below the command menu, 6 ends the whole chain.
  // From this depth 3 and 4 look the same; the next test tells them apart.
  const case_t cases[] = {
      {0, {true, true, true, true}, 0},     {1, {true, true, true, true}, 1},
      {2, {true, true, true, false}, 0},    {3, {true, true, false, false}, 0},
      {4, {true, true, false, false}, 0},   {5, {true, false, false, false}, 0},
      {6, {false, false, false, false}, 0},
  };
  for (const case_t& c : cases) {
    // A fresh command menu per case: the previous case may have closed it.
    auto top = plovik::pre_shared::make_pre_shared<test_menu_t>(*system, chain_t{}, 3, true);
    auto first = child_of(*top);
    auto second = child_of(*first);
    auto third = child_of(*second);
    ASSERT_NE(third, nullptr);
    const std::vector<std::weak_ptr<test_menu_t>> nodes = {top, first, second, third};
    // Only third stays held, because decide is called on it and its build count is read
    // afterwards. The others must be free to expire as soon as the walk ends them.
    top.reset();
    first.reset();
    second.reset();
    const int builds = third->builds;

    plovik::inputter::state_t input;
    input.accept_input = true;
    third->next_code = c.code;
    any::CAny value(1);
    menu2::CMenu2Item item;
    third->decide(item, value, input, false);
    // Input is consumed for each code in the table, including 0, which otherwise leaves the chain
    // alone.
    EXPECT_FALSE(input.accept_input) << c.code;
    const int rebuilds = third->builds - builds;
    third.reset();

    std::vector<bool> open;
    for (const auto& node : nodes) {
      auto locked = node.lock();
      // Being alive is not enough to count as open: a node that has ended but is still held
      // somewhere has no list any more.
      open.push_back(locked && locked->widget);
    }
    EXPECT_EQ(open, c.open) << "close action " << c.code;
    EXPECT_EQ(rebuilds, c.rebuilds) << "close action " << c.code;
    // Whatever stays open is closed before the next case.
    for (const auto& node : nodes)
      if (auto locked = node.lock()) locked->suicide();
  }
}

TEST_F(MenuNode, CloseActionFourStopsBelowTheFirstLevelWhereverItStarts) {
  auto first = child_of(*command);
  auto second = child_of(*first);
  std::weak_ptr<test_menu_t> first_watch = first, second_watch = second;
  first.reset();
  plovik::inputter::state_t input;
  // Starting from second, only second is below the first level, so first survives. Ending this
  // menu and its parent would have taken first as well.
  second->close(input, camp::kBackToFirstLevel);
  second.reset();
  EXPECT_TRUE(second_watch.expired());
  EXPECT_FALSE(first_watch.expired());
  EXPECT_NE(command->widget, nullptr);
}

TEST_F(MenuNode, ExpiredAncestorsAreSkippedAndDropped) {
  auto first = child_of(*command);
  auto second = child_of(*first);
  auto third = child_of(*second);
  // Ending second and dropping the last reference leaves an expired entry in the middle of third's
  // chain, while the nodes on both sides of it are still alive.
  second->suicide();
  second.reset();
  // The chain counts the node itself too: command, first, second and third make 4. After the
  // close, the expired second has been removed, which leaves 3.
  ASSERT_EQ(third->chain.size(), 4u);
  plovik::inputter::state_t input;
  std::weak_ptr<test_menu_t> first_watch = first;
  first.reset();
  // The parent that ended is passed over: action 3 ends the nearest live one.
  third->close(input, camp::kEndThisAndParent);
  EXPECT_TRUE(first_watch.expired());
  EXPECT_EQ(third->chain.size(), 3u);
  EXPECT_NE(command->widget, nullptr);
}

TEST_F(MenuNode, CancelPlaysBackClosesAtOnceAndLeavesTheViewersForOneFrame) {
  auto child = child_of(*command);
  ASSERT_NE(child->widget, nullptr);
  // Weak references show the two lifetimes apart: the list must go during cancel, the viewer
  // handle only when the graveyard is emptied.
  std::weak_ptr<widget_t> list = child->widget;
  std::weak_ptr<void> handle = child->last_handle;
  ASSERT_FALSE(handle.expired());
  plovik::inputter::state_t input;
  input.accept_input = true;
  child->cancel(input, false);
  EXPECT_FALSE(input.accept_input);
  // The list is gone at once, even while the test still holds the node.
  EXPECT_EQ(child->widget, nullptr);
  EXPECT_TRUE(list.expired());
  // The row's viewer waits in the core for its next advance.
  EXPECT_FALSE(handle.expired());
  system->graveyard.clear();
  EXPECT_TRUE(handle.expired());
}

TEST_F(MenuNode, DecidingARowWithoutValueCancelsOnlyAnEmptyList) {
  auto child = child_of(*command);
  plovik::inputter::state_t input;
  // A decision without a value is ignored while the list has rows. Only the empty-list mark turns
  // it into a cancel, as the second call shows.
  child->widget->on_decided(input, nullptr, nullptr, false);
  EXPECT_NE(child->widget, nullptr);
  child->widget->toolkit().empty_list_mark = true;
  child->widget->on_decided(input, nullptr, nullptr, false);
  EXPECT_EQ(child->widget, nullptr);

  // A row with a value goes to decide.
  child = child_of(*command);
  child->widget->on_decided(input, child->widget->text_cell(2), child->widget->item_data(2), false);
  EXPECT_EQ(child->decided, std::vector<int>{2});
}

TEST_F(MenuNode, ARebuildKeepsTheCursorRowAndScroll) {
  // The list has 30 rows, which is where the last case gets its 32: 30 - (-2).
  auto child = child_of(*command, 30);
  struct case_t {
    int32_t requested_row;
    float requested_scroll;
    int32_t list_row;
    int32_t kept_row;
    float kept_scroll;
  };
  // INT_MIN and NaN mean that no row or scroll was requested. Then the list's own cell is read
  // (row 12, scroll 0); otherwise the request is used, as with row 7 although the cursor is on 3.
  const case_t cases[] = {
      {INT_MIN, std::nanf(""), 12, 12, 0.0f},  // the list's own cursor and scroll
      {7, 48.0f, 3, 7, 48.0f},                 // a pending request wins
      {-2, 24.0f, 0, 32, 24.0f},               // from the end: count minus the request
  };
  for (const case_t& c : cases) {
    child->widget->toolkit().SetCursorCell(0, c.list_row);
    child->widget->set_cursor_row(c.requested_row);
    child->widget->set_scroll(c.requested_scroll);
    std::weak_ptr<widget_t> old = child->widget;
    child->rebuild();
    ASSERT_NE(child->widget, nullptr);
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(child->widget->pending_row, c.kept_row) << c.requested_row;
    EXPECT_EQ(child->widget->pending_scroll, c.kept_scroll) << c.requested_row;
    // The saved cell is used once.
    EXPECT_EQ(child->saved_row, INT_MIN);
    // NaN compares unequal to itself, so the cleared scroll has to be tested with isnan and not by
    // equality.
    EXPECT_TRUE(std::isnan(child->saved_scroll));
  }
}

TEST_F(MenuNode, OpenChildKeepsTheParentsCellForItsReturn) {
  command->widget->toolkit().SetCursorCell(0, 2);
  plovik::inputter::state_t input;
  input.accept_input = true;
  // A factory that makes no list: false, nothing kept, input untouched.
  EXPECT_FALSE(command->open_child(input, [&](const chain_t& chain) {
    auto made = plovik::pre_shared::make_pre_shared<test_menu_t>(*system, chain, 2);
    made->suicide();
    made->widget.reset();
    return made;
  }));
  EXPECT_TRUE(input.accept_input);
  EXPECT_EQ(command->saved_row, INT_MIN);

  std::shared_ptr<test_menu_t> child;
  EXPECT_TRUE(command->open_child(input, [&](const chain_t& chain) {
    child = plovik::pre_shared::make_pre_shared<test_menu_t>(*system, chain, 2);
    return child;
  }));
  EXPECT_FALSE(input.accept_input);
  EXPECT_EQ(command->saved_row, 2);
  ASSERT_EQ(child->chain.size(), 2u);
  // Entries run from the outermost menu inwards, so the parent comes first.
  EXPECT_EQ(child->chain[0].lock(), command);
  EXPECT_EQ(camp::camp_menu_stack().back().lock(), child);

  // When the parent becomes active again it rebuilds with its cursor back.
  const int builds = command->builds;
  // Calls the list's callback by hand, as if it had come to the top again. The row saved by
  // open_child, 2, passes through the rebuild into pending_row, and command moves above the child
  // on the stack.
  command->widget->toolkit().on_top_changed(command->widget->toolkit(), true);
  EXPECT_EQ(command->builds, builds + 1);
  EXPECT_EQ(command->widget->pending_row, 2);
  EXPECT_EQ(camp::camp_menu_stack().back().lock(), command);
}

// Two closes are compared: the first leaves the command menu open and must not touch the input,
// the second ends the last live node and sets the guard.
TEST_F(MenuNode, TheLastCloseHoldsInputBack) {
  auto child = child_of(*command);
  system->maker->guard = 0;
  system->maker->zero_next = false;
  plovik::inputter::state_t frame;
  frame.accept_input = true;
  // The maker's current frame is a different object from the one passed to close, so the test can
  // see that the lock reaches the frame being processed and not just the argument.
  system->maker->current = &frame;

  plovik::inputter::state_t input;
  command.reset();
  child->close(input, camp::kEndThis);
  child.reset();
  // A menu is still open: nothing held back.
  EXPECT_EQ(system->maker->guard, 0);
  EXPECT_TRUE(frame.accept_input);

  // The pointer returned by lock() is a temporary that lives to the end of this statement, so the
  // node can be gone when the next line counts the live ones.
  facility->command.lock()->close(input, camp::kCloseCamp);
  EXPECT_EQ(camp::live_node_count(), 0);
  EXPECT_DOUBLE_EQ(system->maker->guard, 0.25);
  EXPECT_TRUE(system->maker->zero_next);
  EXPECT_FALSE(frame.accept_input);
  EXPECT_FALSE(system->is_busy());
  // frame is local to the test, so the maker must not keep its address beyond this point.
  system->maker->current = nullptr;
}

TEST_F(MenuNode, TheLastCloseLeavesInputAloneWithoutTheCloseLock) {
  system->close_lock = false;
  system->maker->guard = 0;
  plovik::inputter::state_t input;
  command->close(input, camp::kCloseCamp);
  command.reset();
  EXPECT_EQ(camp::live_node_count(), 0);
  EXPECT_EQ(system->maker->guard, 0);
}

// The camp's command list closing the whole camp (its セーブ and ロード) while
// only the camp holds it: the node goes once the walk is over, not before
// the walk has given back its count.
TEST_F(MenuNode, ClosingTheCampFromAMenuOnlyTheCampHoldsEndsCleanly) {
  plovik::inputter::state_t input;
  // A raw pointer, since a strong reference would keep the node alive and the case would not be
  // reached. The pointer must not be used after close, when the node no longer exists.
  camp::menu_node_t* const only_held_by_the_camp = command.get();
  command.reset();
  only_held_by_the_camp->close(input, camp::kCloseCamp);
  EXPECT_EQ(camp::live_node_count(), 0);
}

TEST_F(MenuNode, SubmenusGoBesideTheCursorOfTheNearestList) {
  auto child = child_of(*command);
  // Without any list along the chain both coordinates are left unset.
  command->suicide();
  command.reset();
  child->suicide();
  // The orphan inherits a chain whose earlier menus have all ended, and it loses its own list as
  // well, so the search finds nothing.
  auto orphan = plovik::pre_shared::make_pre_shared<test_menu_t>(*system, child->chain, 1);
  orphan->widget.reset();
  child.reset();
  EXPECT_EQ(orphan->nearest_widget(), nullptr);
  const camp::point_t unset = orphan->submenu_position(0, 0);
  EXPECT_EQ(unset.x, INT_MIN);
  EXPECT_EQ(unset.y, INT_MIN);

  auto top = plovik::pre_shared::make_pre_shared<test_menu_t>(*system, chain_t{}, 6);
  auto sub = child_of(*top);
  sub->widget.reset();
  EXPECT_EQ(sub->nearest_widget(), top->widget.get());
  widget_t& list = *top->widget;
  list.logical_width = 200;
  list.toolkit().SetCursorCell(0, 3);
  // The first argument is an offset in pixels, the second one in rows. Horizontally that is 200 -
  // 7 + 5 = 198 from the list's left edge; vertically, one row below the cursor's place in the
  // visible part, rounded to whole pixels.
  const camp::point_t at = sub->submenu_position(5, 1);
  const float x = list.position.x + 200 - 7 + 5;
  const float y = list.position.y + static_cast<float>(list.row_height()) * (list.cursor_row_in_view() + 1);
  EXPECT_EQ(at.x, static_cast<int32_t>(std::nearbyint(x)));
  EXPECT_EQ(at.y, static_cast<int32_t>(std::nearbyint(y)));
}

TEST_F(MenuNode, TheListsFoldThePageAndColumnMovesTogether) {
  widget_t& list = *command->widget;
  struct case_t {
    int32_t in, out;
  };
  // Pairs share a result: 3 and 11 become 9, 4 and 12 become 10. 15 and 16 turn into 13 and 14,
  // while 1 and 19 pass unchanged. The filter rewrites the code in place and returns false for
  // each.
  const case_t cases[] = {{3, 9}, {11, 9}, {4, 10}, {12, 10}, {15, 13}, {16, 14}, {1, 1}, {19, 19}};
  plovik::inputter::state_t input;
  for (const case_t& c : cases) {
    int32_t code = c.in;
    bool repeat = false;
    EXPECT_FALSE(list.user_filter(input, list.toolkit(), code, repeat, false));
    EXPECT_EQ(code, c.out) << c.in;
  }
  // The last input of a run is left alone.
  int32_t code = 3;
  bool repeat = false;
  list.user_filter(input, list.toolkit(), code, repeat, true);
  EXPECT_EQ(code, 3);
}

TEST_F(MenuNode, MenusActivateOnTheStackAndTheTopOneRefreshes) {
  auto child = child_of(*command);
  auto& stack = camp::camp_menu_stack();
  ASSERT_EQ(stack.size(), 2u);
  EXPECT_EQ(stack.back().lock(), child);
  // Activating a menu already on the stack moves its entry to the back and adds no second one, so
  // the size stays 2 and child slides to the front.
  camp::activate_menu(command);
  ASSERT_EQ(stack.size(), 2u);
  EXPECT_EQ(stack.back().lock(), command);
  EXPECT_EQ(stack.front().lock(), child);

  // The newest live entry refreshes; dead ones on top are popped.
  camp::activate_menu(child);
  std::weak_ptr<test_menu_t> watch = child;
  child->suicide();
  child.reset();
  ASSERT_TRUE(watch.expired());
  const size_t shown = command->shown.size();
  // The stack holds weak references, so the dead child is still on top here. Refreshing removes
  // it, shows the command menu's cursor row once and leaves one entry.
  camp::refresh_top_menu();
  EXPECT_EQ(command->shown.size(), shown + 1);
  EXPECT_EQ(stack.size(), 1u);
}

}  // namespace

namespace menu_node_test {

class probe_menu_t : public camp_test::test_menu_t {
 public:
  probe_menu_t(const std::shared_ptr<probe_menu_t>& self, system_t& system, const chain_t& chain,
               bool* locked)
      : test_menu_t(self, system, chain, 1), locked(locked) {}
  // The destructor body runs after the last strong reference is gone, so locking the weak
  // self-reference must give null. The result goes out through a pointer because the object cannot
  // be asked afterwards; the target has to outlive the menu.
  ~probe_menu_t() override { *locked = lock_self() != nullptr; }
  bool* locked;
};

TEST_F(MenuNode, TheOwnWeakReferenceIsEmptyDuringDestruction) {
  // Starts as true, so the final check passes only if the destructor really ran and wrote false.
  bool locked = true;
  auto probe = plovik::pre_shared::make_pre_shared<probe_menu_t>(*system, chain_t{}, &locked);
  EXPECT_EQ(probe->lock_self(), probe);
  probe->suicide();
  probe.reset();
  EXPECT_FALSE(locked);
}

TEST_F(MenuNode, ANodeHeldPastItsSystemEndsQuietly) {
  std::shared_ptr<test_menu_t> held = child_of(*command);
  // Without this the command menu would also outlive the system and the final count could not
  // reach 0. Only held remains, and its destruction has to cope with a system that is already
  // gone.
  command.reset();
  plovik::camp::release_process_body();
  EXPECT_EQ(plovik::process::camp_process().body, nullptr);
  EXPECT_FALSE(held->system_alive());
  held.reset();
  EXPECT_EQ(plovik::camp::live_node_count(), 0);
}

}  // namespace

namespace menu_node_test {

// Moving the cursor gives the old handle to the graveyard instead of releasing it; clearing the
// graveyard by hand stands for the next frame, and the new row's handle must survive that.
TEST_F(MenuNode, TheRowUnderTheCursorShowsItsViewersAndTheOldOnesWaitAFrame) {
  std::weak_ptr<void> first = command->last_handle;
  command->widget->toolkit().SetCursorCell(0, 2);
  command->refresh_cursor();
  EXPECT_EQ(command->shown.back(), 2);
  EXPECT_FALSE(first.expired());
  system->graveyard.clear();
  EXPECT_TRUE(first.expired());
  EXPECT_FALSE(command->last_handle.expired());
}

TEST_F(MenuNode, InATwoColumnListTheCursorRestsInTheLastColumn) {
  auto pair = plovik::pre_shared::make_pre_shared<test_menu_t>(*system, chain_t{}, 4, false, true);
  menu2::CMenu2& list = pair->widget->toolkit();
  ASSERT_EQ(list.GetColumnCount(), 2u);
  const size_t shown = pair->shown.size();
  // The cell is given as column, then row. Asking for column 0 of row 1 ends in column 1 of the
  // same row, and the redirected move must not show the viewers a second time.
  list.SetCursor({0, 1}, true);
  EXPECT_EQ(list.GetCursor().column, 1);
  EXPECT_EQ(list.GetCursor().row, 1);
  // The viewers are shown once, for the cell in the last column.
  EXPECT_EQ(pair->shown.size(), shown + 1);
}

}  // namespace
