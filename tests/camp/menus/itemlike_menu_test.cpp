/*
 * Checks how the camp's item-like list menu builds, sorts, decides, cancels and closes, with
 * providers and rows whose answers the tests set. The fixture starts the camp system, and open()
 * hangs a menu under the command menu. The menu takes its rows from its provider, and the tests
 * then feed decisions, cursor moves and shortcut keys straight into the menu or its widget. Test
 * rows write what they are asked into one log, while the bag, the shortcut slots and the sort mode
 * are global state that the fixture resets or restores.
 */
#include "camp/menus/itemlike_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../camp_fixture.h"
#include "app/app_globals.h"
#include "camp/balloons/balloon_viewer.h"
#include "camp/balloons/itemlike_balloon.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "platform/dinput/dinput_keys.h"

namespace itemlike_menu_test {

using namespace camp_test;
namespace camp = plovik::camp;
using camp::itemlike_data_t;
using camp::itemlike_menu_t;
using camp::itemlike_plugin_t;

// A row whose answers the test sets; it counts what is asked of it.
struct row_setup_t {
  // Tests fill this struct with positional braces such as {"row", true, {0, 0}, false, result}, so
  // the order of the fields must not change.
  std::string label = "row";
  bool enabled = true;
  // {0, 0} stands for no key: a row with it stores no shortcut even when shortcut_allowed is true.
  camp::shortcut_key_t key{0, 0};
  bool shortcut_allowed = false;
  int32_t result = camp::kStay;
};

struct row_log_t {
  std::vector<std::string> decided;
  std::vector<std::string> cursor;
};

class test_row_t : public itemlike_data_t {
 public:
  test_row_t(row_setup_t setup, row_log_t* log) : setup(std::move(setup)), log(log) {}
  camp::shortcut_key_t key() const override { return setup.key; }
  plovik::string_t label() const override { return plovik::string_t(setup.label.c_str()); }
  plovik::string_t count_text() const override { return plovik::string_t("x1"); }
  bool enabled() const override { return setup.enabled; }
  bool shortcut_allowed() const override { return setup.shortcut_allowed; }
  void show_details(handles_t&, int32_t) const override {}
  void on_cursor(handles_t& handles) const override {
    log->cursor.push_back(setup.label);
    handles.push_back(std::make_shared<int>(1));
  }
  int32_t decide(itemlike_menu_t&, menu2::CMenu2Item&, const plovik::inputter::state_t&,
                 bool) const override {
    log->decided.push_back(setup.label);
    return setup.result;
  }
  // The copy takes the log pointer along, so a cloned row writes to the same log as the listed
  // one.
  std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<test_row_t>(*this); }

  row_setup_t setup;
  // Not owned; the log must outlive the row and its clones. Since it is a pointer, the const
  // methods can still write through it.
  row_log_t* log;
};

// What a test provider answers.
struct plugin_setup_t {
  std::vector<row_setup_t> rows;
  bool back_row = false;
  bool hold = false;
  bool battle = false;
  bool shortcuts = false;
  bool number_keys = false;
  // -2 leaves the outcome of a decision or cancel as it is. Another value can replace it, as kStay
  // does for a list that would otherwise end.
  int32_t after = -2;
  // The index counts the back row too: with one listed row and a back row, 1 names the back row.
  int32_t initial = -1;
};

class test_plugin_t : public itemlike_plugin_t {
 public:
  test_plugin_t(system_t* system, plugin_setup_t setup, row_log_t* log)
      : itemlike_plugin_t(system), setup(std::move(setup)), log(log) {}
  plovik::string_t title() override { return plovik::string_t("title"); }
  void list_rows(widget_t& widget, itemlike_menu_t&) override {
    // Rows are made from copies of the setup, which is left intact, so a rebuild can list the same
    // rows again.
    for (const row_setup_t& row : setup.rows) camp::add_row(widget, std::make_unique<test_row_t>(row, log));
  }
  int32_t initial_row() override { return setup.initial; }
  bool with_back_row() override { return setup.back_row; }
  bool hold_decide() override { return setup.hold; }
  bool number_keys_decide() override { return setup.number_keys; }
  bool assign_shortcuts() override { return setup.shortcuts; }
  bool in_battle() override { return setup.battle; }
  int32_t after_action(plovik::inputter::state_t&) override { return setup.after; }

