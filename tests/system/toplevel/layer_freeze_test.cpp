// What the layer stills underneath while it is up, and how it puts it back:
// older list menus, balloons and sprites, through the menus that open and
// close above them.
#include "system/toplevel/layer_freeze.h"

#include <gtest/gtest.h>

#include "core/balloon/balloon.h"
#include "framework/graphics/sprite/sprite.h"
#include "toplevel_fixture.h"

namespace layer_freeze_test {

using namespace toplevel_test;

// Opens top-level menus above older list menus, balloons and sprites, and compares their flags and
// colours before, during and after. The first menu to open freezes what exists at that moment, and
// the last to close restores it. Things may be created or deleted in between, so the restore must
// skip what has gone and leave newcomers as they are. The list menus are made with new and left
// for TearDown to delete, after the base fixture has finished.
class LayerFreeze : public toplevel_fixture_t {
 protected:
  void TearDown() override {
    toplevel_fixture_t::TearDown();
    CMenu::DeleteAll();
  }
  static CMenu* list_menu(int32_t flags, std::vector<D3DCOLOR> colours) {
    auto* menu = new CMenu;
    menu->flags = flags;
    for (D3DCOLOR colour : colours) {
      auto row = std::make_unique<CMenuItem>();
      row->color = colour;
      menu->rows.push_back(std::move(row));
    }
    return menu;
  }
  // The bits the layer sets, and one it leaves (activation adds others).
  static int32_t bits(const CMenu* menu) { return menu->flags & (kMenuWrap | kMenuPassive | kMenuDisabled); }
  static std::vector<D3DCOLOR> colours(const CMenu* menu) {
    std::vector<D3DCOLOR> out;
    for (const auto& row : menu->rows) out.push_back(row->color);
    return out;
  }
};

TEST_F(LayerFreeze, ListMenusAreDimmedAndStilledUntilTheLastMenuCloses) {
  CMenu* choice = list_menu(kMenuWrap, {0xFFFFFFFFu, 0x80FF4020u});
  CMenu* passive = list_menu(kMenuPassive, {0xFF204060u});
  choice->Activate();

  const auto outer = open("outer");
  EXPECT_EQ(bits(choice), kMenuWrap | kMenuPassive | kMenuDisabled);
  // Red, green and blue are halved and rounded down while alpha stays: 0x80FF4020 becomes
  // 0x807F2010.
  EXPECT_EQ(colours(choice), (std::vector<D3DCOLOR>{0xFF7F7F7Fu, 0x807F2010u}));
  EXPECT_FALSE(choice->MoveCursor(1)) << "a stilled menu does not move";
  CMenu* later = list_menu(kMenuWrap, {0xFFFFFFFFu});

  // A second menu shares the layer: nothing is dimmed twice.
  const auto inner = open("inner");
  // Halving again would have given 0x3F for the first row.
  EXPECT_EQ(colours(choice), (std::vector<D3DCOLOR>{0xFF7F7F7Fu, 0x807F2010u}));
  inner.lock()->close(false);
  EXPECT_EQ(choice->flags & kMenuDisabled, kMenuDisabled) << "still frozen under the outer menu";

  // Meanwhile the keys go to the menu made later; the close gives them back.
  CMenu::Active()->Deactivate();
  EXPECT_EQ(CMenu::Active(), later);
  outer.lock()->close(false);
  EXPECT_EQ(bits(choice), kMenuWrap);
  EXPECT_EQ(colours(choice), (std::vector<D3DCOLOR>{0xFFFFFFFFu, 0x80FF4020u}));
  // This menu was passive before the freeze, so the restore must not simply clear the bit.
  EXPECT_EQ(bits(passive), kMenuPassive) << "the bits it had stay";
  EXPECT_EQ(colours(passive), (std::vector<D3DCOLOR>{0xFF204060u}));
  EXPECT_EQ(bits(later), kMenuWrap) << "made while the layer was up: never touched";
  EXPECT_EQ(colours(later), (std::vector<D3DCOLOR>{0xFFFFFFFFu}));
  EXPECT_EQ(CMenu::Active(), choice) << "the menu that had the keys has them again";
}

TEST_F(LayerFreeze, WithTheActiveMenuGoneTheLastStilledOneTakesTheKeys) {
  CMenu* first = list_menu(0, {0xFFFFFFFFu});
  CMenu* active = list_menu(0, {0xFFFFFFFFu});
  CMenu* last = list_menu(0, {0xFFFFFFFFu});
  active->Activate();
  const auto menu = open("m");
  // The menu that had the keys is deleted while frozen, so the close has to find another: of the
  // two left, the one made last.
  delete active;
  menu.lock()->close(false);
  EXPECT_EQ(CMenu::Active(), last);
  EXPECT_NE(CMenu::Active(), first);
}

TEST_F(LayerFreeze, BalloonsAndSpritesComeBackAsTheyWere) {
  CBalloon shown, hidden;
  // This balloon has bit 0x4 before the freeze, so it must still have it afterwards, while the
  // shown one loses it.
  hidden.flags = 0x4;
  ISprite drawn, idle;
  drawn.flags = kSpriteDrawnByList | kSpritePlaying | kSpriteLoop;
  idle.flags = kSpriteLoop;
  auto* going = new ISprite;
  going->flags = kSpriteDrawnByList;

  const auto menu = open("m");
  EXPECT_EQ(shown.flags & 0x4, 0x4u);
  // The freeze takes away the drawn and playing bits and leaves the loop bit.
  EXPECT_EQ(drawn.flags, kSpriteLoop);
  // Deleted while frozen: the close below must not write to this sprite.
  delete going;
  ISprite made_meanwhile;
  made_meanwhile.flags = kSpriteDrawnByList;
  menu.lock()->close(false);

  EXPECT_EQ(shown.flags & 0x4, 0u);
  EXPECT_EQ(hidden.flags & 0x4, 0x4u);
  EXPECT_EQ(drawn.flags, kSpriteDrawnByList | kSpritePlaying | kSpriteLoop);
  EXPECT_EQ(idle.flags, kSpriteLoop);
  EXPECT_EQ(made_meanwhile.flags, kSpriteDrawnByList);
}

}  // namespace
