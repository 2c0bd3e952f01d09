/*
 * Checks the money panels: the texts they place, the amounts they read and write, and how previews
 * come and go. The fixture supplies the labels, an item table and starting amounts, and stands in
 * for the script variable behind one currency. In the dynamic viewers the labels are in `kept` and
 * the amounts in `number_widgets`, so the two are compared apart. A preview lasts as long as its
 * handle, but the numbers are rebuilt after a release only when the viewer next advances on a
 * running frame, which is why the tests tick after each reset.
 */
#include "camp/viewers/money_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../viewer_fixture.h"
#include "camp/camp_services.h"
#include "data/inventory.h"
#include "data/item.h"
#include "data/script_variables.h"
#include "widget/frame_box.h"

namespace camp_test {
namespace money_viewer_test {

using namespace plovik::camp;
using data_test::fld0;
using data_test::record_t;

// The id of the single record in the mounted table, shared by both bag entries, so the exchange
// currency has something to count.
constexpr int32_t kCoin = 0x08000001;

class MoneyViewerTest : public viewer_fixture_t {
 protected:
  // The base SetUp resets the game data, so the tables, texts and amounts are set after it, and
  // the camp starts last, when they are all in place.
  void SetUp() override {
    viewer_fixture_t::SetUp();
    using L = plovik::data::unit_layout;
    mount_tables(
        {{"btUnit", fld0({record_t(L{}, kCoin).set(L::type, 6).set(L::stack_limit_or_weapon_kind, 99)})}});
    // Each id has a word of its own, so a label taken from the wrong id shows up as a wrong text.
    set_texts({{{0, 147}, "Money"},
               {{0, 148}, "Change"},
               {{0, 149}, "After"},
               {{0, 150}, "Coins"},
               {{0, 151}, "Paid"},
               {{0, 152}, "Left"},
               {{0, 206}, "YK"}});
    plovik::data::set_ivalue(plovik::data::kMoney, 1000);
    plovik::data::set_ivalue(plovik::data::kPartyYoukon, 55);
    // Both callbacks work on the fixture's `kotodama` member and must not be called after the
    // fixture is gone. Other variable names read as 0 and drop what is written.
    services().get_script_var = [this](const char* name) {
      return std::string(name) == "TMP_KOTODAMA" ? kotodama : 0;
    };
    services().set_script_var = [this](const char* name, int32_t value) {
      if (std::string(name) == "TMP_KOTODAMA") kotodama = value;
    };
    system = start();
    ASSERT_NE(system, nullptr);
  }

  // Dereferences `system`, which holds because a failed ASSERT in SetUp keeps the test body from
  // running.
  template <class T, class... Args>
  std::shared_ptr<T> make(Args&&... args) {
    return plovik::pre_shared::make_pre_shared<T>(*system, std::forward<Args>(args)...);
  }

  // Relies on the second kept widget being the frame box, whose bottom edge gives the panel's
  // height.
  static float height_of(const base_viewer_t& viewer) {
    return std::dynamic_pointer_cast<plovik::widget::frame_box_t>(viewer.kept[1])->rect.bottom;
  }

  // With `running` false this shows that a released handle leaves the numbers as they are until a
  // running frame.
  static void tick(dynamic_money_viewer_t& viewer, bool running = true) {
    viewer.advance(step_state(0.016, running));
  }