  plugin_setup_t setup;
  row_log_t* log;
};

// A sortable provider over the bag; rows name the item's level.
class bag_plugin_t : public camp::packed_itemlike_plugin_t {
 public:
  // itemlike_plugin_t is a virtual base of the packed provider, so the most derived class has to
  // construct it here itself.
  bag_plugin_t(system_t* system, bool battle, row_log_t* log)
      : itemlike_plugin_t(system),
        packed_itemlike_plugin_t(system, &plovik::data::bag_section()),
        battle(battle),
        log(log) {}
  plovik::string_t title() override { return plovik::string_t("bag"); }
  bool in_battle() override { return battle; }
  std::unique_ptr<itemlike_data_t> make_row(const plovik::data::item_t& item, size_t) override {
    row_setup_t setup;
    setup.label = "level" + std::to_string(item.level());
    return std::make_unique<test_row_t>(setup, log);
  }
  bool battle;
  row_log_t* log;
};

// A worn piece of equipment without a record: it sorts first by its owner.
plovik::data::item_t worn(int32_t level) {
  // The level doubles as the piece's tag: tests give each piece in a bag a different one and read
  // the order back through bag_levels().
  plovik::data::item_t item;
  item.id = 0x03000999;
  item.flags = plovik::data::kItemEquipment | plovik::data::kItemIdentified;
  item.count_or_owner = 1;
  item.set_level(level);
  return item;
}
plovik::data::item_t loose(int32_t level) {
  plovik::data::item_t item = worn(level);
  // Without an owner the piece no longer sorts ahead; everything else stays equal to worn(), so
  // the owner alone makes the difference.
  item.count_or_owner = 0;
  return item;
}

class ItemlikeMenu : public camp_fixture_t {
 protected:
  void SetUp() override {
    camp_fixture_t::SetUp();
    // Saved before the assertions, because TearDown() runs even when one of them fails and would
    // otherwise write back the member's default.
    saved_sort_mode = AppSettings.BtlSortMode;
    plovik::data::reset_all();
    system = start();
    ASSERT_NE(system, nullptr);
    command = facility->command.lock();
    ASSERT_NE(command, nullptr);
  }
  void TearDown() override {
    // Dropped before the base class tears down, since this strong reference would keep the command
    // menu alive past that point.
    command.reset();
    AppSettings.BtlSortMode = saved_sort_mode;
    // The balloon calls and the shortcut binding are global and may hold lambdas that capture
    // locals of the finished test by reference, so both are cleared before anything else can call
    // them.
    camp::reset_balloon_calls();
    camp::pushed_shortcut_binding() = nullptr;
    camp_fixture_t::TearDown();
    plovik::data::reset_all();
  }

  // Opens a menu as a child of the command menu and returns it, or null if the builder was never
  // run. The result is a strong reference; tests that watch the menu's lifetime keep only a weak
  // one.
  std::shared_ptr<itemlike_menu_t> open(std::unique_ptr<itemlike_plugin_t> plugin,
                                        itemlike_menu_t::decide_fn decide = itemlike_menu_t::row_decides()) {
    std::shared_ptr<itemlike_menu_t> made;
    plovik::inputter::state_t input;
    input.accept_input = true;
    // The builder moves the provider out of the captured variable, so it can do its work only
    // once, and it must run before open_child() returns because it captures locals by reference.
    command->open_child(input, [&](const chain_t& chain) {
      made = itemlike_menu_t::make(*system, chain, std::move(plugin), decide);
      return made;
    });
    return made;
  }
  std::shared_ptr<itemlike_menu_t> open(const plugin_setup_t& setup) {
    return open(std::make_unique<test_plugin_t>(system, setup, &log));
  }

  // Each row as "sort", "empty", "back" or its label.
  static std::vector<std::string> rows(widget_t& widget) {
    std::vector<std::string> out;
    // Listed rows hold a row_value_t, while the sort, empty and back rows hold a plain id. An
    // unknown id becomes "?" so that a stray row fails the comparison instead of going unnoticed.
    for (const any::CAny& value : widget.records) {
      if (const auto* row = value.get_if<camp::row_value_t>())
        out.push_back(std::string(row->first->label().c_str()));
      else if (value.int64_value() == camp::kSortRowId)
        out.push_back("sort");
      else if (value.int64_value() == camp::kEmptyRowId)
        out.push_back("empty");
      else if (value.int64_value() == camp::kBackRowId)
        out.push_back("back");
      else
        out.push_back("?");
    }
    return out;
  }

