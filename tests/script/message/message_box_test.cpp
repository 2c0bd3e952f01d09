// The scenario message box: its pieces and their kinds, the cut at the
// buffer's end, the backlog entry without picture codes, and the events that
// close it or open the backlog.
#include "script/message/message_box.h"

#include <string>
#include <vector>

#include "../../menu/list_menu_fixture.h"
#include "app/app_globals.h"
#include "app/frame/process.h"
#include "script/backlog/backlog.h"
#include "script/scenario_state.h"

namespace message_box_test {

class MessageBoxTest : public list_menu_test::list_menu_fixture_t {
 protected:
  void SetUp() override {
    list_menu_fixture_t::SetUp();
    Scenario() = ScenarioRunState{};
    DestroyBacklog();
    MessageFontHeight = 20;
  }
  void TearDown() override {
    CMenu::DeleteAll();
    DestroyBacklog();
    CProcess::PopAll();
    Scenario() = ScenarioRunState{};
    list_menu_fixture_t::TearDown();
  }
};

TEST(MessageBoxText, PiecesAndTheBufferEnd) {
  EXPECT_EQ(MessageBoxPieces("*first/second\r\n\n+third//"),
            (std::vector<std::string>{"*first", "second", "+third"}));
  EXPECT_TRUE(MessageBoxPieces("/\r\n").empty());
  EXPECT_TRUE(MessageBoxPieces(nullptr).empty());

  // A double-byte character across the 4095th byte is left out whole.
  std::string long_text(4094, 'a');
  long_text += "\x82\xa0";  // one CP932 character
  long_text += "tail";
  const std::vector<std::string> pieces = MessageBoxPieces(long_text.c_str());
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0], std::string(4094, 'a'));
  // A trail byte that looks like "/" does not split a character.
  EXPECT_EQ(MessageBoxPieces("\x83\x5c/x"), (std::vector<std::string>{"\x83\x5c", "x"}));

  EXPECT_EQ(WithoutPictureCodes("a{01}b{02}c"), "abc");
  EXPECT_EQ(WithoutPictureCodes("a{01b"), "a");
}

TEST_F(MessageBoxTest, ItemsTheirKindsAndTheBacklogEntry) {
  CMenu* box = Script_Message(300, "*Notice/second {0a}word\n+centre", true);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->rows.size(), 3u);
  EXPECT_EQ(box->rows[0]->text, "Notice");
  EXPECT_EQ(box->rows[0]->flags, 10);
  EXPECT_EQ(box->rows[0]->color, 0xff0090ffu);
  EXPECT_EQ(box->rows[1]->text, "second {0a}word");
  EXPECT_EQ(box->rows[1]->flags, 2);
  EXPECT_EQ(box->rows[1]->color, 0xFFFFFFFFu);
  EXPECT_EQ(box->rows[2]->text, "centre");
  EXPECT_EQ(box->rows[2]->flags, 6);
  EXPECT_EQ(box->flags & kMenuModal, kMenuModal);
  EXPECT_EQ(CMenu::Active(), box);
  ASSERT_EQ(GetBacklog().entries.size(), 1u);
  EXPECT_EQ(GetBacklog().entries[0]->lines, std::vector<std::string>{"Notice\nsecond word\ncentre\n"});
}

TEST_F(MessageBoxTest, ClosingWaitsForTheCooldownAndGivesTheFocusBack) {
  CMenu* parent = Script_Message(100, "parent", false);
  ASSERT_NE(parent, nullptr);
  CMenu* box = Script_Message(300, "child", false);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->user_data, parent);
  Scenario().input_cooldown = 0.1;
  EXPECT_EQ(MessageBoxEvent(box, kMenuDecide, 0, parent), 0);
  EXPECT_TRUE(CMenu::IsAlive(box));
  Scenario().input_cooldown = 0;
  parent->Deactivate();
  EXPECT_EQ(MessageBoxEvent(box, kMenuCancel, 0, parent), 1);
  EXPECT_FALSE(CMenu::IsAlive(box));
  EXPECT_EQ(CMenu::Active(), parent);
}

TEST_F(MessageBoxTest, TheWheelAndUpOpenTheBacklogWhichHoldsTheBox) {
  new CProcess("Script");
  CMenu* box = Script_Message(300, "one/two", false);
  ASSERT_NE(box, nullptr);
  MessageBoxEvent(box, kMenuUp, 1, nullptr);
  EXPECT_FALSE(GetBacklog().window) << "only from the first row";
  MessageBoxEvent(box, kMenuWheel, -1, nullptr);
  ASSERT_TRUE(GetBacklog().IsWindowOpen());
  // While the backlog is open the box stays.
  EXPECT_EQ(MessageBoxEvent(box, kMenuDecide, 0, nullptr), 0);
  EXPECT_EQ(MessageBoxEvent(box, kMenuWheel, 1, nullptr), 0);
  GetBacklog().CloseWindow();
  Scenario().input_cooldown = 0;
  EXPECT_EQ(MessageBoxEvent(box, kMenuDown, 0, nullptr), 0) << "not on the last row";
  EXPECT_EQ(MessageBoxEvent(box, kMenuDown, 1, nullptr), 1);
  EXPECT_FALSE(CMenu::IsAlive(box));
}

}  // namespace message_box_test
