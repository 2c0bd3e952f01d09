// The message boxes: styles to buttons and results, cancels, default buttons,
// accelerator keys and Space on the layer's tick, the lines of the text, the
// native form, and the answer's order against the registry and listeners.
#include "system/sysmenu/messagebox.h"

#include <gtest/gtest.h>

#include "app/app_globals.h"
#include "platform/base/text_codec.h"
#include "sysmenu_fixture.h"
#include "system/sysmenu/sysmenu_wiring.h"
#include "system/sysmenu/system_menu.h"

namespace messagebox_test {

using namespace sysmenu_test;
using toplevel_test::heard;
using toplevel_test::heard_t;

// Literals in these tests are UTF-8, while the menus hold code page 932.
std::string sjis(const char* utf8) { return platform::utf8_to_cp932(utf8); }

class MessageBox : public sysmenu_fixture_t {
 protected:
  // Builds a box, registers it and runs one frame, so it can take keys from the next. The registry
  // holds its own reference, so a test that wants to see the box destroyed must not keep the
  // returned one.
  std::shared_ptr<messagebox_t> show(UINT style, const char* text = "line one\r\nline two") {
    const std::string body = text ? sjis(text) : std::string();
    auto box = std::make_shared<messagebox_t>(true, text ? body.c_str() : nullptr, nullptr, style,
                                              [this](int result) {
                                                answers.push_back(result);
                                                // Counted inside the callback, which shows whether
                                                // the box had left the registry by then.
                                                open_when_answered = toplevel_menu_count();
                                              });
    register_toplevel_menu(box);
    frame();
    return box;
  }
  std::vector<std::pair<std::string, int32_t>> items(const messagebox_t& box) {
    std::vector<std::pair<std::string, int32_t>> out;
    for (const auto& item : box.menu()->GetCurrentColumn())
      out.emplace_back(platform::cp932_to_utf8(item->text), system_item_value(*item));
    return out;
  }

  std::vector<int> answers;
  size_t open_when_answered = 99;
};

TEST_F(MessageBox, StylesGiveButtonsCancelsAndDefaults) {
  using buttons_t = std::vector<std::pair<std::string, int32_t>>;
  struct row_t {
    UINT style;
    buttons_t buttons;
    int cancel;  // -1: the cancel does nothing
  };
  // Styles and results follow the Win32 MessageBox numbers, as in style 4 for yes and no with
  // results 6 and 7. Styles 7 and 15 fall back to a single OK. In the box with yes, no and cancel,
  // Escape answers 7, not the 2 of its cancel button.
  const row_t rows[] = {
      {1, {{"ＯＫ", 1}, {"キャンセル", 2}}, 2},
      {2, {{"中止", 3}, {"再試行", 4}, {"無視", 5}}, -1},
      {3, {{"はい", 6}, {"いいえ", 7}, {"キャンセル", 2}}, 7},
      {4, {{"はい", 6}, {"いいえ", 7}}, 7},
      {5, {{"再試行", 4}, {"キャンセル", 2}}, 2},
      {6, {{"キャンセル", 2}, {"再実行", 10}, {"続行", 11}}, 2},
      {7, {{"ＯＫ", 1}}, -1},
      {15, {{"ＯＫ", 1}}, -1},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.style);
    for (UINT default_code = 0; default_code < 4; ++default_code) {
      answers.clear();
      const auto box = show(row.style | default_code << 8);
      buttons_t expected{{"line one", 0}, {"line two", 0}};
      expected.insert(expected.end(), row.buttons.begin(), row.buttons.end());
      EXPECT_EQ(items(*box), expected);
      // Rows 0 and 1 are text, so the buttons start at row 2. A code past the last button is held
      // to it: code 3 with two buttons gives 2 + min(3, 1) = row 3.
      const int want_row = 2 + static_cast<int>(std::min<size_t>(default_code, row.buttons.size() - 1));
      EXPECT_EQ(box->menu()->GetCursor().row, want_row) << "default code " << default_code;
      tap(DIK_ESCAPE);
      EXPECT_EQ(answers, row.cancel < 0 ? std::vector<int>{} : std::vector<int>{row.cancel});
      // Where the cancel does nothing the box is still open, and it must go before the next one is
      // shown.
      close_all_toplevel_menus();
    }
  }
}

