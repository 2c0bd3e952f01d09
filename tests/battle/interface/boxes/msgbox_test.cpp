/*
 * Drives the battle's notice and question boxes with simulated key presses and checks their rows,
 * place, cursor, sounds, callbacks and lifetime. A test opens a box on the fixture's core, which
 * owns it while the test mostly holds a weak handle, then writes into the toolkit's key array and
 * calls step to pass the keys on to the box. Sounds are caught by name through a replaced hook,
 * and the labels come from battle texts set up for each test. Hooks, texts and the core's maker
 * are shared state, so whatever a test changes has to be put back.
 */
#include "battle/interface/boxes/msgbox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../../../menu2/menu2_fixture.h"
#include "battle/interface/cockpit/hud_sound.h"
#include "core/core.h"
#include "core/general/draw_state.h"
#include "core/graphic/defaults.h"
#include "plib/pre_shared.h"
#include "support/battle_texts.h"
#include "widget/menu/menu.h"

namespace msgbox_test {

using plovik::Interface::interface_t;
using plovik::Interface::notice_msgbox_t;
using plovik::Interface::query_msgbox_t;
using plovik::widget::menu::menu_t;

// Indices into the toolkit's key array, as key() uses them.
constexpr uint8_t kEnter = 0x1C;
constexpr uint8_t kEscape = 0x01;
constexpr uint8_t kY = 0x15;
constexpr uint8_t kN = 0x31;
// The list menu's bit of a centred row, which add_item sets on every row.
constexpr uint32_t kCentredRow = 0x10000;

// The boxes on a plain core over the toolkit with exact text metrics; each
// frame runs as the shell runs one: the toolkit turns the keys into menu
// input, the core hands the input to its receivers and draws.
class MsgboxTest : public menu2_test::menu2_fixture_t {
 protected:
  // The base fixture and its device come first, then the core. The sound hook is replaced by one
  // that records names in `sounds`. Texts 15 and 16 supply the Yes and No labels, and text 20 has
  // four variants, so that a test can tell which one was picked.
  void SetUp() override {
    menu2_fixture_t::SetUp();
    open_device();
    core = plovik::pre_shared::make_pre_shared<plovik::core::core_t>();
    core->maker->window_active = true;
    saved_sound = plovik::Interface::hud_sound();
    plovik::Interface::hud_sound() = [this](const char* name, float) { sounds.push_back(name); };
    test_support::set_battle_texts({{0, {{15, {"Yes"}}, {16, {"No"}}, {20, {"Twenty", "a", "b", "Third"}}}}});
  }
  // Runs against the order of SetUp. The sound hook captures this fixture and must not outlive it,
  // and the maker is reached through the core, so its fields are reset before the core is let go.
  void TearDown() override {
    plovik::Interface::hud_sound() = saved_sound;
    plovik::battle::reset_texts();
    core->maker->guard = 0;
    core->maker->suppress_active = false;
    core->maker->window_active = false;
    core.reset();
    menu2_fixture_t::TearDown();
  }

  // One frame: the toolkit reads the keys, the core's receivers take the
  // input (a state that `accept` says is unclaimed), the core draws.
  void step(bool accept = true) {
    clock += 1.0 / 60;
    menu2::AdvanceAll(menu2::GetRootWidgets(), 1.0 / 60);
    plovik::inputter::state_t state;
    state.elapsed = state.step = 1.0 / 60;
    state.active = state.running = state.top = state.advancing = true;
    state.accept_input = accept;
    // `state` is a local, so the maker may point at it only during the dispatch; the pointer is
    // cleared right after and never outlives this call.
    core->maker->current = &state;
    core->inputters->dispatch(state);
    core->maker->current = nullptr;
    // A receiver claims the input by clearing accept_input. After step(false) this is true as
    // well, whoever took the input.
    claimed = !state.accept_input;
    plovik::draw::state_t draw_state(plovik::draw::root);
    draw_state.transform = plovik::graphic::identity_matrix();
    core->draws->predraw_all(draw_state);
    core->draws->draw_all(draw_state);
    menu2::CWidgets::DrawAll(menu2::GetRootWidgets());
    menu2::GetRootWidgets().AdvanceFrameNumbers();
    // Without this copy a key held down would look newly pressed on every frame. It comes after
    // the toolkit and the receivers have used both arrays.
    std::copy(std::begin(input->keys), std::end(input->keys), std::begin(input->keys_previous));
    // Emptied last, so that whatever was parked here during the frame outlives the dispatch and
    // the drawing.
    core->graveyard.clear();
  }
  void steps(int count) {
    for (int i = 0; i < count; ++i) step();
  }
  // Only writes the array; nothing sees the change until the next step. The high bit, 0x80, marks
  // a key as down.
  void key(uint8_t code, bool down = true) { input->keys[code] = down ? 0x80 : 0; }
  // A key goes down for a frame, then up for a frame.
  void tap(uint8_t code) {
    key(code);
    step();
    key(code, false);
    step();
  }