  system_t* system = nullptr;
  int32_t kotodama = 0;
};

TEST_F(MoneyViewerTest, StaticPanelsShowTheMoneyAndTheYoukonOnce) {
  auto money = make<static_money_viewer_t>();
  const std::vector<shown_text_t> money_line = {{0, 10, -1, "Money"}, {290, 10, 1, "1000"}};
  EXPECT_EQ(texts_of(money->kept), money_line);
  // 10 for the line's top and 24 for its row make 34; the dynamic panel below adds the same 24 to
  // its result line at 62 and gets 86.
  EXPECT_EQ(height_of(*money), 34.0f) << "the line at 10 and its row";
  EXPECT_EQ((*money->group->matrix)(3, 1), 131.0f);

  auto youkon = make<static_youkon_viewer_t>();
  const std::vector<shown_text_t> youkon_line = {
      {0, 10, -1, "Money"}, {177.5f, 10, 1, "1000"}, {248, 10, 1, "YK"}, {290, 10, 1, "55"}};
  EXPECT_EQ(texts_of(youkon->kept), youkon_line);
  // A reference cast throws if this widget is not a text, so a changed widget order fails the test
  // instead of reading through a null pointer.
  auto& mark = dynamic_cast<plovik::widget::font_text_t&>(*youkon->kept[4]);
  EXPECT_NE(mark.draw_flags & 0x800u, 0u);

  plovik::data::set_ivalue(plovik::data::kMoney, 5);
  EXPECT_EQ(texts_of(money->kept), money_line) << "a static panel never changes";
}

// Walks through a pile of previews: the newest one alone is shown, and releasing it brings back
// the one beneath. Amounts are drawn without a sign, and the colour tag tells a loss, a gain and
// no change apart.
TEST_F(MoneyViewerTest, PreviewsShowTheChangeAndTheResultNewestFirst) {
  auto viewer = make<dynamic_money_viewer_t>(kCurrencyMoney, 0.0f, true);
  EXPECT_EQ(height_of(*viewer), 86.0f) << "the result line at 62 and its row";
  EXPECT_EQ(texts_of(viewer->kept),
            (std::vector<shown_text_t>{{0, 6, -1, "Money"}, {0, 30, -1, "Change"}, {0, 62, -1, "After"}}));
  // All three labels stand from the start, but without a preview there is a number on the first
  // line only.
  const std::vector<shown_text_t> plain = {{290, 6, 1, "1000"}};
  EXPECT_EQ(texts_of(viewer->number_widgets), plain);

  auto pay = viewer->preview(-300);
  const std::vector<shown_text_t> paying = {
      {290, 6, 1, "1000"}, {290, 30, 1, "[ffff796a]300"}, {290, 62, 1, "[ffffc060]700"}};
  EXPECT_EQ(texts_of(viewer->number_widgets), paying);

  // A change of 0 is still a preview. Its result is 1000, not 700, so previews replace each other
  // on screen and do not add up.
  auto gain = viewer->preview(0);
  const std::vector<shown_text_t> nothing = {
      {290, 6, 1, "1000"}, {290, 30, 1, "[ffffffff]0"}, {290, 62, 1, "[ffffc060]1000"}};
  EXPECT_EQ(texts_of(viewer->number_widgets), nothing);

  gain.reset();
  tick(*viewer, false);
  EXPECT_EQ(texts_of(viewer->number_widgets), nothing) << "not on a paused frame";
  tick(*viewer);
  EXPECT_EQ(texts_of(viewer->number_widgets), paying);

  auto earn = viewer->preview(250);
  EXPECT_EQ(texts_of(viewer->number_widgets).at(1).text, "[ff6ab5ff]250");
  // Both handles go before a single tick, which has to drop both changes and leave the plain
  // amount.
  earn.reset();
  pay.reset();
  tick(*viewer);
  EXPECT_EQ(texts_of(viewer->number_widgets), plain);
  EXPECT_TRUE(viewer->changes.empty());
}

TEST_F(MoneyViewerTest, EachCurrencyIsReadAndWrittenInItsOwnPlace) {
  auto& bag = plovik::data::bag_for_write();
  plovik::data::item_t stack(kCoin);
  stack.set_count(5);
  plovik::data::item_t single(kCoin);
  // With the flag this entry adds 1 instead of 9, so the bag holds 5 + 1 = 6 coins.
  single.flags |= plovik::data::kItemEquipment;
  single.set_count(9);  // an equipment-flagged entry counts 1 whatever its word says
  bag.items.push_back(stack);
  bag.items.push_back(single);

  auto money = make<dynamic_money_viewer_t>(kCurrencyMoney, 0.0f, false);
  auto coins = make<dynamic_money_viewer_t>(kCurrencyExchangeItem, 0.0f, false);
  auto words = make<dynamic_money_viewer_t>(kCurrencyKotodama, 0.0f, false);
  // A kind with no currency behind it reads 0 and ignores writes.
  auto other = make<dynamic_money_viewer_t>(5, 0.0f, false);
  // Set after the viewers are made, so value() has to read the variable when asked rather than
  // keep an amount from construction.
  kotodama = 40;

  EXPECT_EQ(money->value(), 1000);
  EXPECT_EQ(coins->value(), 6);
  EXPECT_EQ(words->value(), 40);
  EXPECT_EQ(other->value(), 0);

  money->set_value(250);
  EXPECT_EQ(plovik::data::get_ivalue(plovik::data::kMoney), 250);
  words->set_value(7);
  EXPECT_EQ(kotodama, 7);
  other->set_value(99);
  EXPECT_EQ(other->value(), 0);

  // For coins, set_value can only take away: 10 leaves the 6, 3 takes three of them, and -4 is
  // treated as 0.
  coins->set_value(10);
  EXPECT_EQ(coins->value(), 6) << "a higher count adds nothing";
  coins->set_value(3);
  EXPECT_EQ(coins->value(), 3);
  coins->set_value(-4);
  EXPECT_EQ(coins->value(), 0) << "a negative count takes them all";

  kotodama = 12;
  EXPECT_EQ(texts_of(words->number_widgets), std::vector<shown_text_t>{}) << "made without a rebuild";
  words->rebuild();
  EXPECT_EQ(texts_of(words->number_widgets), (std::vector<shown_text_t>{{290, 6, 1, "12"}}));
  EXPECT_EQ(texts_of(words->kept).front().text, "Coins");
}

// A living target moves the money amount from 290 to 177.5 and gives its old place to the youkon
// amount. The column stays until the last handle that needs it is released and a running frame
// follows.
TEST_F(MoneyViewerTest, TheYoukonColumnShowsWhileATargetLives) {
  auto viewer = make<dynamic_youkon_viewer_t>();
  const std::vector<shown_text_t> money_only = {{290, 6, 1, "1000"}};
  EXPECT_EQ(texts_of(viewer->number_widgets), money_only);

  auto target = viewer->show_target();
  const std::vector<shown_text_t> with_youkon = {
      {177.5f, 6, 1, "1000"}, {248, 6, 1, "YK"}, {290, 6, 1, "55"}};
  EXPECT_EQ(texts_of(viewer->number_widgets), with_youkon);

  auto change = viewer->preview_youkon(-5);
  std::vector<shown_text_t> changing = with_youkon;
  changing.push_back({290, 30, 1, "[ffff796a]5"});
  changing.push_back({290, 62, 1, "[ffffc060]50"});
  EXPECT_EQ(texts_of(viewer->number_widgets), changing);

  auto pay = viewer->preview(-100);
  auto shown = texts_of(viewer->number_widgets);
  // Seven texts: three on the first line, then a change and a result for each of the two columns.
  // The money column's come first, hence the index 1 below.
  EXPECT_EQ(shown.size(), 7u) << "a money preview rebuilds the youkon column too";
  EXPECT_EQ(shown.at(1), (shown_text_t{177.5f, 30, 1, "[ffff796a]100"}));
  pay.reset();

  // The target is still held here, so the changes vanish but the youkon column stays.
  change.reset();
  tick(*viewer);
  EXPECT_EQ(texts_of(viewer->number_widgets), with_youkon);

  target.reset();
  tick(*viewer, false);
  EXPECT_EQ(texts_of(viewer->number_widgets), with_youkon);
  tick(*viewer);
  EXPECT_EQ(texts_of(viewer->number_widgets), money_only);
  EXPECT_EQ(viewer->column_offset, 0.0f);

  auto alone = viewer->preview_youkon(3);
  // 55 + 3 = 58, drawn in the youkon column although show_target() was not called for it.
  EXPECT_EQ(texts_of(viewer->number_widgets).back(), (shown_text_t{290, 62, 1, "[ffffc060]58"}))
      << "a youkon preview brings its own target";
}

TEST_F(MoneyViewerTest, ThePlainViewerPreviewsNothing) {
  auto viewer = make<static_money_viewer_t>();
  auto handle = viewer->preview(10);
  // The handle is not empty even though nothing is previewed, so a caller can hold it in the same
  // way for either kind of viewer.
  EXPECT_TRUE(handle);
  EXPECT_EQ(texts_of(viewer->kept).size(), 2u);
}

// Runs the facility and takes the viewer from the system then running, not from the fixture's
// `system`. Null means that the facility did not run.
template <class Facility>
std::shared_ptr<base_viewer_t> money_viewer_of(Facility facility) {
  facility->from_script = true;
  if (!run_facility(facility)) return nullptr;
  return running_system()->money_viewer;
}

TEST_F(MoneyViewerTest, EachFacilityMixInMakesItsViewer) {
  plovik::camp::release_process_body();
  auto made = money_viewer_of(std::make_shared<static_money_facilitator_t<test_facility_t>>());
  EXPECT_TRUE(std::dynamic_pointer_cast<static_money_viewer_t>(made));
  EXPECT_FALSE(std::dynamic_pointer_cast<static_youkon_viewer_t>(made));

  made = money_viewer_of(std::make_shared<static_youkon_facilitator_t<test_facility_t>>());
  EXPECT_TRUE(std::dynamic_pointer_cast<static_youkon_viewer_t>(made));

  auto shop = std::make_shared<dynamic_money_facilitator_t<test_facility_t>>();
  // The kind and the amount are set before the run, because the viewer takes its kind from the
  // facility and draws its numbers while being made.
  shop->currency_kind = kCurrencyKotodama;
  kotodama = 31;
  made = money_viewer_of(shop);
  auto dynamic = std::dynamic_pointer_cast<dynamic_money_viewer_t>(made);
  ASSERT_TRUE(dynamic);
  EXPECT_EQ(dynamic->kind, kCurrencyKotodama);
  EXPECT_EQ(texts_of(dynamic->number_widgets), (std::vector<shown_text_t>{{290, 6, 1, "31"}}))
      << "rebuilt at once";

  made = money_viewer_of(std::make_shared<dynamic_youkon_facilitator_t<test_facility_t>>());
  EXPECT_TRUE(std::dynamic_pointer_cast<dynamic_youkon_viewer_t>(made));
}

}  // namespace
}  // namespace camp_test
