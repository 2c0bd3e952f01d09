#include "widget/menu/menu.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../menu2/toolkit_fixture.h"
#include "core/general/draw_state.h"
#include "core/graphic/defaults.h"

namespace {

using plovik::widget::align_t;
using plovik::widget::menu::menu_t;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class WidgetMenuTest : public toolkit_test::toolkit_fixture_t {
 protected:
  void SetUp() override {
    toolkit_fixture_t::SetUp();
    open_device();
  }
  void TearDown() override {
    menus.clear();
    toolkit_fixture_t::TearDown();
  }

  menu_t& make(int32_t font_height = 20, int32_t rows = 5, float width = 200, align_t align = {0, 0},
               bool icons = false, D3DXVECTOR2 at = D3DXVECTOR2(kNaN, kNaN)) {
    menus.push_back(std::make_shared<menu_t>(0, font_height, icons, at, width, rows, align));
    return *menus.back();
  }
  void refresh(menu_t& menu) {
    plovik::draw::state_t state(plovik::draw::root);
    state.transform = plovik::graphic::identity_matrix();
    menu.predraw(state);
  }
  // A key press the toolkit receives, as its root would hand it on.
  void press(menu_t& menu, menu2::Input_ID id) {
    menu2::SInputEvent event;
    event.id = id;
    event.kind = menu2::kInputPress;
    menu.toolkit().OnInput(event, 0);
  }
  // One input step of the core.
  bool step(menu_t& menu, bool accept = true) {
    plovik::inputter::state_t state;
    state.active = true;
    state.accept_input = accept;
    menu.input(state);
    return state.accept_input;
  }
  void record_choices(menu_t& menu) {
    auto log = [this](bool decided) {
      return [this, decided](plovik::inputter::state_t&, menu2::CMenu2Item* cell, any::CAny* record, bool) {
        chosen.push_back({decided, cell ? cell->text : std::string("(none)"),
                          record ? static_cast<int>(record->int64_value()) : -1});
      };
    };
    menu.on_decided = log(true);
    menu.on_cancelled = log(false);
  }
  void fill(menu_t& menu, int rows) {
    for (int i = 0; i < rows; ++i) menu.add_item("row" + std::to_string(i), any::CAny(100 + i));
  }

  struct choice_t {
    bool decided;
    std::string text;
    int record;
    friend bool operator==(const choice_t&, const choice_t&) = default;
  };
  std::vector<choice_t> chosen;
  std::vector<std::shared_ptr<menu_t>> menus;
};

TEST_F(WidgetMenuTest, ConstructionCentresANaNPositionAndDerivesTheRowHeight) {
  menu_t& a = make(20);
  EXPECT_EQ(a.position.x, 640.0f);
  EXPECT_EQ(a.position.y, 360.0f);
  EXPECT_EQ(a.row_height(), 24);
  EXPECT_EQ(make(17).row_height(), 20);
  EXPECT_EQ(menu_t::live_count(), 2);
  menus.pop_back();
  EXPECT_EQ(menu_t::live_count(), 1);
}

TEST_F(WidgetMenuTest, RowsCarryTheirTextFlagsAndRecords) {
  menu_t& menu = make();
  struct case_t {
    int32_t state;
    const char* text;
    const char* cell;
    uint32_t flags;
  } cases[] = {
      {0, "T", "  T  ", 0x10000},
      {1, "T", "  T", 0x20000},
      {2, "T", "  T", 0},
      {2, "a`b", "  a`b", 0x40000000},
  };
  int row = 0;
  for (const case_t& c : cases) {
    menu.add_item_as(c.state, c.text, any::CAny(row * 10));
    const menu2::CMenu2Item* cell = menu.text_cell(row);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text, c.cell) << row;
    EXPECT_EQ(cell->flags, c.flags) << row;
    EXPECT_EQ(cell->outline_color, menu_t::kEdgeColor);
    ASSERT_NE(menu.item_data(row), nullptr);
    EXPECT_EQ(menu.item_data(row)->int64_value(), row * 10);
    ++row;
  }
  EXPECT_EQ(menu.item_data(row), nullptr) << "past the last row";
  EXPECT_EQ(menu.item_data(-1), nullptr);
  EXPECT_EQ(menu.data_of(nullptr), nullptr);
  menu.clear();
  EXPECT_EQ(menu.text_cell(0), nullptr);
  EXPECT_TRUE(menu.records.empty());
}

TEST_F(WidgetMenuTest, HeightCountsVisibleRowsAndTheHeaderRow) {
  struct case_t {
    bool caption;
    int32_t rows;
    float height;
  } cases[] = {{true, 5, 144}, {false, 5, 120}, {false, 3, 72}};
  for (const case_t& c : cases) {
    menu_t& menu = make(20, c.rows);
    fill(menu, 8);
    if (c.caption) menu.set_caption("Items", 0xFFFFFFFFu);
    refresh(menu);
    EXPECT_EQ(menu.toolkit().GetSize().y, c.height) << c.caption << " " << c.rows;
    EXPECT_EQ(menu.toolkit().GetSize().x, 200.0f);
  }
}

TEST_F(WidgetMenuTest, AlignmentPlacesTheMenuAroundItsPosition) {
  struct case_t {
    align_t align;
    float x, y;
  } cases[] = {
      {{0, 0}, 540, 300},  // centred on (640, 360); 200 x 120
      {{1, 1}, 440, 240},
      {{-1, 2}, 640, 240},
      {{-1, -1}, 640, 360},
  };
  for (const case_t& c : cases) {
    menu_t& menu = make(20, 5, 200, c.align);
    fill(menu, 5);
    refresh(menu);
    EXPECT_EQ(menu.toolkit().x, c.x) << c.align.horizontal;
    EXPECT_EQ(menu.toolkit().y, c.y) << c.align.vertical;
  }
}