  // Decides row n as the widget would. The index counts every line of the list, so with a sort row
  // on top the first item is row 1.
  void decide_row(itemlike_menu_t& menu, int32_t n, plovik::inputter::state_t& input) {
    menu.widget->on_decided(input, menu.widget->text_cell(n), menu.widget->item_data(n), false);
  }

  void fill_bag(std::initializer_list<plovik::data::item_t> items) {
    // Appends to what the bag already holds; a test that fills it repeatedly has to reset the data
    // in between.
    plovik::data::inventory_t& bag = plovik::data::bag_for_write();
    for (const auto& item : items) bag.items.push_back(item);
  }
  static std::vector<int32_t> bag_levels() {
    std::vector<int32_t> out;
    for (const auto& item : plovik::data::bag()) out.push_back(item.level());
    return out;
  }

  int32_t saved_sort_mode = 2;
  system_t* system = nullptr;
  std::shared_ptr<test_menu_t> command;
  row_log_t log;
};

TEST_F(ItemlikeMenu, TheSortRowFollowsTheSortModeShiftAndBattle) {
  struct case_t {
    int32_t mode;
    bool shift, battle;
    bool sort_row, sorted;
  };
  // Shift brings the sort row in every mode tried and stops mode 3 from sorting on opening.
  // Without shift, mode 0 gives neither, mode 1 gives the row only outside battle, and mode 3
  // sorts at once and shows no row. Mode 7 in battle acts like mode 2. For example, {3, false,
  // false} turns the bag 1, 2, 3 into 3, 1, 2, whereas {3, true, false} leaves it alone and lists
  // the sort row first.
  const case_t cases[] = {
      {0, false, false, false, false}, {0, true, false, true, false}, {1, false, false, true, false},
      {1, false, true, false, false},  {1, true, true, true, false},  {2, false, true, true, false},
      {3, false, false, false, true},  {3, true, false, true, false}, {3, false, true, false, true},
      {7, false, true, true, false},
  };
  for (const case_t& c : cases) {
    plovik::data::reset_all();
    fill_bag({loose(1), loose(2), worn(3)});
    AppSettings.BtlSortMode = c.mode;
    // DirectInput marks a held key by the high bit of its byte. The key and the mode have to be
    // set before open(), since the menu sorts while opening.
    input->keys[DIK_RSHIFT] = c.shift ? 0x80 : 0;
    auto menu = open(std::make_unique<bag_plugin_t>(system, c.battle, &log));
    ASSERT_NE(menu, nullptr);
    const auto listed = rows(*menu->widget);
    const std::string where =
        "mode " + std::to_string(c.mode) + (c.shift ? " shift" : "") + (c.battle ? " battle" : "");
    EXPECT_EQ(!listed.empty() && listed[0] == "sort", c.sort_row) << where;
    // Sorting on opening brings the worn piece first, in the list as shown.
    const std::vector<int32_t> levels =
        c.sorted ? std::vector<int32_t>{3, 1, 2} : std::vector<int32_t>{1, 2, 3};
    EXPECT_EQ(bag_levels(), levels) << where;
    EXPECT_EQ(listed.back(), "level" + std::to_string(levels.back())) << where;
    menu->suicide();
  }
  input->keys[DIK_RSHIFT] = 0;
}