TEST_F(MessageBox, DecidingAButtonAnswersItsValueAfterTheBoxLeft) {
  add_toplevel_listener(toplevel_test::record, toplevel_test::core(1));
  // Holding a weak pointer leaves the registry as owner, so the expiry checked below shows that
  // answering released the box.
  const std::weak_ptr<messagebox_t> box = show(4 | 0x100);  // YES/NO, "いいえ" first
  tap(DIK_RETURN);
  EXPECT_EQ(answers, std::vector<int>{7});
  EXPECT_EQ(open_when_answered, 0u) << "the callback runs after the box left the registry";
  EXPECT_EQ(events, (std::vector<std::string>{"read mouse", "se002"}));
  EXPECT_EQ(heard(), (std::vector<heard_t>{{true, false, 1}, {false, false, 1}}));
  EXPECT_TRUE(box.expired());

  // A box still held elsewhere answers once only.
  answers.clear();
  events.clear();
  // The shared pointer keeps the box alive after it left the registry, so a second finish can
  // reach it. The first answer stands.
  const auto held = show(4);
  held->finish(6);
  held->finish(7);
  EXPECT_EQ(answers, std::vector<int>{6});
  EXPECT_EQ(events, (std::vector<std::string>{"read mouse"}));
}

TEST_F(MessageBox, AnOkBoxIsChosenByItsLinesAndAQuietCancelMakesNoSound) {
  show(0, "only\n\nlines");
  {
    // The reference sits in a block of its own because the key below closes the box, and its menu
    // goes with it.
    const auto& column = toplevel_menus().front()->menu()->GetCurrentColumn();
    ASSERT_EQ(column.size(), 2u) << "the empty line is dropped";
    // Style 0 has no button row. Its text lines are themselves the choice and take the choice
    // colour.
    EXPECT_EQ(column[0]->colors[0], kMessageLineChoice);
  }
  tap(DIK_ESCAPE);
  // For style 0 Escape counts as OK, unlike styles 7 and 15, where it does nothing.
  EXPECT_EQ(answers, std::vector<int>{1});

  events.clear();
  answers.clear();
  const auto box = show(1 | kMessageBoxQuietCancel);
  EXPECT_EQ(box->menu()->GetCurrentColumn()[0]->colors[0], kMessageLineText);
  tap(DIK_ESCAPE);
  EXPECT_EQ(answers, std::vector<int>{2});
  EXPECT_EQ(events, (std::vector<std::string>{"read mouse"}));
}

TEST_F(MessageBox, TheTextLinesCannotBeChosenInABoxWithButtons) {
  const auto box = show(1);
  // The buttons are rows 2 and 3 and the cursor starts on 2, so two steps up would reach row 0 if
  // text could be chosen.
  tap(DIK_UP);
  tap(DIK_UP);
  EXPECT_GE(box->menu()->GetCursor().row, 2) << "the cursor skips the text lines";
  box->on_decide(*box->menu(), true, nullptr);
  const menu2::cell_t outside{0, 9};
  box->on_decide(*box->menu(), true, &outside);
  EXPECT_TRUE(answers.empty()) << "no cell, or a row outside the list, does nothing";
}

