#include "battle/interface/commands/command.h"

#include <algorithm>

namespace plovik::Interface {

has_actors_t::has_actors_t(std::vector<unit_id_t> units) : units(std::move(units)) {
  std::sort(this->units.begin(), this->units.end());
}

void moment_command_t::on_start() {}
void callback_t::execute() {}
void moment_actor_command_t::execute() {}
void actor_callback_t::act_on_actor(actor_t&) {}
void sustained_command_t::on_start() {}
void sustained_command_t::on_finish() {}
void sustained_actor_command_t::on_start() {}
void sustained_actor_command_t::on_finish() {}

}  // namespace plovik::Interface