  // The text cells of a box's menu, top to bottom.
  static std::vector<std::string> rows(menu_t& menu) {
    // text_cell gives null past the last row, which ends the loop; flags() below walks the rows
    // the same way.
    std::vector<std::string> out;
    for (int32_t n = 0; menu.text_cell(n); ++n) out.push_back(menu.text_cell(n)->text);
    return out;
  }
  static std::vector<uint32_t> flags(menu_t& menu) {
    std::vector<uint32_t> out;
    for (int32_t n = 0; menu.text_cell(n); ++n) out.push_back(menu.text_cell(n)->flags);
    return out;
  }
  bool drawn(const menu_t* menu) {
    bool found = false;
    // Compares addresses alone, so a test can ask about a menu that its box has already let go, as
    // the notice test does after the box has ended.
    core->draws->for_each([&](plovik::draw::node_t& node) { found |= &node == menu; });
    return found;
  }

  std::shared_ptr<plovik::core::core_t> core;
  plovik::Interface::hud_sound_t saved_sound;
  std::vector<std::string> sounds;
  // Holds the result of the latest step only, so it must be read before another step runs.
  bool claimed = false;
};

// Each row gets two leading spaces and the flags 0x1A. A leading plus marks a choice row: the plus
// is removed, two spaces are added at the end too, and the flags become 0x41A with the centring
// bit. So "+W" gives "  W  " with 0x1041A. A closing line feed opens no further row, but an empty
// line in the middle keeps its own.
TEST_F(MsgboxTest, NoticeTextIsCutIntoRowsByWholeCharacters) {
  struct case_t {
    const char* name;
    std::string text;
    std::vector<std::string> rows;
    std::vector<uint32_t> flags;
  } cases[] = {
      {"CR LF and a closing LF", "A\r\nB\n", {"  A", "  B"}, {0x1A, 0x1A}},
      {"a choice row", "+W", {"  W  "}, {0x41A | kCentredRow}},
      {"tail without LF, empty middle line",
       "A\n\n+B",
       {"  A", "  ", "  B  "},
       {0x1A, 0x1A, 0x41A | kCentredRow}},
      {"a lone CR stays", "A\rB", {"  A\rB"}, {0x1A}},
      // A double-byte character stays whole: a full-width plus (0x81 0x7B) is
      // no choice mark, and 0x95 0x5C 0x8E 0xA6 is one row.
      {"double-byte characters",
       "\x81\x7BW\n\x95\x5C\x8E\xA6",
       {"  \x81\x7BW", "  \x95\x5C\x8E\xA6"},
       {0x1A, 0x1A}},
      // A lead byte cut off from its trail byte does not hide the line feed.
      {"a damaged character", "A\x81\n+B", {"  A\x81", "  B  "}, {0x1A, 0x41A | kCentredRow}},
  };
  for (const case_t& c : cases) {
    const auto box = plovik::Interface::open_notice(*core, c.text, {}).lock();
    ASSERT_TRUE(box) << c.name;
    EXPECT_EQ(rows(*box->menu), c.rows) << c.name;
    EXPECT_EQ(flags(*box->menu), c.flags) << c.name;
    // Ended here so that each case starts without the box of the one before.
    box->suicide();
  }
}

TEST_F(MsgboxTest, NoticeOpensOnTopWithTheCursorOnItsLastRow) {
  const auto box = plovik::Interface::open_notice(*core, "A\nB\nC", {}).lock();
  ASSERT_TRUE(box);
  menu_t& menu = *box->menu;
  EXPECT_EQ(menu.priority, plovik::Interface::kBoxDrawPriority);
  EXPECT_EQ(menu.depth, 1.0f);
  // The menu is a draw node and an input node at once; the cast picks the order it has among the
  // input receivers, which is separate from its draw priority.
  EXPECT_EQ(static_cast<plovik::inputter::node_t&>(menu).order, plovik::Interface::kBoxInputPriority);
  EXPECT_EQ(menu.font_height, 25);
  EXPECT_EQ(std::string(menu.icon_sheet_name.c_str()), "battle\\bt_icons16");
  EXPECT_EQ(menu.position.x, 640.0f);
  EXPECT_EQ(menu.position.y, 360.0f);
  EXPECT_TRUE(drawn(&menu));
  // Asked onto the last row; no row of a notice can be chosen, so the
  // toolkit leaves its cursor where it is.
  EXPECT_EQ(menu.pending_row, -1);
  EXPECT_FALSE(menu.first_refresh) << "no pointer placement at the first draw";
  // A notice has no row to choose, yet Enter must still be able to end it.
  EXPECT_TRUE(menu.toolkit().options().decide_without_cell);
  step();
  EXPECT_TRUE(sounds.empty()) << "nothing plays while it waits";
}

// The offset counts in half screen widths of 640 from the centre: 0.25 gives 640 + 160 = 800, and
// -0.5 gives 640 - 320 = 320. An offset of 0.0001 would come to 640.064 but has to land on exactly
// 640. The height stays at 360 throughout.
TEST_F(MsgboxTest, NoticeOffsetMovesItRightOfTheCentre) {
  struct case_t {
    float offset;
    float x;
  } cases[] = {{0.25f, 800.0f}, {-0.5f, 320.0f}, {0.0f, 640.0f}, {0.0001f, 640.0f}};
  for (const case_t& c : cases) {
    const auto box = plovik::Interface::make_notice(*core, c.offset, "A", {}).lock();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->menu->position.x, c.x) << c.offset;
    EXPECT_EQ(box->menu->position.y, 360.0f) << c.offset;
    box->suicide();
  }
}