TEST_F(MessageBox, AClickOnAButtonAnswersIt) {
  // The pointer stays where the test puts it (no glide onto the cursor cell).
  const bool glide = AppSettings.CursorAutoMove;
  AppSettings.CursorAutoMove = false;
  const auto box = show(2);
  // The click takes the box out of the registry, but the local pointer keeps it alive and this
  // reference good.
  menu2::CMenu2& menu = *box->menu();
  // The recording device measures no text: the menu gets a size of its own.
  menu.SetCellSize(200.0f, 24.0f);
  menu.SetSize(220.0f, 140.0f);
  frame();
  const menu2::SRectF cell = menu.GetCellRect({0, 3});  // "再試行"
  const int32_t x = static_cast<int32_t>((cell.left + cell.right) / 2);
  const int32_t y = static_cast<int32_t>((cell.top + cell.bottom) / 2);
  menu.OnInput(menu2::SInputEvent{menu2::INPUT_MOUSE_MOVE, 0, x, y}, 0);
  EXPECT_EQ(menu.GetCursor().row, 3) << "the pointer moved the cursor";
  // A click is a press followed by a release at the same point, and the press flag is set in the
  // first event alone.
  menu.OnInput(menu2::SInputEvent{menu2::INPUT_CLICK, menu2::kInputPress, x, y}, 0);
  menu.OnInput(menu2::SInputEvent{menu2::INPUT_CLICK, 0, x, y}, 0);
  AppSettings.CursorAutoMove = glide;
  EXPECT_EQ(answers, std::vector<int>{4});
}

TEST_F(MessageBox, AcceleratorKeysCountOnlyFreshPresses) {
  press(21);  // Y held while the box opens
  show(4);
  // Neither the first tick that sees the held key nor the one after it may count as a press.
  tick();
  tick();
  EXPECT_TRUE(answers.empty());
  // The box has to see the key up in one tick before it can count as pressed again.
  press(21, false);
  tick();
  press(21);
  press(46);  // C: no such button here
  tick();
  EXPECT_EQ(answers, std::vector<int>{6});
  press(21, false);
  press(46, false);

  // A key whose button the box lacks does nothing; the key table is shared.
  answers.clear();
  show(1);
  press(23);  // I: ignore
  tick();
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(messagebox_key_states()[2], kKeyHeld) << "the state of I after the press was read";
  press(23, false);
}

TEST_F(MessageBox, SpaceDecidesOnlyWhereItWentDown) {
  const auto box = show(3);
  press(DIK_SPACE);
  tick();
  // The buttons are rows 2 to 4, so Space goes down on "はい" and comes up on "いいえ". Press and
  // release each get a tick, as keys are read there.
  box->menu()->SetCursorCell(0, 3);
  press(DIK_SPACE, false);
  tick();
  EXPECT_TRUE(answers.empty()) << "released on another button";
  press(DIK_SPACE);
  tick();
  press(DIK_SPACE, false);
  tick();
  EXPECT_EQ(answers, std::vector<int>{7});
}

TEST_F(MessageBox, ANativeBoxIsShownWhileAMovieOrTheNativeFlagIsOn) {
  for (const bool by_movie : {true, false}) {
    SCOPED_TRACE(by_movie);
    answers.clear();
    posted.clear();
    native_calls.clear();
    movie = by_movie;
    // The two causes are tested apart: a movie with no flags set, then flag 7 with no movie.
    flags = by_movie ? 0 : 1u << 7;
    native_answer = 6;
    const auto box = show(4, nullptr);
    ASSERT_EQ(native_calls.size(), 1u);
    // A null text reaches the native box as an empty string, and a null caption as the default
    // title.
    EXPECT_EQ(native_calls[0].text, "");
    EXPECT_EQ(native_calls[0].caption, sjis("お知らせ"));
    EXPECT_EQ(native_calls[0].style, 4u);
    EXPECT_TRUE(box->native());
    EXPECT_TRUE(box->menu()->GetCurrentColumn().empty());
    // The native call has already returned 6, but the box just posts a message. The callback waits
    // until that message is dispatched.
    EXPECT_EQ(posted, (std::vector<posted_t>{{kMessageNativeBoxAnswered, 0, 0}}));
    box->on_decide(*box->menu(), false, nullptr);
    EXPECT_TRUE(answers.empty()) << "the answer comes with 1110 only";
    // False means the message stops here and is not passed on. Dispatching it delivers the 6 and
    // closes the box.
    EXPECT_FALSE(find_toplevel()->dispatch_message(nullptr, kMessageNativeBoxAnswered, 0, 0));
    EXPECT_EQ(answers, std::vector<int>{6});
    EXPECT_EQ(toplevel_menu_count(), 0u);
  }
}

