// The camp's wording over the sample scene: the camp the scene opens after
// its party is ready, then the town's shop, refinery, storage and barn. Every
// command row must read as something, a grey row must say why it cannot be
// chosen, and the formats the menus fill must hold the conversions their
// callers pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle/camp_link.h"
#include "camp/camp_entry.h"
#include "camp/facilities/facilities.h"
#include "camp/menus/command_menu.h"
#include "data/battle/btText.h"
#include "menu/menu.h"
#include "platform/base/text_codec.h"
#include "road_support.h"
#include "script/choices/select_menu.h"
#include "script/host/script_vars.h"
#include "script/host/system_flags.h"
#include "script/scenario_state.h"
#include "widget/menu/menu.h"

void register_camp();

namespace camp_texts_road_test {

namespace camp = plovik::camp;
namespace battle = plovik::battle;

constexpr int kFrameLimit = 5000;
constexpr int32_t kTown = 2;        // the third place of the choice
constexpr int32_t kSavingFlag = 1;  // system flag: saving allowed

// One command row as listed: its value (the id, negated when grey), its
// label, its help (the label's second text) and, for a grey row, why.
struct row_t {
  int64_t value = 0;
  std::string label, help, why;
};

struct listing_t {
  std::string facility;
  std::vector<row_t> rows;
};

struct texts_road_t {
  int frames = 0;
  int phase = 0;
  int wait = 0;
  std::vector<listing_t> listings;
  int32_t camp_result = -1;
  std::vector<std::string> bad_formats;  // "id: text" of formats that do not fit
  std::vector<int32_t> missing;          // ids without a label
};
texts_road_t texts_road;

std::string utf8(const plovik::string_t& text) { return platform::cp932_to_utf8(text.to_std_string()); }

std::shared_ptr<camp::command_menu_t> top_commands() {
  const auto& stack = camp::camp_menu_stack();
  return stack.empty() ? nullptr : std::dynamic_pointer_cast<camp::command_menu_t>(stack.back().lock());
}

listing_t list_rows(const std::string& facility, camp::command_menu_t& commands) {
  listing_t listing{facility, {}};
  if (!commands.widget) return listing;
  for (int32_t n = 0;; ++n) {
    const any::CAny* value = commands.widget->item_data(n);
    const menu2::CMenu2Item* cell = commands.widget->text_cell(n);
    if (!value || !cell) break;
    row_t row;
    if (value->is_integer()) row.value = value->int64_value();
    const int32_t id = static_cast<int32_t>(row.value < 0 ? -row.value : row.value);
    row.label = platform::cp932_to_utf8(cell->text);
    row.help = utf8(battle::text_item(0, id, 1));
    if (row.value < 0) row.why = utf8(battle::text(3, id));
    listing.rows.push_back(row);
  }
  return listing;
}

void leave(camp::menu_node_t& menu) {
  plovik::inputter::state_t input;
  input.accept_input = true;
  menu.close(input, camp::kCloseCamp);
}

// The formats the camp fills and the conversions it passes them, in order.
struct format_case_t {
  int32_t id;
  std::string_view classes;
};
constexpr format_case_t kFormats[] = {
    {139, "s"}, {146, "i"}, {160, "i"}, {161, "i"}, {163, "i"},    {164, "i"},      {181, "i"}, {182, "s"},
    {207, "s"}, {208, "s"}, {209, "s"}, {210, "s"}, {211, "s"},    {234, "s"},      {235, "s"}, {236, "i"},
    {237, "s"}, {238, "s"}, {251, "i"}, {252, "i"}, {253, "iisi"}, {254, "siiisi"}, {268, "s"}, {281, "s"},
    {282, "s"}, {285, "s"}, {286, "s"}, {289, "s"}, {290, "s"},    {291, "s"},      {292, "s"}, {320, "is"},
    {322, "i"}, {323, "i"}, {334, "s"}, {335, "s"}, {336, "s"},    {338, "s"},      {339, "s"},
};

// Labels the camp's lists and menus show: the commands of every facility and
// of the item and floor menus, the sort labels, the rows the lists add, the
// captions and the messages.
std::vector<int32_t> labelled_ids() {
  std::vector<int32_t> ids{47,  48,  49,  50,  51,  54,  55,  56,  57,  58,  59,  60,  61,  62,  64,
                           65,  66,  67,  68,  71,  72,  73,  74,  75,  78,  79,  80,  81,  82,  83,
                           84,  85,  86,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102,
                           103, 104, 105, 108, 135, 15,  16,  20,  23,  24,  25,  29,  31,  44,  45,
                           46,  144, 147, 148, 149, 150, 151, 152, 171, 174, 175, 189, 191, 192, 193,
                           204, 206, 213, 214, 215, 216, 217, 218, 219, 220, 222, 223, 224, 225, 227,
                           228, 229, 230, 231, 241, 244, 245, 246, 247, 248, 321, 327, 328, 329, 330};
  for (int32_t sort = 109; sort <= 134; ++sort) ids.push_back(sort);
  return ids;
}

void check_texts(texts_road_t& s) {
  for (const format_case_t& c : kFormats) {
    const plovik::string_t& text = battle::text(0, c.id);
    if (!battle::format_conversions_match(std::string_view(text.c_str(), text.size()), c.classes))
      s.bad_formats.push_back(std::to_string(c.id) + ": " + utf8(text));
  }
  for (int32_t id : labelled_ids())
    if (battle::text(0, id).empty()) s.missing.push_back(id);
}

const char* facility_name(camp::facilitator_t* facility) {
  if (dynamic_cast<camp::shop_t*>(facility)) return "shop";
  if (dynamic_cast<camp::refinery_t*>(facility)) return "refinery";
  if (dynamic_cast<camp::storage_t*>(facility)) return "storage";
  if (dynamic_cast<camp::barn_t*>(facility)) return "barn";
  return nullptr;
}

void after_drawing() {
  texts_road_t& s = texts_road;
  // Registered here, after the program's own subsystems.
  if (++s.frames == 1) register_camp();
  if (s.wait > 0) {
    --s.wait;
    return;
  }
  const ScenarioRunState& state = Scenario();
  camp::system_t* running = camp::running_system();
  camp::facilitator_t* facility = running ? running->facilitator.get() : nullptr;
  switch (s.phase) {
    case 0:  // the party's camp, as opened and with saving forbidden
      if (dynamic_cast<camp::camp_t*>(facility)) {
        if (auto commands = top_commands()) {
          check_texts(s);
          s.listings.push_back(list_rows("camp", *commands));
          Script_SetSystemFlag(kSavingFlag, false);
          commands->rebuild();
          s.listings.push_back(list_rows("camp, saving forbidden", *commands));
          Script_SetSystemFlag(kSavingFlag, true);
          leave(*commands);
          s.wait = 10;
          s.phase = 1;
        }
      }
      break;
    case 1:  // the scene goes on: read up to the choice and go to the town
      if (s.camp_result < 0) s.camp_result = GetScriptVar("Result");
      if (ChoiceState().choice_shown) {
        if (auto* choice = dynamic_cast<CSelectMenu*>(CMenu::Active())) {
          choice->Notify(kMenuDecide, kTown);
          s.phase = 2;
        }
      } else if (state.message_wait) {
        sample_road::advance = true;
      }
      break;
    case 2:  // each of the town's facilities in turn, listed and left
      if (const char* name = facility_name(facility)) {
        if (auto commands = top_commands()) {
          s.listings.push_back(list_rows(name, *commands));
          leave(*commands);
          s.wait = 10;
          if (std::string_view(name) == "barn") s.phase = 3;
        }
      } else if (state.message_wait) {
        sample_road::advance = true;
      }
      break;
    case 3:  // back in the scene
      if (!running) {
        sample_road::close_game();
        s.phase = 4;
      }
      break;
    default:
      break;
  }
  if (s.frames == kFrameLimit) sample_road::close_game();
}

std::vector<int64_t> values(const listing_t& listing) {
  std::vector<int64_t> out;
  for (const row_t& row : listing.rows) out.push_back(row.value);
  return out;
}

TEST(CampTextsRoad, EveryCommandOfTheCampAndTheTownReadsAndSaysWhyWhenGrey) {
  texts_road = texts_road_t{};
  EXPECT_EQ(sample_road::run_sample_game(after_drawing), startup_result_t::quit);
  camp::release_process_body();
  camp::facility_makers() = camp::facility_makers_t();
  plovik::battle::camp_table() = plovik::battle::camp_table_t();
  const texts_road_t& s = texts_road;
  ASSERT_LT(s.frames, kFrameLimit) << "the road stopped in phase " << s.phase;

  EXPECT_TRUE(s.bad_formats.empty()) << ::testing::PrintToString(s.bad_formats);
  EXPECT_TRUE(s.missing.empty()) << "ids without a text: " << ::testing::PrintToString(s.missing);
  EXPECT_EQ(s.camp_result, 0) << "the camp was left without saving or loading";

  // The camp, then the town's four facilities in the order the scene opens them.
  ASSERT_EQ(s.listings.size(), 6u);
  const std::vector<std::vector<int64_t>> expected{{47, 71, 86, 55, 54}, {47, 71, 86, -55, 54},
                                                   {59, 60, 48, 57},     {58, 60, 48, 57},
                                                   {61, 62, 48, 57},     {67, 72, 79, 68, 57}};
  for (size_t i = 0; i < s.listings.size(); ++i) {
    const listing_t& listing = s.listings[i];
    SCOPED_TRACE(listing.facility);
    EXPECT_EQ(values(listing), expected[i]);
    for (const row_t& row : listing.rows) {
      SCOPED_TRACE(row.value);
      EXPECT_FALSE(row.label.empty()) << "a command row without a label";
      // The facilities of the town show each command's help in the balloon.
      if (i >= 2) {
        EXPECT_FALSE(row.help.empty()) << row.label << " has no help";
      }
      if (row.value < 0) {
        EXPECT_FALSE(row.why.empty()) << row.label << " is grey without a reason";
      }
    }
  }
  // Two commands of one menu never read alike.
  for (const listing_t& listing : s.listings)
    for (size_t a = 0; a < listing.rows.size(); ++a)
      for (size_t b = a + 1; b < listing.rows.size(); ++b)
        EXPECT_NE(listing.rows[a].label, listing.rows[b].label) << listing.facility;
}

}  // namespace camp_texts_road_test
