// Where the camp and the battle meet: what the camp reads of the running
// battle (its game-state interface, title and save-pending flag), installed
// by the battle when it starts, and the camp's entries the battle calls
// (_DAT_Camp, the floor's camp, the player switch), filled by the camp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plovik::camp {
class io_t;
}

namespace plovik::battle {

// The answers without a running battle.
class camp_link_t {
 public:
  virtual ~camp_link_t() = default;
  virtual bool battle_running();
  // The scene controller's implementation of the game-state interface;
  // empty when no battle runs or its controller cannot give one.
  virtual std::shared_ptr<camp::io_t> camp_io();
  virtual std::string title();
  // Set by battle actions that changed the game state; the camp clears it
  // once it has pushed the script data.
  virtual bool save_pending();
  virtual void clear_save_pending();
  // Writes the running battle's suspend save; nothing without a battle.
  virtual void suspend_save();
};

camp_link_t& camp_link();
// Null puts the defaults back; the caller keeps the object alive.
void install_camp_link(camp_link_t* installed);

// The camp's entries; empty until the camp registers.
struct camp_table_t {
  // _DAT_Camp: kinds 1 to 7 with the goods of kinds 2 and 6.
  std::function<bool(int32_t kind, const std::vector<int32_t>& goods)> open_facility;
  // The scene controller's camp: kind 1 the camp, 10 the shortcut facility.
  // The running camp core, or empty.
  std::function<std::shared_ptr<void>(int32_t kind, int32_t argument)> open_from_floor;
  // Tells the running camp, when there is one, that the active player changed.
  std::function<void(int32_t player)> switch_player;
  // A camp menu over the given game-state interface: kind 1 the battle menu,
  // 10 the shortcut use of an entry. The opened view, or empty.
  std::function<std::weak_ptr<void>(int32_t kind, const std::shared_ptr<camp::io_t>& io, int32_t argument)>
      open_menu;
};

camp_table_t& camp_table();

}  // namespace plovik::battle
