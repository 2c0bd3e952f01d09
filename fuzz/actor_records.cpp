// Outside "btActor" rows and saved "marker" documents on the battle screen.
// The input's first 96 bytes (zero-padded) are one row: its figure's name is
// formatted (a model's name never leaves its folder: no '/', ':' or ".."
// survive), then the row is the whole "btActor" table and a figure is made
// from it, changed to it, used as a template and removed; the figure exists
// exactly when the name was not refused. The bytes after the row are a
// decoded document handed to the screen as its saved "marker" array.
// Figures get holders that draw nothing, so no picture is read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "battle/battle_screen.h"
#include "battle/interface/actor/actor.h"
#include "battle/interface/actor/puppet_name.h"
#include "battle/interface/screen/implement.h"
#include "core/core.h"
#include "core/core_host.h"
#include "core/layer3d/layer3d.h"
#include "core/process/has_adv.h"
#include "data/records.h"
#include "data/tables.h"
#include "plib/log.h"
#include "plib/pdl.h"
#include "plib/pre_shared.h"
#include "puppet/holder/holder.h"
#include "puppet/holder/make_holder.h"
#include "stratum/grid/grid_size.h"
#include "stratum/grid/stratum.h"

namespace {

namespace data = plovik::data;
namespace Interface = plovik::Interface;
using L = data::actor_layout;

void check(bool condition) {
  if (!condition) std::abort();
}

class still_holder_t : public plovik::puppet::holder_t {
 public:
  void retain_data(plovik::puppet::retained_t&) override {}
  double variant_length(const plovik::puppet::name_t&) override { return 0; }
  double anime_length(const plovik::puppet::name_t&) override { return 0; }
  bool play(const plovik::puppet::name_t&, bool) override { return true; }
  bool play_at(const plovik::puppet::name_t&, double) override { return true; }
  bool play_times(const plovik::puppet::name_t&, double, int32_t) override { return true; }
  void stop() override {}
  void advance(double) override {}
  void pose(const plovik::render::pass_t*, const D3DXVECTOR3&, const float[2], float, D3DCOLOR) override {}
  void render(const plovik::render::pass_t&, int32_t, const plovik::puppet::render_param_t*) override {}
};

void set_up_once() {
  static const bool done = [] {
    LogEnabled = 0;
    plovik::stratum::set_grid_size(16, 16);
    plovik::puppet::holder_factory() = [](const plovik::puppet::holder_recipe_t&) {
      return std::make_unique<still_holder_t>();
    };
    static uint8_t empty = 0;
    for (size_t i = 0; i < data::kTableCount; ++i) {
      data::table_t& table = data::get_table(static_cast<data::table_id>(i));
      table.stale = 0;
      table.begin = table.end = &empty;
    }
    return true;
  }();
  (void)done;
}

// A screen body on a core of its own, gone with the input.
struct screen_body_t {
  screen_body_t() {
    plovik::core::reset_host();
    layer = std::make_shared<plovik::core::has_3d_t::implement_t>();
    core = plovik::pre_shared::make_pre_shared<plovik::core::core_t>(layer.get(), nullptr);
    layer->core = core.get();
    adv = std::make_unique<plovik::core::has_adv_t>(core.get());
    floor = std::make_unique<plovik::stratum::stratum_t>();
    body = plovik::pre_shared::make_pre_shared<Interface::implement_t>(*layer, *adv, *floor, nullptr);
  }
  ~screen_body_t() {
    body.reset();
    adv.reset();
    floor.reset();
    core.reset();
    layer.reset();
  }
  std::shared_ptr<plovik::core::has_3d_t::implement_t> layer;
  std::shared_ptr<plovik::core::core_t> core;
  std::unique_ptr<plovik::core::has_adv_t> adv;
  std::unique_ptr<plovik::stratum::stratum_t> floor;
  std::shared_ptr<Interface::implement_t> body;
};

void name_row(data::actor_record_t row, Interface::figure_source_t& source) {
  char buffer[256];
  source = Interface::puppet_name(row, buffer);
  const std::string_view name(buffer, strnlen(buffer, sizeof buffer));
  check(name.size() < sizeof buffer);
  if (source != Interface::figure_source_t::file) {
    check(name.empty());
    return;
  }
  if (row.figure_kind() == 'M')
    check(name.find_first_of("/:") == std::string_view::npos && name.find("..") == std::string_view::npos);
}

void make_figures(Interface::implement_t& body, uint8_t* row, Interface::figure_source_t source) {
  data::table_t& table = data::get_table(data::table_id::actor);
  table.begin = row;
  table.end = row + L::size;
  ++table.loads;
  const int32_t kind = data::actor_record_t(row).id();
  Interface::unit_actor_init_t init(1, kind, row[0] % 15, {row[1] % 16, row[2] % 16}, true, 1.0);
  init.direction = static_cast<int8_t>(row[3]);
  init.size = row[5] % 4;
  init.value_a = row[6] % 9;
  {
    const std::shared_ptr<Interface::actor_t> actor = body.add_actor(&init);
    check(static_cast<bool>(actor) == (source != Interface::figure_source_t::refused));
    if (actor) {
      actor->change_actor(kind, 2.0f, 0);
      actor->hungry(true);
      actor->update_position();
      volatile float sink = actor->figure_scale().first + actor->depth_bias();
      (void)sink;
    }
  }
  (void)body.find_template(kind);
  (void)body.actor_template(kind);
  body.remove_actor(1);
  for (int i = 0; i < 3; ++i) body.age_residua();
  static uint8_t empty = 0;
  table.begin = table.end = &empty;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data_bytes, size_t size) {
  set_up_once();
  std::vector<uint8_t> row(L::size, 0);
  std::memcpy(row.data(), data_bytes, size < L::size ? size : L::size);
  const data::actor_record_t record(row.data());
  Interface::figure_source_t source{};
  name_row(record, source);

  screen_body_t screen;
  make_figures(*screen.body, row.data(), source);
  if (size > L::size) {
    const pdlValue saved = pdl_decode_range(data_bytes + L::size, data_bytes + size, false);
    const std::set<Interface::unit_id_t> restored = screen.body->restore_revealed(saved);
    volatile size_t sink = restored.size() + screen.body->revealed_array().size();
    (void)sink;
  }
  return 0;
}
