// What the camp asks of the system layer, with doubles for the save and load
// menus and a care object that records what it hears.
#include "system/toplevel/camp_menu_services.h"

#include <gtest/gtest.h>

#include "toplevel_fixture.h"

namespace camp_menu_services_test {

using namespace toplevel_test;

class CampMenuServices : public toplevel_fixture_t {
 protected:
  void SetUp() override {
    toplevel_fixture_t::SetUp();
    auto& openers = plovik::camp::save_load_openers();
    openers.play_sound = [this](const char* name) { sounds.push_back(name); };
  }
  void TearDown() override {
    plovik::camp::reset_save_load_openers();
    toplevel_fixture_t::TearDown();
  }
  std::vector<std::string> sounds;
};

TEST_F(CampMenuServices, TheEntriesOpenTheMenusAndAnswerWithASound) {
  auto& openers = plovik::camp::save_load_openers();
  EXPECT_FALSE(plovik::camp::open_save_menu_from_camp()) << "no save menu yet: refused";
  std::vector<std::string> asked;
  bool allow = true;
  openers.open_save_menu = [&](bool from_script, bool switchable) {
    asked.push_back("save " + std::to_string(from_script) + std::to_string(switchable));
    return allow;
  };
  openers.open_load_menu = [&](bool from_script) {
    asked.push_back("load " + std::to_string(from_script));
    return allow;
  };
  EXPECT_TRUE(plovik::camp::open_save_menu_from_camp());
  EXPECT_TRUE(plovik::camp::open_load_menu_from_camp());
  allow = false;
  EXPECT_FALSE(plovik::camp::open_load_menu_from_camp());
  EXPECT_EQ(asked, (std::vector<std::string>{"save 00", "load 0", "load 0"}));
  EXPECT_EQ(sounds, (std::vector<std::string>{"se003", "se001", "se001", "se003"}));
}

struct care_double_t : plovik::camp::system_menu_care_t {
  void on_menus_opened() override { told.push_back("opened"); }
  void on_menus_closed() override { told.push_back("closed"); }
  std::vector<std::string> told;
};

TEST_F(CampMenuServices, TheCareActsOnlyOnACloseThatWasNotInterrupted) {
  auto care = std::make_unique<care_double_t>();
  open("m").lock()->close(false);
  open("m").lock()->close(true);
  EXPECT_EQ(care->told, (std::vector<std::string>{"opened", "closed", "opened"}));
  care.reset();
  EXPECT_EQ(toplevel_listener_count(), 0u) << "the care stops listening when it goes";
}

}  // namespace
