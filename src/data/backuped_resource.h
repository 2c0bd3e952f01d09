// Battle resources parked in the script state between battles: the scripts
// decide when they go by dropping the global "btl_backuped_resource", and the
// battle drops it when it releases its floor.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/lua/lua_call.h"

namespace plovik::data {

class btl_backuped_resource_t : public lua::full_userdata_t {
 public:
  explicit btl_backuped_resource_t(std::vector<std::shared_ptr<void>> resources)
      : resources(std::move(resources)) {}
  ~btl_backuped_resource_t() override = default;

  // Scripts only hold the object; it offers them no methods.
  void bind(lua_State* lua, int32_t methods, int32_t metatable, int32_t after) override;

  std::vector<std::shared_ptr<void>> resources;
};

// The running script host's state, filled by the scenario engine when it
// starts; absent or returning null while no host runs.
extern lua_State* (*backup_script_state)();

// Hands the handles to the running script host's global table; without a
// host nothing is kept and the handles go with the caller's vector.
void backup_battle_resources(std::vector<std::shared_ptr<void>>&& resources);
// Drops the global and collects at once, so the parked handles go now rather
// than at the host's next collection; without a host nothing happens.
void drop_backuped_battle_resources();

}  // namespace plovik::data