TEST_F(MsgboxTest, EmptyNoticeOpensNothingAndNeverCallsBack) {
  int calls = 0;
  const int menus_before = menu_t::live_count();
  // The handle has expired already when the call returns, and the live count shows that no menu
  // was left behind. The callback must stay silent both at the opening and on a later Enter.
  const auto box = plovik::Interface::make_notice(*core, 0.0f, "", [&] { ++calls; });
  EXPECT_TRUE(box.expired());
  EXPECT_EQ(menu_t::live_count(), menus_before);
  // Battle text 99 does not exist: an empty notice too.
  EXPECT_TRUE(plovik::Interface::open_notice(*core, 99, [&] { ++calls; }).expired());
  tap(kEnter);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(sounds.empty());
}

// The plain notice takes the first entry of text 20, and the variant takes the entry at index 3
// counted from zero, which is "Third".
TEST_F(MsgboxTest, NoticeOfATextIdAndOfItsThirdVariant) {
  const auto plain = plovik::Interface::open_notice(*core, 20, {}).lock();
  const auto variant = plovik::Interface::open_notice_variant(*core, 20, {}).lock();
  ASSERT_TRUE(plain && variant);
  EXPECT_EQ(rows(*plain->menu), std::vector<std::string>{"  Twenty"});
  EXPECT_EQ(rows(*variant->menu), std::vector<std::string>{"  Third"});
}

