// The valet roster over the sample scene: once the party is ready the scene
// opens the camp and two more valets join; the roster command lists the party member
// first and the others in unit-table order, the cursor's valet shows its
// balloon page and, a moment later, its sprite figure at the lower right (the
// player walks the cursor down the rows with the arrow key), and closing the
// camp gives the scene back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/app_globals.h"
#include "app/frame/process.h"
#include "battle/interface/puppet/sprite_figure.h"
#include "camp/balloons/balloon_viewer.h"
#include "camp/camp_entry.h"
#include "camp/menus/command_menu.h"
#include "camp/menus/itemlike_menu.h"
#include "camp/system.h"
#include "camp/valets/valet_menus.h"
#include "data/valet.h"
#include "data/youkon.h"
#include "framework/graphics/sprite/sprite.h"
#include "framework/graphics/sprite/sprite_definition.h"
#include "platform/base/text_codec.h"
#include "road_support.h"
#include "widget/menu/menu.h"

void register_camp();

namespace roster_road_test {

namespace camp = plovik::camp;

constexpr int kFrameLimit = 3000;
constexpr int32_t kHinata = 0x101, kShizuku = 0x102, kKohaku = 0x103;
// The valets' rows and their figures' sprite files.
constexpr size_t kRows = 3;
const char* const kValetNames[kRows] = {"ヒナタ", "シズク", "コハク"};
const std::string kValetFigures[kRows] = {"ch257.spr", "ch258.spr", "ch259.spr"};
// Frames the cursor may take to reach a row, and a row's figure to show (the
// camp waits a key-repeat interval and a tenth of a second before it loads one).
constexpr int kWalkPatience = 120;
constexpr int kFigurePatience = 180;

// (row, indent, alignment, text in UTF-8)
using part_t = std::tuple<int32_t, double, int32_t, std::string>;

struct roster_road_t {
  int frames = 0;
  int phase = 0;
  int wait = 0;
  bool opened = false;
  std::vector<std::string> rows;  // label and count, UTF-8
  std::vector<part_t> balloon;    // the live pages' text parts
  size_t row = 0;                 // the valet whose figure is looked for
  int walk_frames = 0;
  int row_frames = 0;
  // Per valet: the sprite file of its figure once drawn (empty when none
  // showed) and where it was drawn.
  std::vector<std::string> figures;
  std::vector<RECT> figure_bounds;
  bool camp_closed = false;
};
roster_road_t roster_road;

std::string utf8(const plovik::string_t& text) { return platform::cp932_to_utf8(text.to_std_string()); }

template <class T>
std::shared_ptr<T> top_menu() {
  const auto& stack = camp::camp_menu_stack();
  return stack.empty() ? nullptr : std::dynamic_pointer_cast<T>(stack.back().lock());
}

std::vector<part_t> live_parts(const camp::balloon_viewer_t& viewer) {
  std::vector<part_t> out;
  for (const auto& [key, entry] : viewer.pages) {
    if (entry.owner.expired()) continue;
    for (const auto& part : entry.parts)
      if (const auto* text = dynamic_cast<const camp::balloon_viewer_t::text_part_t*>(part.get()))
        out.emplace_back(text->row, text->indent, text->alignment, utf8(text->text));
  }
  return out;
}

// The valet under the roster's cursor, as its row names it (UTF-8), or empty.
std::string cursor_label() {
  const auto roster = top_menu<camp::itemlike_menu_t>();
  if (!roster || !roster->widget || !roster->widget->menu) return {};
  const any::CAny* value = roster->widget->item_data(roster->widget->toolkit().GetCursor().row);
  const auto* row = value ? value->get_if<camp::row_value_t>() : nullptr;
  return row ? utf8(row->first->label()) : std::string();
}

std::string lower_file_name(const char* path) {
  std::string name(path);
  name = name.substr(name.find_last_of("\\/") + 1);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name;
}

// The sprite of the figure of file `file` the camp's core has drawn, or null.
const ISprite* drawn_figure(const std::string& file) {
  camp::system_t* system = camp::running_system();
  if (!system) return nullptr;
  using plovik::Interface::sprite_figure_t;
  const ISprite* found = nullptr;
  system->draws->for_each_in(
      sprite_figure_t::kPriority, sprite_figure_t::kPriority, [&](plovik::draw::node_t& node) {
        const auto* figure = dynamic_cast<const sprite_figure_t*>(&node);
        if (!figure || !figure->sprite().definition) return;
        const ISprite& sprite = figure->sprite();
        if (sprite.bounds.right > sprite.bounds.left && lower_file_name(sprite.definition->path) == file)
          found = &sprite;
      });
  return found;
}

void after_drawing() {
  roster_road_t& s = roster_road;
  if (++s.frames == 1) register_camp();
  if (s.wait > 0) --s.wait;
  plovik::inputter::state_t input;
  input.accept_input = true;
  switch (s.phase) {
    case 0:  // the party is ready and its camp stands: two more valets join
      if (plovik::data::in_party(kHinata) && top_menu<camp::command_menu_t>()) {
        plovik::data::add_valet(kKohaku);
        plovik::data::add_valet(kShizuku);
        plovik::data::set_valet_youkon(kHinata, 1, 2);
        s.opened = true;
        s.phase = 1;
      }
      break;
    case 1:  // the camp's command menu: the roster command
      if (auto command = top_menu<camp::command_menu_t>()) {
        camp::command_actions().at(camp::kRosterCommand)(*command, input);
        s.wait = 10;
        s.phase = 2;
      }
      break;
    case 2:  // the roster stands with its first valet's page
      if (s.wait == 0) {
        if (auto roster = top_menu<camp::itemlike_menu_t>(); roster && roster->widget) {
          for (const any::CAny& value : roster->widget->records)
            if (const auto* row = value.get_if<camp::row_value_t>())
              s.rows.push_back(utf8(row->first->label()) + " " + utf8(row->first->count_text()));
          if (camp::system_t* system = camp::running_system(); system && system->balloon_viewer)
            s.balloon = live_parts(*system->balloon_viewer);
        }
        s.phase = 3;
      }
      break;
    case 3: {  // each valet's row in turn: the cursor walks down to it, then its figure shows
      const bool on_row = cursor_label().find(kValetNames[s.row]) != std::string::npos;
      const ISprite* drawn = on_row ? drawn_figure(kValetFigures[s.row]) : nullptr;
      if (!on_row && ++s.walk_frames < kWalkPatience) {
        if (s.walk_frames % 6 == 0) sample_road::player::tap(VK_DOWN);
        break;
      }
      if (on_row && !drawn && ++s.row_frames < kFigurePatience) break;
      s.figures.push_back(drawn ? kValetFigures[s.row] : std::string());
      s.figure_bounds.push_back(drawn ? drawn->bounds : RECT{});
      s.walk_frames = s.row_frames = 0;
      if (++s.row < kRows) break;
      if (auto roster = top_menu<camp::itemlike_menu_t>()) roster->close(input, camp::kCloseCamp);
      s.wait = 10;
      s.phase = 4;
      break;
    }
    case 4:  // the camp has gone
      if (s.wait == 0) {
        s.camp_closed = !CProcess::IsTop("Camp");
        sample_road::close_game();
        s.phase = 5;
      }
      break;
    default:
      break;
  }
  if (s.frames == kFrameLimit) sample_road::close_game();
}

TEST(RosterRoad, TheRosterListsThePartyFirstAndShowsTheValetsBalloon) {
  roster_road = roster_road_t{};
  EXPECT_EQ(sample_road::run_sample_game(after_drawing), startup_result_t::quit);
  camp::release_process_body();
  const roster_road_t& s = roster_road;
  ASSERT_LT(s.frames, kFrameLimit) << "the road stopped in phase " << s.phase;
  EXPECT_TRUE(s.opened);

  // Levels are each valet's minimum level.
  EXPECT_EQ(s.rows, (std::vector<std::string>{"1`{00}ヒナタ 1", "{00}シズク 3", "{00}コハク 2"}));
  const auto has = [&s](const part_t& part) {
    return std::find(s.balloon.begin(), s.balloon.end(), part) != s.balloon.end();
  };
  EXPECT_TRUE(has({1, 0.0, -1, "ヒナタ"})) << "the cursor's valet names its page";
  EXPECT_TRUE(has({5, 11.0, 1, "1"})) << "with its level";
  EXPECT_TRUE(has({1, 89.0, 1, "2[] / 50"})) << "and its youkon against the budget";
  // Each row's valet stands at the lower right of the screen.
  EXPECT_EQ(s.figures, (std::vector<std::string>{"ch257.spr", "ch258.spr", "ch259.spr"}));
  for (const RECT& bounds : s.figure_bounds) {
    EXPECT_GT(bounds.left, ScreenWidth / 2);
    EXPECT_GT(bounds.top, ScreenHeight / 2);
    EXPECT_LE(bounds.bottom, ScreenHeight);
  }
  EXPECT_TRUE(s.camp_closed);
}

}  // namespace roster_road_test
