// A saved battle restored from any document into a battle just made, over
// the recording battle screen of the tests: wrong kinds, counts beyond the
// data, saved ids that name nothing and grapples of absent units must end
// the restore without crashing or allocating beyond what the document
// holds. A restore that built its floor stores a document that decodes and
// restores again; one that did not leaves no unit behind.
//
// The unit table is held in memory: two one-cell races of kind 1 (player,
// valet or enemy by the saved type word), a trap (kind 3) and an item
// (kind 6), with the ids of the battle tests' fixture, whose saved battles
// seed the corpus. There is no room table, so only the one-room floors build; rooms
// above 64 x 64 cells are passed over to keep each input quick.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "battle/mode/battle_mode.h"
#include "core/core_host.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/records.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "framework/input/di_application.h"
#include "plib/pdl.h"
#include "plib/pre_shared.h"
#include "plib/record_layout.h"
#include "stratum/scene/scene_hook.h"
#include "support/battle_screen_double.h"

namespace {

namespace battle = plovik::battle;
namespace data = plovik::data;
namespace layout = plovik::layout;
using mode_t_ = battle::system_t::implement_t;

constexpr int32_t kUnits[][2] = {{0x01000201, 1}, {0x01000205, 1}, {0x01000300, 3}, {0x01000506, 6}};
constexpr int32_t kMaxRoomCells = 64 * 64;

void install(data::table_id id, uint8_t* begin, uint8_t* end) {
  data::table_t& table = data::get_table(id);
  table.stale = 0;
  table.begin = begin;
  table.end = end;
  ++table.loads;
}

DIApplication devices;

void set_up_once() {
  static const bool done = [] {
    plovik::core::reset_host();
    g_DIApplication = &devices;
    static uint8_t empty = 0;
    for (size_t i = 0; i < data::kTableCount; ++i) install(static_cast<data::table_id>(i), &empty, &empty);
    static std::vector<uint8_t> units = [] {
      using L = data::unit_layout;
      std::vector<uint8_t> out(L::size * std::size(kUnits), 0);
      for (size_t i = 0; i < std::size(kUnits); ++i) {
        uint8_t* r = out.data() + i * L::size;
        layout::write(r, L::id, kUnits[i][0]);
        layout::write(r, L::type, kUnits[i][1]);
        layout::write(r, L::create_value, 1);
        layout::write(r, L::base, 50.0f, 0);
      }
      return out;
    }();
    install(data::table_id::unit, units.data(), units.data() + units.size());
    plovik::stratum::scene_loader() = [](auto&, const auto&, auto&, const plovik::stratum::scene_request_t&) {
      return false;
    };
    return true;
  }();
  (void)done;
}

// Whether the document asks for a room too large to build quickly.
bool large_room(const pdlValue& root) {
  const pdlValue* source = root.find("stratum");
  if (!source || !source->is_object()) return false;
  const pdlValue* x = source->find("x");
  const pdlValue* z = source->find("z");
  const int64_t w = x ? static_cast<int16_t>(pdl_get_int(*x).value) : 0;
  const int64_t h = z ? static_cast<int16_t>(pdl_get_int(*z).value) : 0;
  return w * h > kMaxRoomCells;
}

std::shared_ptr<mode_t_> fresh_battle() {
  std::shared_ptr<mode_t_> made = plovik::pre_shared::make_pre_shared<mode_t_>(false, false);
  made->screen = std::make_unique<test_support::battle_screen_double_t>();
  return made;
}

std::vector<uint8_t> stored(mode_t_& battle) {
  pdlWriter writer(pdlWriter::object_root);
  battle.store(writer);
  return writer.finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  set_up_once();
  pdl_status_t status = pdl_status_t::ok;
  const pdlValue root = pdl_decode_range(input, input + size, false, &status);
  if (status != pdl_status_t::ok || !root.is_object() || large_room(root)) return 0;
  // Each input starts from the same game state, so that a found input replays.
  data::ivalue_section().reset();
  data::result_section().reset();
  data::set_dungeon(std::make_unique<data::dungeon_t>());

  std::vector<uint8_t> again;
  {
    const std::shared_ptr<mode_t_> battle = fresh_battle();
    if (!battle->restore(root)) {
      if (!battle->units.empty() || !battle->lowers.empty()) std::abort();
      return 0;
    }
    again = stored(*battle);
  }
  const pdlValue second = pdl_decode_range(again, false, &status);
  if (status != pdl_status_t::ok || !second.is_object()) std::abort();
  const std::shared_ptr<mode_t_> battle = fresh_battle();
  if (!battle->restore(second)) std::abort();
  stored(*battle);
  data::set_dungeon(nullptr);
  return 0;
}
