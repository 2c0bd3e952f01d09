// Loading what was saved along the sample's road, every way a save is made:
// the message bar's SAVE on the page after the night fell, the window menu
// and the automatic slot at the choice, a quick save on the town's page, the
// window menu in the shop after a potion was bought, the system menu on the
// page before the stars, and the scene's own save of the second slot. The
// player then returns to the title and loads each save through つづきから:
// the scene stands with its pictures (not a black screen), the message
// window holds the one page it held, and the money and the bag are as they
// were at the moment of saving.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/camp_link.h"
#include "camp/camp_entry.h"
#include "camp/facilities/facilities.h"
#include "camp/menus/command_menu.h"
#include "camp/trade/shop_menus.h"
#include "data/inventory.h"
#include "data/script_variables.h"
#include "framework/graphics/d3d_application.h"
#include "framework/sound/music.h"
#include "menu/menu.h"
#include "party_camp.h"
#include "platform/base/text_codec.h"
#include "platform/win32/virtual_keys.h"
#include "road_support.h"
#include "script/choices/scenario_link.h"
#include "script/choices/select_menu.h"
#include "script/host/script_vars.h"
#include "script/message/message_window_view.h"
#include "script/scenario_state.h"
#include "script/scene/scene.h"
#include "script/text/text_layout.h"
#include "slot_menus.h"
#include "support/back_buffer.h"
#include "system/save/save_slots.h"
#include "system/saveload/save_menus.h"
#include "system/sysmenu/messagebox.h"
#include "system/sysmenu/system_menu.h"
#include "widget/menu/menu.h"

void register_camp();

namespace load_scene_road_test {

namespace camp = plovik::camp;

constexpr int kFrameLimit = 9000;
// A loaded game is looked at once its page or its choice's question stands
// whole; one loaded without either (the scene's own save) after this many
// frames.
constexpr int kLoadedFrames = 90;
constexpr int32_t kPotion = 0x02000001;
constexpr int32_t kTown = 2;  // the third place of the choice
const char* const kNightPage = "クリック、Enter、ホイールで次へ進む。";
const char* const kTownPage = "街を歩こう。";
const char* const kRecordPage = "ここまでの旅を 002 番に記録する。";

enum class way_t { message_bar, window_menu, automatic, quick_save, system_menu, script };

// One save and what its load showed.
struct save_case_t {
  const char* what = "";
  way_t way = way_t::message_bar;
  int32_t slot = -1;      // the automatic slot is filled in when saved
  bool portraits = true;  // the portrait and the model stand on the saved page
  // At the moment of saving.
  bool saved = false;
  std::string page;
  bool choice = false;
  int32_t money = -1, potions = -1;
  bool music = false;  // the music plays
  // After the load.
  bool loaded = false;
  std::string loaded_page;
  std::string loaded_window;  // what the message window holds (UTF-8)
  bool loaded_choice = false;
  int32_t loaded_money = -1, loaded_potions = -1;
  double sky_lit = 0;  // share of the sky's pixels that show the night
  bool night = false, star = false;
  int portraits_seen = 0, models_seen = 0;
  bool loaded_music = false;
  bool camp_open = false;  // a camp the replay passed over stands open
};

std::vector<save_case_t> cases;

// The message window's text as drawn since the window was last cleared for
// a new page (name lines included), in code page 932.
class window_text_t final : public glyph_sink_t {
 public:
  void DrawGlyphs(int32_t x, int32_t y, layout_font_t& font, D3DCOLOR colour, D3DCOLOR* colour_state,
                  std::string_view text) override {
    drawn.append(text);
    inner->DrawGlyphs(x, y, font, colour, colour_state, text);
  }
  void ClearText() override {
    drawn.clear();
    inner->ClearText();
  }
  bool Begin() override { return inner->Begin(); }

