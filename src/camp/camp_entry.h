// Starting the camp: the facility openers of _DAT_Camp, the battle floor's
// camp, and the process "Camp" whose core is the camp mode object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace plovik::core {
class core_t;
}

namespace plovik::camp {

class facilitator_t;
class io_t;
class system_t;

// The facilities' constructors, registered by the facilities themselves. An
// empty entry opens nothing.
struct facility_makers_t {
  // The camp itself; `from_battle` is the floor's flag.
  std::function<std::shared_ptr<facilitator_t>(bool from_battle)> camp;
  // A shop of currency mode 0 ("btShop") or 2 ("btExchange").
  std::function<std::shared_ptr<facilitator_t>(const std::vector<int32_t>& goods, int32_t currency)> shop;
  std::function<std::shared_ptr<facilitator_t>()> refinery;
  std::function<std::shared_ptr<facilitator_t>()> storage;
  std::function<std::shared_ptr<facilitator_t>()> delivery;
  std::function<std::shared_ptr<facilitator_t>()> barn;
  std::function<std::shared_ptr<facilitator_t>(bool flag, int32_t argument)> shortcut;
};
facility_makers_t& facility_makers();

bool open_camp();
bool open_shop(const std::vector<int32_t>& ids);
bool open_exchange(const std::vector<int32_t>& ids);
bool open_refinery();
bool open_storage();
bool open_delivery();
bool open_barn();
// _DAT_Camp's choice by kind (1 to 7); false for any other kind.
bool open_facility(int32_t kind, const std::vector<int32_t>& goods);

// Runs the facility in a new process "Camp" over the running battle's
// game-state interface, or a new one outside a battle. True when the
// process was pushed or a camp process still exists.
bool run_facility(const std::shared_ptr<facilitator_t>& facility);

// Drops this module's hold on the previous camp process, then pushes a new
// one: 1 pushed, -1 a camp process still exists, 0 it could not be made. A
// null context runs the camp over the game state outside a battle.
int start_process(const std::shared_ptr<io_t>& context, const std::shared_ptr<facilitator_t>& facility);
std::shared_ptr<core::core_t> make_system(const std::shared_ptr<io_t>& context,
                                          const std::shared_ptr<facilitator_t>& facility);
// The battle floor's camp: kind 1 the camp, 10 the shortcut facility with
// `argument`; any other kind plays "se003" and opens nothing.
std::shared_ptr<system_t> open_from_floor(int32_t kind, int32_t argument,
                                          const std::shared_ptr<io_t>& context);
// The running camp system, or null.
system_t* running_system();

// Drops this module's hold on the camp process (game reset, exit).
void release_process_body();

}  // namespace plovik::camp
