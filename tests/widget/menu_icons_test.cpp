// Icon menus with real fonts: rows are measured with the icon sheet the menu
// gives its fonts, whatever sheet the program has loaded for everyone.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/general/draw_state.h"
#include "core/graphic/defaults.h"
#include "widget/menu/menu.h"
#include "widget_fixture.h"

namespace menu_icons_test {

using plovik::widget::menu::menu_t;
using widget_test::kNaN;

class WidgetMenuIcons : public widget_test::widget_fixture_t {
 protected:
  void TearDown() override {
    menus.clear();
    widget_fixture_t::TearDown();
  }

  // A self-sizing icon menu with one row whose icon cell holds one icon.
  menu_t& icon_menu(const char* sheet) {
    menus.push_back(std::make_shared<menu_t>(0, 20, true, D3DXVECTOR2(kNaN, kNaN), kNaN, 3,
                                             plovik::widget::align_t{0, 0}));
    menu_t& menu = *menus.back();
    if (sheet) menu.set_icons(sheet);
    menu.push_item(menu2::CMenu2Item(0, "  Sword"), menu2::CMenu2Item(0, "{1}"), any::CAny(1));
    plovik::draw::state_t state(plovik::draw::root);
    state.transform = plovik::graphic::identity_matrix();
    menu.predraw(state);
    return menu;
  }

  std::vector<std::shared_ptr<menu_t>> menus;
};

TEST_F(WidgetMenuIcons, RowsCountIconsOfTheMenusOwnSheetOnly) {
  picture(RESOURCE_FOLDER::PICTURE, "menu_icons", 80, 80);
  picture(RESOURCE_FOLDER::PICTURE, "everyone_icons", 80, 80);
  ASSERT_TRUE(D3DFont::LoadUserIcon(GetResourcePath(RESOURCE_FOLDER::PICTURE, "everyone_icons"), 4, 4, 20));

  menu_t& own = icon_menu("menu_icons");
  menu_t& blank = icon_menu(nullptr);  // the blank sheet: icons are off
  ASSERT_NE(own.icons->font, nullptr);
  ASSERT_NE(own.icons->font->icon_sheet, nullptr);
  ASSERT_NE(own.icons->font->icon_sheet->texture, nullptr) << "the menu's sheet was loaded";
  const int32_t icon = own.icons->font->shared()->cell_width;
  ASSERT_GT(icon, 0);

  const float with_icon = own.toolkit().GetSize().x;
  const float without = blank.toolkit().GetSize().x;
  EXPECT_GT(without, 10.0f) << "the text and the gap between the cells";
  EXPECT_EQ(with_icon - without, static_cast<float>(icon));
  D3DFont::ReleaseUserIcon();
}

}  // namespace