TEST_F(MsgboxTest, NoticeEndsOnceOnDecideOrCancelAndHoldsTheInputBack) {
  struct case_t {
    uint8_t key;
    const char* sound;
  } cases[] = {{kEnter, "se001"}, {kEscape, "se002"}};
  for (const case_t& c : cases) {
    sounds.clear();
    // The box that ended in the previous case left the guard at 0.25, so it is cleared to make the
    // check below count for this case.
    core->maker->guard = 0;
    int calls = 0;
    const std::weak_ptr<notice_msgbox_t> weak = plovik::Interface::open_notice(*core, "A", [&] { ++calls; });
    // The caller's handle does not keep an ended box on the screen.
    const std::shared_ptr<notice_msgbox_t> held = weak.lock();
    const menu_t* menu = held->menu.get();
    // The box lives through a frame with no key down, so the press that follows is a fresh one.
    step();
    key(c.key);
    step();
    key(c.key, false);
    EXPECT_EQ(calls, 1) << c.sound;
    EXPECT_EQ(sounds, std::vector<std::string>{c.sound});
    EXPECT_TRUE(claimed) << "the closing key is taken";
    EXPECT_EQ(core->maker->guard, 0.25) << "the scene's input rests a moment";
    EXPECT_TRUE(core->maker->suppress_active);
    EXPECT_FALSE(held->owner) << "the core let it go";
    EXPECT_FALSE(held->menu);
    EXPECT_FALSE(drawn(menu));
    steps(2);
    // `held` still keeps the box object alive here, so this checks that an ended box ignores the
    // same key and does not call back a second time.
    tap(c.key);
    EXPECT_EQ(calls, 1) << "a box ends once";
  }
}

TEST_F(MsgboxTest, InputTakenBeforeTheBoxLeavesItOpen) {
  int calls = 0;
  const auto weak = plovik::Interface::open_notice(*core, "A", [&] { ++calls; });
  step();
  key(kEnter);
  // The Enter press arrives in a state already marked as taken, as if a receiver in front had used
  // it. The box must neither end nor remember the press for the two frames that follow.
  step(false);
  key(kEnter, false);
  steps(2);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(weak.expired());
}

// Row 0 is yes and row 1 is no, so a default of false starts on row 1. The question itself is not
// a row: it stands in the column header, padded with two spaces on both sides.
TEST_F(MsgboxTest, QueryStartsOnTheDefaultAnswersRow) {
  struct case_t {
    bool default_answer;
    int32_t row;
  } cases[] = {{false, 1}, {true, 0}};
  for (const case_t& c : cases) {
    const auto box = plovik::Interface::open_query(*core, "Q?", "", {}, c.default_answer).lock();
    ASSERT_TRUE(box);
    menu_t& menu = *box->menu;
    EXPECT_EQ(rows(menu), (std::vector<std::string>{"  Yes  ", "  No  "}));
    const menu2::CMenu2Item* caption = menu.toolkit().GetColumnHeader(0);
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text, "  Q?  ");
    // The starting row is only asked for at the opening; the toolkit's cursor is read after a
    // frame has run.
    step();
    EXPECT_EQ(menu.toolkit().GetCursor().row, c.row) << c.default_answer;
    box->suicide();
  }
  // A given label replaces the text of the yes row alone; the no row keeps battle text 16.
  const auto labelled = plovik::Interface::open_query(*core, "Q?", "Go", {}, true).lock();
  EXPECT_EQ(rows(*labelled->menu), (std::vector<std::string>{"  Go  ", "  No  "}));
}

// Escape answers no even when the cursor is on yes, and Enter answers by the row under the cursor.
// Y and N answer directly, whatever row the cursor is on. The sound follows the answer and not the
// key: se001 for yes and se002 for no, so Enter on the no row plays se002.
TEST_F(MsgboxTest, QueryAnswersByDecideCancelAndTheYAndNKeys) {
  struct case_t {
    const char* name;
    bool default_answer;
    uint8_t key;
    bool answer;
    const char* sound;
  } cases[] = {
      {"cancel", true, kEscape, false, "se002"},        {"decide on no", false, kEnter, false, "se002"},
      {"decide on yes", true, kEnter, true, "se001"},   {"Y over the no row", false, kY, true, "se001"},
      {"N over the yes row", true, kN, false, "se002"},
  };
  for (const case_t& c : cases) {
    sounds.clear();
    std::vector<bool> answers;
    const auto weak = plovik::Interface::open_query(
        *core, "Q?", "", [&](bool yes) { answers.push_back(yes); }, c.default_answer);
    step();
    key(c.key);
    step();
    key(c.key, false);
    // The answer may come some frames after the key, so up to five more are allowed before the
    // checks.
    for (int i = 0; i < 5 && answers.empty(); ++i) step();
    EXPECT_EQ(answers, std::vector<bool>{c.answer}) << c.name;
    EXPECT_EQ(sounds, std::vector<std::string>{c.sound}) << c.name;
    EXPECT_TRUE(weak.expired()) << c.name;
    tap(c.key);
    EXPECT_EQ(answers.size(), 1u) << c.name << ": once";
  }
}

