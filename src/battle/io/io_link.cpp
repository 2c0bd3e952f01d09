// What the camp reads of a running floor: the battle's game-state interface
// (made for the camp menus once the floor's controller exists), the save
// caption as the title, the command-ran flag as the pending save, and the
// floor-captioned suspend save.
#include "battle/io/io_link.h"

#include <memory>
#include <string>

#include "battle/camp_link.h"
#include "battle/io/battle_io.h"
#include "battle/mode/battle_lifetime.h"
#include "battle/mode/battle_mode.h"
#include "battle/scene/main.h"
#include "battle/scene/scene_hooks.h"

namespace plovik::battle {

namespace io_link_local {

class floor_camp_link_t final : public camp_link_t {
 public:
  bool battle_running() override { return current_mode() != nullptr; }

  std::shared_ptr<camp::io_t> camp_io() override {
    system_t::implement_t* mode = current_mode();
    const std::shared_ptr<main_t> main = mode ? mode->main_controller() : nullptr;
    if (!main) return nullptr;
    // One interface while the camp holds it; a new one for another floor or controller.
    std::shared_ptr<io_t> held = made_.lock();
    if (!held || held->system != mode || held->main != main.get()) {
      held = std::make_shared<io_t>(*mode, main.get());
      made_ = held;
    }
    return held;
  }

  std::string title() override {
    system_t::implement_t* mode = current_mode();
    return mode ? mode->save_caption() : std::string();
  }
  bool save_pending() override { return current_mode() && command_ran(); }
  void clear_save_pending() override { command_ran() = false; }

  void suspend_save() override {
    if (system_t::implement_t* mode = current_mode()) mode->save_with_caption();
  }

 private:
  std::weak_ptr<io_t> made_;
};

// A quick key's skill: available (slot 27) and used (slot 25) without -1.
bool quick_skill(main_t& main, int32_t skill_id) {
  if (!main.system) return false;
  io_t io(*main.system, &main);
  return io.skill_available(skill_id) && io.use_skill2(skill_id, {}) != camp::kRefused;
}

}  // namespace io_link_local
using namespace io_link_local;

void register_battle_io() {
  static floor_camp_link_t link;
  install_camp_link(&link);
  scene_hooks().quick_skill = &quick_skill;
}

}  // namespace plovik::battle