TEST_F(ItemlikeMenu, AnEmptyListShowsOneGreyRowThatClosesLikeCancel) {
  for (bool back : {false, true}) {
    plugin_setup_t setup;
    setup.back_row = back;
    auto menu = open(setup);
    ASSERT_NE(menu, nullptr);
    widget_t& list = *menu->widget;
    const std::vector<std::string> expected =
        back ? std::vector<std::string>{"empty", "back"} : std::vector<std::string>{"empty"};
    EXPECT_EQ(rows(list), expected);
    EXPECT_TRUE(list.toolkit().empty_list_mark);
    EXPECT_EQ(list.text_cell(0)->colors[0], camp::kEmptyRowColour);
    // Only the low 16 bits are compared; a back row below adds bit 8 to the flags.
    EXPECT_EQ(list.text_cell(0)->flags & 0xFFFF, back ? 0x20Au : 0x202u);

    // With the test's own reference gone, lock() succeeds only because the menu is owned
    // elsewhere. The new reference then keeps the menu alive past its closing, so that its widget
    // can be checked for null.
    std::weak_ptr<itemlike_menu_t> watch = menu;
    menu.reset();
    plovik::inputter::state_t input_state;
    input_state.accept_input = true;
    auto held = watch.lock();
    decide_row(*held, 0, input_state);
    EXPECT_FALSE(input_state.accept_input);
    EXPECT_EQ(held->widget, nullptr) << "the list ends (close action 2)";
  }
}

TEST_F(ItemlikeMenu, RowsSitBetweenTheSortAndBackRows) {
  plugin_setup_t setup;
  setup.rows = {{"a"}, {"b", false}};
  setup.back_row = true;
  auto menu = open(setup);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(rows(*menu->widget), (std::vector<std::string>{"a", "b", "back"}))
      << "no sort row without sort keys";
  EXPECT_FALSE(menu->widget->toolkit().empty_list_mark);
  // Row "b" is listed although it is disabled; only its colour sets it apart here.
  EXPECT_EQ(menu->widget->text_cell(1)->colors[0], camp::kDisabledRowColour);
  EXPECT_EQ(menu->widget->toolkit().decide_hold_level, camp::kDecideHoldNormal);
}

TEST_F(ItemlikeMenu, DecisionResultsMapToCloseActions) {
  struct case_t {
    int32_t result, after;
    bool enabled;
    bool open;     // the list still there afterwards
    int32_t hold;  // its decide-hold level
    bool decided;  // the row's own decision ran
  };
  // With hold deciding on, a decision that keeps the list leaves the hold level at 19, and a
  // refused one leaves it at 18. Result 7 counts as refused, and so does a disabled row, whose
  // decide() is never reached. The provider's after_action() answer can turn kEndThis into kStay,
  // but in the fifth case its kEndThis does not close the list after kRefused. The 0 in the
  // closing case is not compared, as no widget is left.
  const case_t cases[] = {
      {camp::kStay, -2, true, true, 19, true},
      {camp::kRebuild, -2, true, true, 19, true},
      {camp::kEndThis, -2, true, false, 0, true},
      {camp::kEndThis, camp::kStay, true, true, 19, true},  // replaced by the provider
      {camp::kRefused, camp::kEndThis, true, true, 18, true},
      {7, -2, true, true, 18, true},
      {camp::kEndThis, -2, false, true, 18, false},
  };
  for (const case_t& c : cases) {
    plugin_setup_t setup;
    setup.rows = {{"first"}, {"row", c.enabled, {0, 0}, false, c.result}};
    setup.hold = true;
    setup.after = c.after;
    auto menu = open(setup);
    ASSERT_NE(menu, nullptr);
    // The log belongs to the fixture and lives across the cases, so an earlier decision would
    // otherwise count for this one.
    log.decided.clear();
    std::weak_ptr<itemlike_menu_t> watch = menu;
    menu.reset();
    auto held = watch.lock();
    held->widget->set_cursor_row(1);
    plovik::inputter::state_t input_state;
    input_state.accept_input = true;
    decide_row(*held, 1, input_state);
    const std::string where = "result " + std::to_string(c.result) + " after " + std::to_string(c.after);
    EXPECT_EQ(!log.decided.empty(), c.decided) << where;
    ASSERT_EQ(held->widget != nullptr, c.open) << where;
    if (c.open) {
      EXPECT_EQ(held->widget->toolkit().decide_hold_level, c.hold) << where;
    }
    held->suicide();
  }
}