TEST_F(MsgboxTest, YAndNWaitWhileAnotherListIsInFront) {
  std::vector<bool> answers;
  const auto query = plovik::Interface::open_query(
                         *core, "Q?", "", [&](bool yes) { answers.push_back(yes); }, true)
                         .lock();
  step();
  // A notice over the question takes the keys; Y means nothing to it.
  const auto notice = plovik::Interface::open_notice(*core, "A", {});
  step();
  tap(kY);
  // An answer can come frames after its key, so the empty list is only telling once these have
  // passed.
  steps(4);
  EXPECT_TRUE(answers.empty());
  EXPECT_FALSE(notice.expired());
}

// The camp has no battle screen: the facade's default opens these same boxes
// on the core it is given, the system layer's box only without one.
TEST_F(MsgboxTest, DefaultFacadeWithACoreOpensTheBattlesBoxes) {
  // The box makers and the system box hook are shared by the whole process; both are saved here
  // and restored at the end of the test.
  interface_t::box_makers_t saved_makers = interface_t::box_makers();
  auto saved_system_box = plovik::Interface::message_box_hooks().show;
  int system_boxes = 0;
  // Stands in for the system layer's box: it counts the calls and returns an empty handle, so no
  // real dialog opens. The count must stay at zero until the call with a null core.
  plovik::Interface::message_box_hooks().show = [&](const std::string&, bool, std::function<void(bool)>) {
    ++system_boxes;
    return std::shared_ptr<void>();
  };
  interface_t::box_makers() = plovik::Interface::battle_box_makers();

  int done = 0;
  const int menus_before = menu_t::live_count();
  std::shared_ptr<void> notice = plovik::Interface::open_notice(core.get(), "Saved", [&] { ++done; });
  ASSERT_TRUE(notice);
  EXPECT_EQ(menu_t::live_count(), menus_before + 1);
  step();
  tap(kEnter);
  EXPECT_EQ(done, 1);
  steps(2);
  EXPECT_EQ(menu_t::live_count(), menus_before) << "the handle kept does not keep the menu";

  // A delayed notice opens once the core has run for the delay.
  std::shared_ptr<void> later = plovik::Interface::open_notice(core.get(), "Later", {}, 0.5);
  plovik::inputter::state_t running;
  running.elapsed = running.step = 0.25;
  running.running = true;
  // step() does not run the advancers, so the delay moves on only through these calls. After the
  // first, 0.25 of the 0.5 has passed and nothing is open; the second reaches 0.5 and the box
  // appears.
  core->advancers->advance_all(running);
  EXPECT_EQ(menu_t::live_count(), menus_before);
  core->advancers->advance_all(running);
  EXPECT_EQ(menu_t::live_count(), menus_before + 1);
  step();
  tap(kEscape);
  steps(2);
  EXPECT_EQ(menu_t::live_count(), menus_before);

  std::vector<bool> answers;
  // Held weakly, so that the check below shows the core itself keeps the question open.
  const std::weak_ptr<void> query =
      plovik::Interface::open_query(core.get(), "Suspend?", [&](bool yes) { answers.push_back(yes); });
  EXPECT_FALSE(query.expired());
  step();
  tap(kY);
  for (int i = 0; i < 5 && answers.empty(); ++i) step();
  EXPECT_EQ(answers, std::vector<bool>{true});

  plovik::Interface::open_notice(nullptr, "No core", {});
  EXPECT_EQ(system_boxes, 1);

  interface_t::box_makers() = saved_makers;
  plovik::Interface::message_box_hooks().show = saved_system_box;
}

}  // namespace msgbox_test
