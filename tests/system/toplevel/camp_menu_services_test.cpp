// What the camp asks of the system layer: a care object that records what it
// hears.
#include "system/toplevel/camp_menu_services.h"

#include <gtest/gtest.h>

#include "toplevel_fixture.h"

namespace camp_menu_services_test {

using namespace toplevel_test;

using CampMenuServices = toplevel_fixture_t;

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