TEST_F(MessageBox, TheQuitBoxIsTold) {
  auto box = std::make_shared<end_messagebox_t>(true, "q", nullptr, 4, nullptr);
  register_toplevel_menu(box);
  EXPECT_TRUE(is_end_messagebox_open());
  EXPECT_TRUE(is_messagebox_open());
  box->finish(6);  // no callback: nothing to call
  EXPECT_FALSE(is_messagebox_open());
}

TEST(MessageBoxLines, SplitAtBreaksAndCutAtACharacterBoundary) {
  // Each of the three kinds of break splits the text, and empty lines are dropped. A null text
  // gives one line holding a space, an empty text gives none.
  EXPECT_EQ(messagebox_lines("a\r\n\r\nb\rc\n"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(messagebox_lines(nullptr), (std::vector<std::string>{" "}));
  EXPECT_EQ(messagebox_lines(""), (std::vector<std::string>{}));
  const std::string kanji = sjis("漢");
  ASSERT_EQ(kanji.size(), 2u);
  struct row_t {
    std::string line;
    size_t kept;
  };
  // A line keeps at most 4095 bytes and a two-byte character is not split: 4094 + 2 = 4096 is one
  // too many, so the character goes, while 4093 + 2 = 4095 just fits.
  const row_t rows[] = {
      {std::string(4095, 'x'), 4095},
      {std::string(4096, 'x'), 4095},
      {std::string(9000, 'x'), 4095},
      {std::string(4094, 'x') + kanji, 4094},  // the character would not fit whole
      {std::string(4093, 'x') + kanji, 4095},
      {std::string(4093, 'x') + kanji + "y", 4095},
  };
  for (const row_t& row : rows) {
    const auto lines = messagebox_lines((row.line + "\nnext").c_str());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], row.line.substr(0, row.kept)) << row.line.size();
    EXPECT_EQ(lines[1], "next") << "the cut stays within its line";
  }
}

}  // namespace

namespace messagebox_test {

// The camp's notices and questions until the battle screen shows its own.
TEST_F(MessageBox, CampNoticesAndQuestionsAreInWindowBoxes) {
  struct case_t {
    bool question;
    int result;
    std::vector<std::pair<std::string, int32_t>> items;
    bool yes;
  } cases[] = {
      {false, kAnswerOk, {{"Rank up", 0}}, true},
      {false, kAnswerCancel, {{"Rank up", 0}}, false},
      {true, kAnswerYes, {{"Rank up", 0}, {"はい", 6}, {"いいえ", 7}}, true},
      {true, kAnswerNo, {{"Rank up", 0}, {"はい", 6}, {"いいえ", 7}}, false},
  };
  for (const case_t& c : cases) {
    std::vector<bool> heard_answers;
    // The caller gets an untyped handle to the same box the registry holds.
    std::shared_ptr<void> handle =
        show_camp_message_box("Rank up", c.question, [&](bool yes) { heard_answers.push_back(yes); });
    ASSERT_EQ(toplevel_menu_count(), 1u);
    auto box = std::dynamic_pointer_cast<messagebox_t>(toplevel_menus().front());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(handle, std::static_pointer_cast<void>(box));
    EXPECT_EQ(box->kind(), toplevel_kind_t::messagebox);
    EXPECT_FALSE(box->system_menu());
    frame();
    // A notice has no button rows and is chosen by its text line, while a question adds the yes
    // and no buttons.
    EXPECT_EQ(items(*box), c.items);
    // In a notice OK is heard as true and cancel as false; in a question yes and no take those
    // parts.
    box->finish(c.result);
    EXPECT_EQ(heard_answers, std::vector<bool>{c.yes});
    EXPECT_EQ(toplevel_menu_count(), 0u);
  }
}

}  // namespace