  glyph_sink_t* inner = nullptr;
  std::string drawn;
};
window_text_t window_text;

// Every text the road's windows show.
const char* const kTexts[] = {
    "ようこそ、ここは試しの場。",         kNightPage,     "ここに立って……", "左へ寄る。",
    "わたしは動いて、話すこともできる。", "どこへ行く？", kTownPage,        kRecordPage};

save_case_t make_case(const char* what, way_t way, int32_t slot, bool portraits = true) {
  save_case_t c;
  c.what = what;
  c.way = way;
  c.slot = slot;
  c.portraits = portraits;
  return c;
}

void reset_cases() {
  cases = {
      make_case("the message bar's SAVE after the night fell", way_t::message_bar, 10, false),
      make_case("the window menu at the choice", way_t::window_menu, 11),
      make_case("the automatic slot at the choice", way_t::automatic, -1),
      make_case("a quick save on the town's page", way_t::quick_save, 0),
      make_case("the window menu in the shop after buying", way_t::window_menu, 12),
      make_case("the system menu before the stars", way_t::system_menu, 13),
      make_case("the scene's own save of the second slot", way_t::script, 1),
  };
}

save_case_t& of_way(way_t way, size_t nth = 0) {
  for (save_case_t& c : cases)
    if (c.way == way && nth-- == 0) return c;
  return cases.front();
}

struct road_t {
  int frames = 0;
  int phase = 0;
  int wait = 0;
  size_t loading = 0;  // the case being loaded
  std::vector<std::string> boxes;
  bool bought = false;
  int loaded_frames = 0;  // frames the loaded game has stood without a whole page
};
road_t road;

std::string page_text() { return platform::cp932_to_utf8(Snapshot().page_text); }

int32_t potions() {
  int32_t n = 0;
  for (const plovik::data::item_t& item : plovik::data::bag())
    if (item.id == kPotion) n += item.count();
  return n;
}

int32_t money() { return plovik::data::get_ivalue(plovik::data::kMoney); }

void note_saved(save_case_t& c) {
  c.page = page_text();
  c.choice = ChoiceState().choice_shown;
  c.money = money();
  c.potions = potions();
  c.music = MusicRunning();
}

// True once the page stands whole; asks for the rest of it until then.
bool page_stands(const char* text) {
  if (!Scenario().message_wait || page_text() != text) return false;
  if (AreAllGlyphsRevealed()) return true;
  sample_road::advance = true;
  return false;
}

// Answers the front box when there is one; false otherwise.
bool answer_box(int result) {
  std::string line;
  if (!sample_road::answer_front_box(result, &line)) return false;
  road.boxes.push_back(line);
  return true;
}

save_load_menu2_t* front_menu() { return sample_road::open_slot_menu(); }
using sample_road::decide_slot;
using sample_road::top_camp_menu;

// Buys one potion from the goods list; true when done.
bool buy_potion(camp::command_menu_t& commands) {
  auto list = sample_road::decide_camp_row(commands, camp::kGoodsCommand, kPotion);
  auto quantities = camp::current_trade_menu().lock();
  if (!list || !quantities || !camp::quantities_listed()) return false;
  sample_road::decide_in_camp(*quantities, any::CAny(int64_t{1}));
  return true;
}

bool decide_system_save() {
  for (const auto& menu : toplevel_menus()) {
    if (menu->kind() != toplevel_kind_t::system_menu) continue;
    menu2::CMenu2& list = *menu->menu();
    const auto& column = list.GetCurrentColumn();
    for (int row = 0; row < static_cast<int>(column.size()); ++row) {
      if (system_item_value(*column[static_cast<size_t>(row)]) != kSystemMenuSave) continue;
      const menu2::cell_t cell{0, row};
      list.Decide(true, &cell, false);
      return true;
    }
  }
  return false;
}

void post_command(UINT command) { PostMessageA(g_MainWindow, WM_COMMAND, command, 0); }

// What the loaded game shows.
void look(save_case_t& c) {
  c.loaded = true;
  c.loaded_page = page_text();
  c.loaded_window = platform::cp932_to_utf8(window_text.drawn);
  c.loaded_choice = ChoiceState().choice_shown;
  c.loaded_money = money();
  c.loaded_potions = potions();
  c.night = FindLayer("night") != nullptr;
  c.star = FindSprite("star") != nullptr;
  for (const auto& entry : SceneList()) {
    c.portraits_seen += entry->kind == kSceneFixedLayer ? 1 : 0;
    c.models_seen += entry->kind == kSceneStandingModel ? 1 : 0;
  }
  c.loaded_music = MusicRunning();
  c.camp_open = camp::running_system() != nullptr;
  // A band of the sky, below any letterbox bar, beside the portraits' heads:
  // the night's blue, not black.
  UINT width = 0;
  const std::vector<D3DCOLOR> pixels = test_support::ReadBackBuffer(g_D3DApp->device, &width);
  size_t sky = 0, lit = 0;
  for (size_t y = 180; width && y < 240 && (y + 1) * width <= pixels.size(); ++y)
    for (size_t x = 0; x < width; ++x, ++sky) lit += (pixels[y * width + x] & 0xFF) >= 60 ? 1 : 0;
  c.sky_lit = sky ? static_cast<double>(lit) / static_cast<double>(sky) : 0;
}

// The saving road, then one load after another from the title.
void after_drawing() {
  road_t& r = road;
  if (++r.frames == 1) {
    register_camp();
    window_text.inner = &MessageGlyphSink();
    SetMessageGlyphSink(&window_text);
  }
  if (r.wait > 0) {
    --r.wait;
    return;
  }
  const ScenarioRunState& state = Scenario();
  camp::system_t* running = camp::running_system();
  auto* facility = running ? running->facilitator.get() : nullptr;
  switch (r.phase) {
    case 0:  // the page after the night fell: the message bar's SAVE
      if (sample_road::leave_party_camp()) {
        r.wait = 10;
      } else if (page_stands(kNightPage)) {
        note_saved(of_way(way_t::message_bar));
        if (open_save_menu(false, false)) r.phase = 1;
        r.wait = 10;
      } else if (state.message_wait && page_text() != kNightPage) {
        sample_road::advance = true;
      }
      break;
    case 1:
      if (save_load_menu2_t* menu = front_menu()) {
        decide_slot(*menu, of_way(way_t::message_bar).slot);
        r.phase = 2;
      }
      break;
    case 2:  // the notice; on to the choice
      if (answer_box(kAnswerOk)) {
        of_way(way_t::message_bar).saved = true;
        sample_road::advance = true;
        r.phase = 3;
        r.wait = 5;
      }
      break;
    case 3:  // the choice: its automatic save, and the window menu's
      if (ChoiceState().choice_shown && dynamic_cast<CSelectMenu*>(CMenu::Active())) {
        save_case_t& automatic = of_way(way_t::automatic);
        automatic.slot = AutoSlotState().current;
        note_saved(automatic);
        automatic.saved = automatic.slot >= 100;
        note_saved(of_way(way_t::window_menu));
        post_command(kCmdSaveFirst + static_cast<UINT>(of_way(way_t::window_menu).slot));
        r.phase = 4;
        r.wait = 5;
      } else if (state.message_wait) {
        sample_road::advance = true;
      }
      break;
    case 4:  // the notice; the town
      if (answer_box(kAnswerOk)) {
        of_way(way_t::window_menu).saved = true;
        r.phase = 5;
        r.wait = 5;
      }
      break;
    case 5:
      if (auto* choice = dynamic_cast<CSelectMenu*>(CMenu::Active())) {
        choice->Notify(kMenuDecide, kTown);
        r.phase = 6;
      }
      break;
    case 6:  // the town's page: a quick save (no question, no notice)
      if (page_stands(kTownPage)) {
        note_saved(of_way(way_t::quick_save));
        post_command(kCmdQuickSave);
        r.phase = 7;
        r.wait = 10;
      } else if (state.message_wait) {
        sample_road::advance = true;
      }
      break;
    case 7:
      of_way(way_t::quick_save).saved = save_slot_table()[0].used != 0;
      sample_road::advance = true;
      r.phase = 8;
      break;
    case 8:  // the shop: a potion, then the window menu
      if (dynamic_cast<camp::shop_t*>(facility)) {
        if (auto commands = std::dynamic_pointer_cast<camp::command_menu_t>(top_camp_menu())) {
          r.bought = buy_potion(*commands);
          save_case_t& shop = of_way(way_t::window_menu, 1);
          note_saved(shop);
          post_command(kCmdSaveFirst + static_cast<UINT>(shop.slot));
          r.phase = 9;
          r.wait = 5;
        }
      } else if (state.message_wait) {
        sample_road::advance = true;
      }
      break;
    case 9:
      if (answer_box(kAnswerOk)) {
        of_way(way_t::window_menu, 1).saved = true;
        r.phase = 10;
      }
      break;
    case 10:  // every facility is left; the page before the stars: the system menu
      if (facility) {
        if (auto menu = top_camp_menu()) {
          sample_road::leave_camp(*menu);
          r.wait = 10;
        }
      } else if (page_stands(kRecordPage)) {
        note_saved(of_way(way_t::system_menu));
        PostMessageA(g_MainWindow, WM_KEYDOWN, VK_F6, 0);
        PostMessageA(g_MainWindow, WM_KEYUP, VK_F6, 0);
        r.phase = 11;
        r.wait = 10;
      } else if (state.message_wait) {
        sample_road::advance = true;
      }
      break;
    case 11:
      if (decide_system_save()) {
        r.phase = 12;
        r.wait = 10;
      }
      break;
    case 12:
      if (save_load_menu2_t* menu = front_menu()) {
        decide_slot(*menu, of_way(way_t::system_menu).slot);
        r.phase = 13;
      }
      break;
    case 13:  // the notice; the page goes on to the scene's own save
      if (answer_box(kAnswerOk)) {
        of_way(way_t::system_menu).saved = true;
        r.phase = 14;
        r.wait = 10;
      }
      break;
    case 14:
      if (toplevel_menu_count() != 0) {
        note_saved(of_way(way_t::script));
        if (answer_box(kAnswerOk)) {
          of_way(way_t::script).saved = save_slot_table()[1].used != 0;
          post_command(kCmdReturnToTitle);
          r.phase = 15;
          r.wait = 5;
        }
      } else if (state.message_wait) {
        sample_road::advance = true;
      }
      break;
    case 15:  // the restart question; つづきから on the title
      if (answer_box(kAnswerYes)) {
        sample_road::title_choice = 3;
        r.phase = 16;
      }
      break;
    case 16:  // the load menu over the title
      if (save_load_menu2_t* menu = front_menu()) {
        decide_slot(*menu, cases[r.loading].slot);
        r.phase = 17;
        r.wait = 5;
      }
      break;
    case 17:  // the load question (an automatic slot has none)
      answer_box(kAnswerYes);
      r.phase = 18;
      r.wait = 5;
      break;
    case 18:  // the loaded scene, once its page (or the choice's question) stands whole
      if (toplevel_menu_count() != 0 || CProcess::IsTop("Title")) break;
      if (!((state.message_wait || ChoiceState().choice_shown) && AreAllGlyphsRevealed()) &&
          ++r.loaded_frames < kLoadedFrames)
        break;
      r.loaded_frames = 0;
      look(cases[r.loading]);
      if (++r.loading == cases.size()) {
        sample_road::close_game();
        r.phase = 20;
      } else {
        post_command(kCmdReturnToTitle);
        r.phase = 19;
        r.wait = 5;
      }
      break;
    case 19:
      if (answer_box(kAnswerYes)) r.phase = 16;
      break;
    default:
      break;
  }
  if (r.frames == kFrameLimit) sample_road::close_game();
}

TEST(LoadSceneRoad, EverySaveLoadsItsSceneItsPageAndItsGameData) {
  road = road_t{};
  reset_cases();
  EXPECT_EQ(sample_road::run_sample_game(after_drawing), startup_result_t::quit);
  SetMessageGlyphSink(window_text.inner);
  camp::release_process_body();
  camp::facility_makers() = camp::facility_makers_t();
  plovik::battle::camp_table() = plovik::battle::camp_table_t();
  ASSERT_LT(road.frames, kFrameLimit)
      << "the road stopped in phase " << road.phase << ", loading " << road.loading;
  EXPECT_TRUE(road.bought);
  EXPECT_EQ(of_way(way_t::window_menu, 1).money, 250) << "a potion for 50";
  EXPECT_EQ(of_way(way_t::window_menu, 1).potions, 4);

  for (const save_case_t& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(c.saved);
    ASSERT_TRUE(c.loaded);
    EXPECT_EQ(c.loaded_money, c.money) << "the money as saved";
    EXPECT_EQ(c.loaded_potions, c.potions) << "the bag as saved";
    EXPECT_GT(c.sky_lit, 0.5) << "the night's sky on the back buffer, not black";
    EXPECT_FALSE(c.camp_open);
    EXPECT_TRUE(c.night);
    EXPECT_TRUE(c.star);
    EXPECT_EQ(c.portraits_seen, c.portraits ? 1 : 0);
    EXPECT_EQ(c.models_seen, c.portraits ? 1 : 0);
    EXPECT_TRUE(c.music);
    EXPECT_EQ(c.loaded_music, c.music) << "the music plays again";
    if (c.way == way_t::script) continue;  // saved under the stars, no page standing
    EXPECT_EQ(c.loaded_page, c.page);
    // The window holds that one page: no text of another page beside it.
    EXPECT_TRUE(c.loaded_window.ends_with(c.page)) << c.loaded_window;
    for (const char* other : kTexts) {
      if (c.page != other) {
        EXPECT_EQ(c.loaded_window.find(other), std::string::npos) << c.loaded_window;
      }
    }
    EXPECT_EQ(c.loaded_choice, c.choice);
  }
  EXPECT_EQ(of_way(way_t::automatic).page, "どこへ行く？");
  EXPECT_EQ(of_way(way_t::quick_save).page, kTownPage);
  EXPECT_EQ(of_way(way_t::system_menu).page, kRecordPage);
}

}  // namespace load_scene_road_test
