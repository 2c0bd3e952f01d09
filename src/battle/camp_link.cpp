/*
 * Joins camp and battle: camp_link() picks the installed link or a default that reports no battle,
 * and camp_table() shares one table of callbacks.
 */
#include "battle/camp_link.h"

namespace plovik::battle {

bool camp_link_t::battle_running() { return false; }
std::shared_ptr<camp::io_t> camp_link_t::camp_io() { return nullptr; }
std::string camp_link_t::title() { return {}; }
bool camp_link_t::save_pending() { return false; }
void camp_link_t::clear_save_pending() {}
void camp_link_t::suspend_save() {}

namespace {
camp_link_t default_link;
camp_link_t* installed_link = nullptr;
}  // namespace

camp_link_t& camp_link() { return installed_link ? *installed_link : default_link; }
// Stores the bare pointer, so null must be installed before the object dies.
void install_camp_link(camp_link_t* installed) { installed_link = installed; }

camp_table_t& camp_table() {
  static camp_table_t table;
  return table;
}

}  // namespace plovik::battle
