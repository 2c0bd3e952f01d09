// Building the floor in play: a generated map or one rectangular room by the
// floor's type, then its 3-D scene from the floor folder.
#include <string_view>
#include <utility>

#include "battle/battle_screen.h"
#include "battle/floor/floor_table.h"
#include "battle/floor/hunger.h"
#include "battle/mode/battle_mode.h"
#include "battle/mode/field_flags.h"
#include "battle/radar_widget.h"
#include "data/battle/btConfig.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "stratum/scene/scene_hook.h"
#include "stratum/source/make_map.h"

namespace plovik::battle {

namespace {

// Every floor of this subsystem loads with tile variant mode 2.
constexpr int32_t kTileVariants = 2;

using namespace floor;

}  // namespace

// Copies the floor's script variables into the floor state, looks up its record and picks the
// builder by floor type. When no record is found it returns false, but the state word, serial and
// level have already been replaced by then.
bool system_t::implement_t::load_stratum(bool flag) {
  floor->state_word = static_cast<uint32_t>(data::get_ivalue(data::kFloorWord));
  floor->serial = data::get_ivalue(data::kFloorSerial);
  floor->level = data::get_ivalue(data::kFloorLevel);
  floor->record = floor::exact_floor_record(floor->serial);
  update_hunger_flag(*this);
  if (renemy) {
    // Refilled from the new floor's record on its next use.
    renemy->entries.clear();
    // Runs before the record check below, so the old floor's entries are gone even when this load
    // fails.
    renemy->prepare();
  }
  const data::floor_record_t record = floor->record;
  if (!record) return false;

  const basic_string_t<char> folder(std::string(record.folder()));
  const int16_t x = record.first_size();
  const int16_t z = record.second_size();
  // Packs both sizes into one number, x in the low 16 bits and z in the high 16: 30 by 20 gives 20
  // * 65536 + 30 = 1310750. The step through uint16_t keeps a negative x from spreading its sign
  // bits over z.
  const int32_t rank = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                                            static_cast<uint32_t>(static_cast<uint16_t>(z)) << 16);
  switch (floor->floor_type()) {
    case kMonster:
    case kEvent:
      return load_generated(2, rank, folder, kTileVariants, flag);
    case kRest:
      return load_room(config_int(70, 5), config_int(71, 5), folder, kTileVariants, flag);
    case kBoss:
      // A z of 0 means the record gives no room size. The map is then generated, with a rank that
      // holds x alone.
      if (z != 0) return load_room(x, z, folder, kTileVariants, flag);
      return load_generated(1, rank, folder, kTileVariants, flag);
    case kRescue:
      return load_room(config_int(72, 9), config_int(73, 9), folder, kTileVariants, flag);
    default:
      // Needs both the flag and a nonzero z; with either one absent the floor is generated as kind
      // 0.
      if ((record.flags() & kFixedRoomSize) && z != 0) return load_room(x, z, folder, kTileVariants, flag);
      return load_generated(0, rank, folder, kTileVariants, flag);
  }
}

bool system_t::implement_t::load_raw_stratum(int32_t rank, const char* folder, bool flag) {
  return load_generated(0, rank, basic_string_t<char>(folder ? folder : ""), kTileVariants, flag);
}

bool system_t::implement_t::load_generated(int32_t kind, int32_t rank, const basic_string_t<char>& folder,
                                           int32_t ver, bool flag) {
  // Zeroed first, so a failed generation leaves a 0 by 0 grid rather than the previous floor's
  // size. The source description is also set before generation and stays after a failure.
  grid_width = grid_depth = 0;
  stratum_source = std::make_unique<stratum_source_t>(stratum_source_t{1, ver, rank, 0, 0, folder});
  std::pair<int32_t, int32_t> size{0, 0};
  if (!stratum::make_rogue_map(*stratum, seeds, *draws, *advancers, kind, rank, &size)) return false;
  grid_width = size.first;
  grid_depth = size.second;
  return finish_load(folder, ver, flag);
}

bool system_t::implement_t::load_room(int32_t x, int32_t z, const basic_string_t<char>& folder, int32_t ver,
                                      bool flag) {
  // The size is known beforehand, so unlike in load_generated it is kept even if building the room
  // fails.
  grid_width = x;
  grid_depth = z;
  stratum_source = std::make_unique<stratum_source_t>(
      stratum_source_t{2, ver, 0, static_cast<int16_t>(x), static_cast<int16_t>(z), folder});
  if (!stratum::make_rectangle_map(*stratum, *draws, *advancers, x, z)) return false;
  return finish_load(folder, ver, flag);
}

// Shared last step of both builders. It needs the finished grid, because the scene request points
// at the stratum and the field flags are read from it.
bool system_t::implement_t::finish_load(const basic_string_t<char>& folder, int32_t ver, bool flag) {
  const stratum::scene_request_t request{std::string_view(folder.c_str(), folder.size()), ver, flag, &seeds,
                                         stratum.get()};
  // The floor stands without its scene when the folder cannot be loaded: the
  // scene loader logs why.
  layer->load_field([&request](core::has_3d_t::view_t& view,
                               const core::has_3d_t::implement_t::field_ptr& field,
                               std::vector<core::has_3d_t::implement_t::model_ptr>& models) {
    // The request is a local captured by reference, so this callback must not be kept beyond
    // finish_load. A failed scene load does not change the true returned below.
    return stratum::scene_loader()(view, field, models, request);
  });
  // The radar shows in the mode the player last chose (0 counts as 2).
  if (Interface::radar_widget_t* radar = screen->radar()) radar->set_mode(data::get_ivalue(data::kBattleSetting));
  // Bit 0 of the field's flags selects mode 5 over mode 1.
  layer->field_mode = (field_flags(*stratum) & 1u) ? 5 : 1;
  return true;
}

}  // namespace plovik::battle
