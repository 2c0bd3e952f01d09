#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/camp_link.h"
#include "camp/camp_services.h"

namespace push_script_data_test {

struct link_t : plovik::battle::camp_link_t {
  bool battle_running() override { return running; }
  std::string title() override { return "Floor B3"; }
  void clear_save_pending() override { ++cleared; }
  bool running = false;
  int cleared = 0;
};

TEST(PushScriptData, PushesWhenSavingIsAllowedOrABattleRunsAndAlwaysClearsThePendingSave) {
  struct case_t {
    bool saving_allowed, battle;
    std::vector<std::string> pushed;  // marker and title of each push; "null" for no marker
  } cases[] = {
      {false, false, {}},
      {true, false, {"null", ""}},
      {false, true, {"*", "Floor B3"}},
      {true, true, {"*", "Floor B3"}},
  };
  for (const case_t& c : cases) {
    link_t link;
    link.running = c.battle;
    plovik::battle::install_camp_link(&link);
    std::vector<std::string> pushed;
    std::vector<int32_t> flags;
    auto& services = plovik::camp::services();
    services.system_flag = [&](int32_t flag) {
      flags.push_back(flag);
      return flag == 1 && c.saving_allowed;
    };
    services.save_script_data = [&](const char* marker, const std::string& title) {
      pushed.push_back(marker ? marker : "null");
      pushed.push_back(title);
    };
    plovik::camp::push_script_data();
    EXPECT_EQ(pushed, c.pushed) << c.saving_allowed << c.battle;
    EXPECT_EQ(link.cleared, 1);
    plovik::battle::install_camp_link(nullptr);
    // The lambdas refer to locals of this round, so they must not outlive it. The reset also
    // leaves save_script_data empty for the last part of the test.
    services = plovik::camp::services_t();
  }
  // Without a save layer nothing is pushed, and the flag is still cleared.
  link_t link;
  link.running = true;
  plovik::battle::install_camp_link(&link);
  plovik::camp::push_script_data();
  EXPECT_EQ(link.cleared, 1);
  plovik::battle::install_camp_link(nullptr);
}

}  // namespace
