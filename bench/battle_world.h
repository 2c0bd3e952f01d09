// The battle of the rules' benchmarks: game data from an archive written for
// the run, a battle mode object on one rectangular room, and plain units
// entered in it.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../tests/support/archive_writer.h"
#include "../tests/support/test_unit.h"
#include "battle/logic/range/range_table.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "core/core_host.h"
#include "core/input/core_registry.h"
#include "data/game_state.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "framework/input/di_application.h"
#include "platform/base/special_folders.h"
#include "plib/archive.h"
#include "plib/log.h"
#include "plib/pre_shared.h"
#include "plib/resource_path.h"
#include "stratum/grid/stratum.h"
#include "stratum/source/map_fill.h"

namespace bench_world {

using battle_t = plovik::battle::system_t::implement_t;
using file_list_t = std::vector<std::pair<std::string, std::string>>;

// Writes the files (archive path, bytes) into "data.pak" of a new folder made
// from `pattern` (ending in XXXXXX), mounts it and reloads every table.
inline void mount_files(std::string pattern, const file_list_t& files) {
  LogEnabled = 0;
  SetArchiveBaseFolder(nullptr);
  SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
  const std::filesystem::path folder = mkdtemp(pattern.data());
  test_support::pak_writer_t pak;
  for (const auto& [path, bytes] : files) pak.add_file(path, bytes);
  test_support::write_bytes((folder / "data.pak").string(), pak.build());
  OpenPakArchive(::platform::game_path_from_os((folder / "data.pak").string()).c_str(), nullptr);
  plovik::data::reset_all_tables();
  plovik::battle::logic::free_range_table();
}

// Every compiled table ("*.dat") of a game folder's data folder, under its
// archive path.
inline file_list_t data_tables_of(const std::filesystem::path& game_folder) {
  file_list_t files;
  for (const auto& entry : std::filesystem::directory_iterator(game_folder / "data")) {
    if (entry.path().extension() != ".dat") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.emplace_back("data\\" + entry.path().filename().string(),
                       std::string(std::istreambuf_iterator<char>(in), {}));
  }
  return files;
}

// A fresh battle reading `devices`, without rules, on a room of width x
// height cells; `name` signs the message when the floor cannot be built.
inline std::shared_ptr<battle_t> make_battle(DIApplication& devices, int width, int height,
                                             const char* name) {
  plovik::core::reset_host();
  plovik::input::core_registry().reset();
  g_DIApplication = &devices;
  plovik::data::ivalue_section().reset();
  auto battle = plovik::pre_shared::make_pre_shared<battle_t>(false, false);
  plovik::battle::rules_table() = {};
  if (!battle->stratum->build(*battle->draws, *battle->advancers,
                              plovik::stratum::rectangle_fill(width, height)))
    std::fprintf(stderr, "%s: the floor was not built\n", name);
  return battle;
}

// A plain unit of the race at the cell, facing north, entered in the battle.
inline std::shared_ptr<unit_test_support::test_unit_t> add_unit(battle_t& battle, int32_t race,
                                                                plovik::battle::grid_point_t at,
                                                                uint32_t type) {
  auto made = unit_test_support::make_test_unit(&battle, battle.object_counter.get(),
                                                plovik::data::find_unit_record(race), type);
  made->move_to(at.x, at.y);
  made->dir = 0;
  battle.units[made->id()] = made;
  return made;
}

}  // namespace bench_world
