// The memory menu as an older list menu: locked entries in grey, a locked
// choice refused, an open one chosen, a cancel guarding the right button.
#include <gtest/gtest.h>

#include "menu/menu.h"
#include "system/title_device_services.h"
#include "system/title_menu_services.h"
#include "system/title_state.h"

namespace title_memory_menu_test {

// Drives the real memory menu through its notifications and checks the sound, the open state and
// the choice left to be taken. The menu shell is given a font of fixed measures, 10 wide per
// character and 20 high, so layout needs no real font. The fixture lends its own sound recorder to
// the title services and withdraws it in TearDown, before the recorder is destroyed.
struct fixed_font_t : menu_font_t {
  SIZE Extent(const char* text) override { return SIZE{LONG(10 * std::strlen(text)), 20}; }
  int32_t LineHeight() const override { return 20; }
  void Draw(int32_t, int32_t, const char*, D3DCOLOR) override {}
};

// The real memory menu; only the sounds are recorded.
class sound_services_t : public title_device_services_t {
 public:
  void PlaySound(const char* name) override { sounds.push_back(name); }
  std::vector<std::string> sounds;
};

class MemoryMenu : public ::testing::Test {
 protected:
  // The font factory, services and title state are in place before the menu opens, and the shell
  // is saved first so TearDown can restore it. The second of the three entries is the locked one.
  void SetUp() override {
    saved_ = MenuShell;
    MenuShell.make_font = [](const LOGFONTA&) -> menu_font_ptr { return std::make_shared<fixed_font_t>(); };
    SetTitleDeviceServices(&services_);
    ResetTitleState(std::make_unique<TitleState>());
    TitleMenuServices().OpenMemoryMenu({{"first", true}, {"second", false}, {"third", true}});
    ASSERT_TRUE(TitleMenuServices().MemoryMenuOpen());
    menu_ = CMenu::Active();
    ASSERT_NE(menu_, nullptr);
  }
  void TearDown() override {
    TitleMenuServices().CloseMemoryMenu();
    CMenu::DeleteAll();
    ResetTitleState(nullptr);
    SetTitleDeviceServices(nullptr);
    MenuShell = saved_;
  }
  // Moves the cursor to the row before notifying, so the menu's current row and the notified row
  // agree.
  void decide(int32_t row) {
    menu_->current = row;
    menu_->Notify(kMenuDecide, row);
  }

  menu_shell_t saved_;
  sound_services_t services_;
  CMenu* menu_ = nullptr;
};

TEST_F(MemoryMenu, LockedEntriesAreGreyAndRefused) {
  ASSERT_EQ(menu_->rows.size(), 3u);
  EXPECT_EQ(menu_->rows[0]->color, 0xFFFFFFFFu);
  EXPECT_EQ(menu_->rows[1]->color, 0xFF808080u);
  // Masked, so other flags on the row do not matter.
  EXPECT_EQ(menu_->rows[1]->flags & kMenuItemDisabled, kMenuItemDisabled);
  decide(1);
  EXPECT_EQ(services_.sounds, std::vector<std::string>{"se003"});
  EXPECT_TRUE(TitleMenuServices().MemoryMenuOpen()) << "the menu stays";
  // -1 means that no choice is waiting.
  EXPECT_EQ(TitleMenuServices().TakeMemoryChoice(), -1);
}

TEST_F(MemoryMenu, AnOpenEntryIsChosenOnce) {
  decide(2);
  EXPECT_FALSE(TitleMenuServices().MemoryMenuOpen());
  EXPECT_EQ(services_.sounds, std::vector<std::string>{"se001"});
  EXPECT_EQ(TitleMenuServices().TakeMemoryChoice(), 2);
  // Taking the choice also clears it, so the second take finds -1.
  EXPECT_EQ(TitleMenuServices().TakeMemoryChoice(), -1);
}

TEST_F(MemoryMenu, CancelClosesAndGuardsTheRightButton) {
  menu_->Notify(kMenuCancel, 0);
  EXPECT_FALSE(TitleMenuServices().MemoryMenuOpen());
  EXPECT_EQ(services_.sounds, std::vector<std::string>{"se002"});
  // The process tests show the guard's effect: right presses are ignored until the button is
  // released.
  EXPECT_TRUE(CurrentTitleState()->right_guard);
  EXPECT_EQ(TitleMenuServices().TakeMemoryChoice(), -1);
}

}  // namespace title_memory_menu_test