TEST_F(WidgetMenuTest, ScriptedKeysMoveTheCursorAndDecideARow) {
  menu_t& menu = make();
  fill(menu, 4);
  record_choices(menu);
  refresh(menu);

  press(menu, menu2::INPUT_DOWN);
  EXPECT_EQ(menu.inputs.size(), 1u) << "the toolkit's input waits for the core's step";
  EXPECT_EQ(menu.toolkit().GetCursor().row, 0);
  EXPECT_FALSE(step(menu)) << "a handled input is taken from the other receivers";
  EXPECT_EQ(menu.toolkit().GetCursor().row, 1);

  press(menu, menu2::INPUT_DOWN);
  press(menu, menu2::INPUT_DECIDE);
  step(menu);
  EXPECT_EQ(chosen, (std::vector<choice_t>{{true, "  row2  ", 102}}));

  chosen.clear();
  press(menu, menu2::INPUT_CANCEL);
  step(menu);
  EXPECT_EQ(chosen, (std::vector<choice_t>{{false, "(none)", -1}})) << "a cancellation carries no row";
}

TEST_F(WidgetMenuTest, UserFilterRewritesCodes) {
  menu_t& menu = make();
  fill(menu, 4);
  record_choices(menu);
  refresh(menu);
  menu.user_filter = [](plovik::inputter::state_t&, menu2::CMenu2&, int32_t& code, bool&, bool) {
    if (code == menu2::INPUT_UP) code = menu2::INPUT_DOWN;
    return false;
  };
  press(menu, menu2::INPUT_UP);
  step(menu);
  EXPECT_EQ(menu.toolkit().GetCursor().row, 1);
}

TEST_F(WidgetMenuTest, RequestsPlaceTheCursorFirstThenDecide) {
  menu_t& menu = make();
  fill(menu, 5);
  record_choices(menu);
  refresh(menu);
  menu.send_input_19(3);
  step(menu);
  EXPECT_EQ(menu.pending_row, 3);
  step(menu);
  EXPECT_EQ(menu.requests.size(), 1u) << "the decision waits for the cursor";
  refresh(menu);
  EXPECT_EQ(menu.toolkit().GetCursor().row, 3);
  step(menu);  // the request becomes an input
  step(menu);  // and is handled
  EXPECT_EQ(chosen, (std::vector<choice_t>{{true, "  row3  ", 103}}));
}

TEST_F(WidgetMenuTest, InputIsDroppedWhileTheStateRefusesItButRequestsStay) {
  menu_t& menu = make();
  fill(menu, 3);
  record_choices(menu);
  refresh(menu);
  press(menu, menu2::INPUT_DOWN);
  menu.send_input_20();
  EXPECT_TRUE(step(menu, false) == false);
  EXPECT_TRUE(menu.inputs.empty());
  EXPECT_EQ(menu.requests.size(), 1u);
  EXPECT_EQ(menu.toolkit().GetCursor().row, 0);
}

TEST_F(WidgetMenuTest, NegativePendingRowLandsOnTheLastRow) {
  menu_t& menu = make();
  fill(menu, 6);
  refresh(menu);
  menu.set_cursor_row(-1);
  refresh(menu);
  EXPECT_EQ(menu.toolkit().GetCursor().row, 5);
  EXPECT_EQ(menu.pending_row, INT_MIN);
}

TEST_F(WidgetMenuTest, ListCursorAcceptsOnlyExistingColumns) {
  menu_t& menu = make();
  EXPECT_TRUE(plovik::widget::menu::SetListCursor(&menu.toolkit(), -1));
  EXPECT_EQ(menu.toolkit().GetCurrentColumnIndex(), -1);
  const int32_t columns = static_cast<int32_t>(menu.toolkit().GetColumnCount());
  EXPECT_FALSE(plovik::widget::menu::SetListCursor(&menu.toolkit(), columns));
  EXPECT_EQ(menu.toolkit().GetCurrentColumnIndex(), -1);
  EXPECT_FALSE(plovik::widget::menu::SetListCursor(nullptr, 0));
}

TEST_F(WidgetMenuTest, IconSheetNameReloadsOnlyWhenItChanges) {
  menu_t& menu = make(20, 5, kNaN, {0, 0}, true);
  refresh(menu);
  const uint32_t start = menu.geometry_revision;
  menu.set_icons("battle\\bt_icons16");
  EXPECT_EQ(menu.icon_cell_size, 20);
  EXPECT_EQ(menu.device_font_height, 0);
  refresh(menu);
  menu.set_icons("battle\\bt_icons16");
  EXPECT_EQ(menu.geometry_revision, start + 1);
  EXPECT_EQ(menu.device_font_height, 20) << "the same name reloads nothing";
  menu.set_icons("camp\\icons");
  EXPECT_EQ(menu.geometry_revision, start + 2);
}

TEST_F(WidgetMenuTest, IconMenusKeepTheCursorInTheIconColumn) {
  menu_t& menu = make(20, 5, 200, {0, 0}, true);
  fill(menu, 3);
  record_choices(menu);
  refresh(menu);
  EXPECT_EQ(menu.toolkit().GetColumnCount(), 2u);
  EXPECT_EQ(menu.toolkit().GetCursor().column, 1);
  press(menu, menu2::INPUT_DOWN);
  press(menu, menu2::INPUT_DECIDE);
  step(menu);
  EXPECT_EQ(chosen, (std::vector<choice_t>{{true, "  row1  ", 101}}));
}

}  // namespace