// Calls the decision function directly instead of through the widget, so its raw result is seen:
// kRefused passes through unchanged, while a row's kStay comes out as kCloseCamp.
TEST_F(ItemlikeMenu, TheOneShotDecisionClosesTheCampUnlessRefused) {
  const auto decide = itemlike_menu_t::one_shot();
  plugin_setup_t setup;
  setup.rows = {{"refused", true, {0, 0}, false, camp::kRefused},
                {"taken", true, {0, 0}, false, camp::kStay}};
  auto menu = open(std::make_unique<test_plugin_t>(system, setup, &log), decide);
  ASSERT_NE(menu, nullptr);
  menu2::CMenu2Item cell;
  plovik::inputter::state_t input_state;
  const auto* refused = menu->widget->item_data(0)->get_if<camp::row_value_t>();
  const auto* taken = menu->widget->item_data(1)->get_if<camp::row_value_t>();
  EXPECT_EQ(decide(*menu, cell, *refused->first, input_state, false), camp::kRefused);
  EXPECT_EQ(decide(*menu, cell, *taken->first, input_state, false), camp::kCloseCamp);
}

TEST_F(ItemlikeMenu, CancelEndsTheListUnlessTheProviderKeepsIt) {
  for (int32_t after : {-2, int32_t{camp::kStay}}) {
    plugin_setup_t setup;
    setup.rows = {{"a"}};
    setup.after = after;
    std::weak_ptr<itemlike_menu_t> watch = open(setup);
    auto held = watch.lock();
    plovik::inputter::state_t input_state;
    input_state.accept_input = true;
    // Cancel arrives with neither cell nor data, so handling it must not depend on a current row.
    held->widget->on_cancelled(input_state, nullptr, nullptr, false);
    EXPECT_FALSE(input_state.accept_input);
    EXPECT_EQ(held->widget != nullptr, after == camp::kStay) << "after " << after;
    held->suicide();
  }
}

// Deciding the sort row reorders the bag itself, not just the display: levels 1, 2 become 2, 1
// because the piece of level 2 is worn. The list stays open, its rows follow the new order, and
// the input is used up.
TEST_F(ItemlikeMenu, TheSortRowSortsTheListAndStays) {
  fill_bag({loose(1), worn(2)});
  std::weak_ptr<itemlike_menu_t> watch = open(std::make_unique<bag_plugin_t>(system, false, &log));
  auto held = watch.lock();
  ASSERT_EQ(rows(*held->widget), (std::vector<std::string>{"sort", "level1", "level2"}));
  EXPECT_EQ(held->widget->pending_row, 0) << "the cursor starts on the sort row";
  plovik::inputter::state_t input_state;
  input_state.accept_input = true;
  decide_row(*held, 0, input_state);
  ASSERT_NE(held->widget, nullptr);
  EXPECT_EQ(bag_levels(), (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(rows(*held->widget), (std::vector<std::string>{"sort", "level2", "level1"}));
  EXPECT_FALSE(input_state.accept_input);

  // Sorting by a key through the menu marks the sort row as chosen.
  held->sort_by(camp::kSortStandard);
  EXPECT_EQ(held->widget->text_cell(0)->colors[0], camp::kChosenRowColour);
  EXPECT_EQ(held->sort_keys(), camp::default_sort_keys());
}

TEST_F(ItemlikeMenu, ShortcutKeysStoreMoveAndRemoveTheRowsKey) {
  plugin_setup_t setup;
  setup.shortcuts = true;
  setup.rows = {{"potion", true, {0x02000001, 0}, true},
                {"fixed", true, {0x02000002, 0}, false},
                {"nothing", true, {0, 0}, true}};
  auto menu = open(setup);
  ASSERT_NE(menu, nullptr);
  // Puts the cursor on a row and presses shortcut slot index. The press uses up the input even
  // when the row is refused.
  auto press = [&](int32_t row, int32_t index) {
    menu->widget->toolkit().SetCursor({1, row}, false);
    plovik::inputter::state_t input_state;
    input_state.accept_input = true;
    menu->use_shortcut(index, input_state);
    EXPECT_FALSE(input_state.accept_input);
  };
  const plovik::data::shortcut_t potion{0x02000001, 0}, empty{0, 0};
  auto& section = plovik::data::shortcut_section();

  // Set by hand so that finding it false after the press proves that storing the shortcut cleared
  // it.
  section.present = true;
  press(0, 3);
  EXPECT_EQ(plovik::data::shortcuts()[3], potion);
  EXPECT_FALSE(section.present) << "the slots are saved anew";
  press(0, 5);
  EXPECT_EQ(plovik::data::shortcuts()[3], empty) << "moved";
  EXPECT_EQ(plovik::data::shortcuts()[5], potion);
  press(0, 5);
  EXPECT_EQ(plovik::data::shortcuts()[5], empty) << "the same key again removes it";
  // One row does not allow shortcuts and the other has no key. The potion has been removed by now,
  // so every slot must be empty afterwards.
  press(1, 2);
  press(2, 2);
  for (const auto& slot : plovik::data::shortcuts()) EXPECT_EQ(slot, empty) << "refused rows store nothing";
}

// This provider turns number keys into decisions, so use_shortcut() picks a row by its position
// instead of storing a key: 2 decides "two", and 7 lies beyond the three rows and decides nothing.
TEST_F(ItemlikeMenu, NumberKeysDecideTheRowAtThatPosition) {
  plugin_setup_t setup;
  setup.number_keys = true;
  setup.rows = {{"zero"}, {"one"}, {"two"}};
  auto menu = open(setup);
  ASSERT_NE(menu, nullptr);
  plovik::inputter::state_t input_state;
  input_state.accept_input = true;
  menu->use_shortcut(2, input_state);
  menu->use_shortcut(7, input_state);  // no row there
  EXPECT_EQ(log.decided, std::vector<std::string>{"two"});
}

// A one-row submenu for a row of its parent.
class row_submenu_t : public camp::itemlike_submenu_t {
 public:
  row_submenu_t(const std::shared_ptr<row_submenu_t>& self, system_t& system, const chain_t& chain,
                const itemlike_data_t& row)
      : itemlike_submenu_t(self, system, chain, row) {
    // Called here rather than left to the base class, because a virtual call from a base
    // constructor would not reach this override.
    build();
  }
  void build() override {
    make_submenu(20, submenu_position(0, 0), 1, [](widget_t& w) { w.add_item("act", any::CAny(1)); });
  }
  void decide(menu2::CMenu2Item&, const any::CAny&, plovik::inputter::state_t&, bool) override {}
};

TEST_F(ItemlikeMenu, ASubmenuKeepsItsOwnRowWhileTheListIsRebuilt) {
  plugin_setup_t setup;
  setup.rows = {{"a"}, {"b"}};
  auto menu = open(setup);
  ASSERT_NE(menu, nullptr);
  const auto* listed = menu->widget->item_data(1)->get_if<camp::row_value_t>();
  ASSERT_NE(listed, nullptr);
  std::shared_ptr<row_submenu_t> sub;
  plovik::inputter::state_t input_state;
  input_state.accept_input = true;
  ASSERT_TRUE(menu->open_child(input_state, [&](const chain_t& chain) {
    sub = plovik::pre_shared::make_pre_shared<row_submenu_t>(*system, chain, *listed->first);
    return sub;
  }));
  // The submenu must hold a row object of its own. The pointers are compared before the rebuild,
  // as listed points into the old list and may not be used after it.
  EXPECT_NE(sub->row.get(), listed->first.get());
  // The cursor leaves the submenu's row, so a submenu that found its row through the cursor would
  // now answer "a" instead of "b".
  menu->widget->set_cursor_row(0);
  menu->rebuild();  // the listed rows go with the old list
  EXPECT_EQ(std::string(sub->row->label().c_str()), "b");
}

TEST_F(ItemlikeMenu, TheInputReceiverReadsTheBindingOfThisFrame) {
  plugin_setup_t setup;
  setup.number_keys = true;
  setup.rows = {{"zero"}, {"one"}};
  auto menu = open(setup);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->plovik::inputter::node_t::order, itemlike_menu_t::kInputOrder);
  int32_t binding = -1;
  // The lambda reads the variable by reference, so changing binding changes what the next input()
  // sees. -1 means that no shortcut is pushed, and the input is then left for others.
  camp::pushed_shortcut_binding() = [&] { return binding; };
  plovik::inputter::state_t input_state;
  input_state.accept_input = true;
  menu->input(input_state);
  EXPECT_TRUE(input_state.accept_input) << "nothing pushed";
  binding = 1;
  menu->input(input_state);
  EXPECT_FALSE(input_state.accept_input);
  EXPECT_EQ(log.decided, std::vector<std::string>{"one"});

  // Behind a submenu the list leaves the keys alone.
  const auto* listed = menu->widget->item_data(0)->get_if<camp::row_value_t>();
  std::shared_ptr<row_submenu_t> sub;
  input_state.accept_input = true;
  ASSERT_TRUE(menu->open_child(input_state, [&](const chain_t& chain) {
    sub = plovik::pre_shared::make_pre_shared<row_submenu_t>(*system, chain, *listed->first);
    return sub;
  }));
  // Set again so that the check below shows what input() does, whatever open_child() left in the
  // flag.
  input_state.accept_input = true;
  menu->input(input_state);
  EXPECT_TRUE(input_state.accept_input);
  EXPECT_EQ(log.decided.size(), 1u);
}

TEST(ShortcutIndex, PadButtonsUnderOneTrigger) {
  struct case_t {
    uint32_t triggers;
    int32_t button;  // -1 none
    int32_t index;
  };
  // Trigger 1 starts at index 0 and trigger 2 at index 5, and the button is added to that, with
  // buttons 4 and 5 sharing the last place. So trigger 2 with button 2 gives 5 + 2 = 7, and with
  // button 5 gives 5 + 4 = 9. Both triggers together, no trigger, no button or button 6 give -1.
  const case_t cases[] = {
      {1, 0, 0}, {1, 3, 3}, {1, 4, 4},  {1, 5, 4},  {2, 0, 5},   {2, 2, 7},
      {2, 4, 9}, {2, 5, 9}, {3, 0, -1}, {0, 0, -1}, {1, -1, -1}, {1, 6, -1},
  };
  for (const case_t& c : cases) {
    const int32_t index = camp::pad_shortcut_index(
        c.triggers, [&](uint32_t button) { return static_cast<int32_t>(button) == c.button; });
    EXPECT_EQ(index, c.index) << "triggers " << c.triggers << " button " << c.button;
  }
}

TEST_F(ItemlikeMenu, TheBalloonStaysWhileTheListLivesAndShowsHelpForTextRows) {
  system->balloon_viewer = plovik::pre_shared::make_pre_shared<camp::balloon_viewer_t>(*system);
  // Weak on purpose: a strong reference in the test would keep the handles alive and hide whether
  // the menu lets go of them.
  std::weak_ptr<int> shown, sheer;
  std::vector<int32_t> help;
  auto& calls = camp::balloon_calls();
  calls.show = [&](camp::balloon_viewer_t&) {
    auto handle = std::make_shared<int>(1);
    shown = handle;
    return std::shared_ptr<void>(handle);
  };
  calls.sheer = [&](camp::balloon_viewer_t&, bool) {
    auto handle = std::make_shared<int>(2);
    sheer = handle;
    return std::shared_ptr<void>(handle);
  };
  calls.help = [&](camp::balloon_viewer_t&, int32_t id) {
    help.push_back(id);
    return std::make_shared<int>(id);
  };

  for (bool battle : {false, true}) {
    plugin_setup_t setup;
    setup.battle = battle;
    setup.back_row = true;
    setup.rows = {{"a"}};
    setup.initial = 1;
    help.clear();
    std::weak_ptr<itemlike_menu_t> watch = open(setup);
    EXPECT_FALSE(shown.expired());
    EXPECT_EQ(sheer.expired(), !battle) << "translucent in battle only";
    auto held = watch.lock();
    EXPECT_EQ(held->widget->pending_row, 1) << "the provider's first row";
    // Choosing the first row on opening asks for no help yet; the help comes with the SetCursor()
    // call below.
    EXPECT_TRUE(help.empty());
    held->widget->toolkit().SetCursor({1, 1}, true);
    EXPECT_EQ(help, std::vector<int32_t>{camp::kBackRowId}) << "a text row shows its help";
    // The test gives up its reference first, then closes the menu through a temporary one that
    // lasts until the call has returned.
    held.reset();
    watch.lock()->suicide();
    // Emptied before the check, since a closed menu still kept there would go on holding its
    // balloon handles.
    system->graveyard.clear();
    EXPECT_TRUE(shown.expired());
    EXPECT_TRUE(sheer.expired());
  }
}

}  // namespace
