// Camp figures on the recording device with real fonts: one frame (update and
// draw) of a camp showing its command menu, a bag list of 60 rows, the item
// balloon and the status panel, with the allocations made while nothing
// changes; and the bag list rebuilt after an equip; both beside the 16.7 ms
// frame budget.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "app/app_globals.h"
#include "app/frame/process.h"
#include "battle/camp_link.h"
#include "camp/camp_entry.h"
#include "camp/facilities/facilities.h"
#include "camp/menus/itemlike_menu.h"
#include "camp/menus/menu_node.h"
#include "camp/system.h"
#include "camp/trade/belongings_menu.h"
#include "core/core_host.h"
#include "data/battle/btText.h"
#include "data/data_io.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/item.h"
#include "data/records.h"
#include "data/tables.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/font/d3d_font.h"
#include "framework/input/di_application.h"
#include "menu2/widgets.h"
#include "platform/base/special_folders.h"
#include "platform/d3d9/device_extras.h"
#include "plib/archive.h"
#include "plib/log.h"
#include "plib/pdl.h"
#include "plib/resource_path.h"
#include "widget/menu/menu.h"
// The tests' archive writer, built into this program as well.
#include "../tests/support/archive_writer.cpp"

namespace {

namespace fs = std::filesystem;
using namespace plovik;
using L = data::unit_layout;

// Serves twice: frame() advances the clock and both updates by this step, and report() gives it
// out as the budget, 16.67 ms.
constexpr double kFrameBudget = 1.0 / 60;
// The same number is the hero's record id, the active player that bench_io_t answers, and the
// owner written into the equipped weapon.
constexpr int32_t kHero = 1;
// The table records, item names and bag entries are all counted by this, and missing() expects at
// least as many rows in the list.
constexpr size_t kBagRows = 60;

// Lays the value out low byte first whatever the host's byte order: 0x0102 becomes the bytes 02 01
// 00 00.
std::string u32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// Sixty item kinds: potions, herbs, weapons the hero can wear, protectors.
int32_t kind_id(size_t n) {
  // Adding n keeps the ids distinct, as the bases lie much further apart than 60: n = 2 gives
  // 0x03000002 and n = 5 gives 0x02100005.
  static const int32_t bases[] = {0x02000000, 0x02100000, 0x03000000, 0x04000000};
  return bases[n % 4] + static_cast<int32_t>(n);
}
// Must stay in step with kind_id(): both pick by n % 4, so an id base goes with one type. Kinds 2,
// 6, 10 and so on are of type 7, the weapons.
int32_t kind_type(size_t n) {
  static const int32_t types[] = {6, 10, 7, 8};
  return types[n % 4];
}

// Builds one table record of L::size bytes. It starts zero-filled, so the fields not written here
// read as 0.
std::string unit_record(int32_t id, int32_t type, int32_t word20, int32_t word24, float power,
                        uint32_t flags) {
  std::string record(L::size, '\0');
  auto* p = reinterpret_cast<uint8_t*>(record.data());
  layout::write(p, L::id, id);
  layout::write(p, L::type, type);
  layout::write(p, L::weapon_mask_or_price, word20);
  layout::write(p, L::stack_limit_or_weapon_kind, word24);
  layout::write(p, L::base, power, 0);
  layout::write(p, L::item_flags, flags);
  return record;
}

// The camp's game state as the viewers ask for it: the hero active, outside
// a battle, a fixed status to show.
struct bench_io_t : data::io_t {
  bool in_battle() override { return false; }
  bool is_ready() override { return true; }
  int32_t active_player() override { return kHero; }
  void party_states(std::vector<int32_t>& out) override { out.assign({7, 8}); }
  void player_level_info(camp::level_info_t& out) override { out = level; }
  void player_status(camp::status_display_t& out, const data::item_t*, uint8_t, int32_t) override {
    out = status;
  }
  camp::level_info_t level;
  camp::status_display_t status;
};

// Installed by address from bench_camp_t, so it has to outlive the installation; io is set before
// that happens.
struct bench_link_t : battle::camp_link_t {
  bool battle_running() override { return true; }
  std::shared_ptr<camp::io_t> camp_io() override { return io; }
  std::shared_ptr<camp::io_t> io;
};

// The camp's own command menu with the items command and two more.
struct bench_facility_t : camp::command_base_t {
  // The ids need entries in group 0 of set_texts(): 47 is "Items", 71 "Party" and 86 "Options".
  void list_commands(camp::io_t&, bool, const add_fn& add) override {
    add(47, true, 0xffffffff);
    add(71, true, 0xffffffff);
    add(86, true, 0xffffffff);
  }
};

// A running camp over the recording device: tables and texts of our own in
// a mounted archive, a bag of 60 rows, the bag list open from the command
// menu. `ok` says whether everything came up.
struct bench_camp_t {
  bench_camp_t() {
    LogEnabled = 0;
    std::string pattern = (fs::temp_directory_path() / "camp-frame-XXXXXX").string();
    folder = mkdtemp(pattern.data()) ? pattern : fs::temp_directory_path().string();
    setenv("HOME", folder.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    // The last argument 0 leaves a video driver already chosen in the environment alone, whereas
    // HOME above is overwritten.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    // start() returns false at some steps without setting an error, so a general message fills in;
    // the benchmarks pass this text to SkipWithError.
    if (!(ok = start())) error = error ? error : "camp not started";
  }
  // Takes the camp down before what it stands on: first the list, the process body and the menu
  // stack, then the link, texts and tables, and last the fonts and the device. All of this is
  // global state, and the next benchmark in the program builds its own camp on it.
  ~bench_camp_t() {
    list.reset();
    camp::release_process_body();
    camp::camp_menu_stack().clear();
    // The link is a member of this object, so its address is withdrawn before the members are
    // destroyed.
    battle::install_camp_link(nullptr);
    battle::reset_texts();
    data::reset_all();
    data::reset_all_tables();
    UnmountPakArchives();
    // The global pointer is cleared before the object it points to is freed.
    g_DIApplication = nullptr;
    input.reset();
    core::reset_host();
    D3DFont::ReleaseAll();
    GDIPLUS::Shutdown();
    DestroyD3DApplication();
    // With an error code, a file system failure is not thrown; an exception leaving a destructor
    // would end the program.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  bool start() {
    // The comma expression stores the message and then returns false, the pattern of the failing
    // steps below.
    if (!CreateD3DApplication()) return error = "no Direct3D", false;
    PresentParameters = DefaultPresentParameters();
    PresentParameters.EnableAutoDepthStencil = TRUE;
    PresentParameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    if (FAILED(g_D3DApp->SetDevice(0, D3DDEVTYPE_RECORDING))) return error = "no device", false;
    device = g_D3DApp->device;
    // The menus' texts need real fonts (IPA Gothic through the font presets).
    if (!GDIPLUS::Initialize()) return error = "no font system", false;
    ScreenWidth = 1280;
    ScreenHeight = 720;
    SceneScale = 1.0;
    core::reset_host();
    auto& h = core::host();
    // Camp time is the member that frame() advances by a fixed step, so it depends on the number
    // of frames and not on how long they took. The lambda keeps `this`, so the object must stay
    // where it was built.
    h.now = [this] { return clock; };
    h.main_window_active = [] { return true; };
    // The cursor stands at (0, 0) in every frame, so pointer movement cannot change what the
    // measured frames show.
    h.cursor_client_position = [](float& x, float& y) {
      x = y = 0;
      return true;
    };
    h.pause_inactive = [] { return false; };
    h.toplevel_menu_count = [] { return size_t{0}; };
    h.poll_devices = [] {};
    input = std::make_unique<DIApplication>();
    g_DIApplication = input.get();
    if (!mount_tables()) return error = "tables not mounted", false;
    set_texts();
    data::reset_all();
    fill_bag();
    io = std::make_shared<bench_io_t>();
    link.io = io;
    battle::install_camp_link(&link);
    if (!camp::run_facility(std::make_shared<bench_facility_t>())) return false;
    system = camp::running_system();
    process = CProcess::Find("Camp");
    // The stack is checked for being empty here because back() below needs an element.
    if (!system || !process || camp::camp_menu_stack().empty()) return false;
    // The stack holds weak pointers: an expired entry or a menu of another class gives null, which
    // the next line reports.
    auto command = std::dynamic_pointer_cast<camp::menu_node_t>(camp::camp_menu_stack().back().lock());
    if (!command) return error = "no command menu", false;
    inputter::state_t state;
    state.accept_input = true;
    // The callback keeps a reference to the new list in `list` besides handing it to the menu; the
    // check after the call relies on the callback having run by then.
    command->open_child(state, [&](const camp::chain_t& chain) {
      list = camp::itemlike_menu_t::make(*system, chain,
                                         std::make_unique<camp::belongings_menu_t::plugin_t>(system, 48),
                                         camp::itemlike_menu_t::row_decides());
      return list;
    });
    if (!list) return error = "no bag list", false;
    return true;
  }

  bool mount_tables() {
    // The hero's record comes first and the 60 item kinds follow, 61 records in all.
    std::string units = unit_record(kHero, 0, 0x01, 0, 0.0f, 0x01);
    for (size_t n = 0; n < kBagRows; ++n) {
      const int32_t type = kind_type(n);
      // The remainder is taken before the sum, so the values lie between 10 and 99: n = 13 gives
      // 91 % 90 + 10 = 11. Weapons get 1 in the next field and the other kinds 9, above the stacks
      // of three in the bag.
      units += unit_record(kind_id(n), type, static_cast<int32_t>(10 + n * 7 % 90), type == 7 ? 0x01 : 9,
                           static_cast<float>(n % 13), 0x01);
    }
    test_support::pak_writer_t pak;
    // The size after the four-letter mark counts the 8 header bytes as well as the records.
    pak.add_file("data\\btUnit.dat", "FLD0" + u32(static_cast<uint32_t>(8 + units.size())) + units);
    const fs::path path = fs::path(folder) / "tables.pak";
    if (!test_support::write_bytes(path.string(), pak.build())) return false;
    SetArchiveBaseFolder(nullptr);
    data::reset_all_tables();
    UnmountPakArchives();
    return OpenPakArchive(platform::game_path_from_os(path.string()).c_str(), nullptr);
  }

  // The command names (group 0) and the item names (group 1).
  static void set_texts() {
    // The texts are written as a pdl document in memory, decoded again and parsed into the global
    // texts. The inner blocks end each group's writer before the next group is opened and before
    // finish().
    pdlWriter w(pdlWriter::object_root);
    {
      auto group0 = w.open_keyed_object("0");
      const std::pair<int, const char*> commands[] = {{47, "Items"}, {48, "Bag"},   {57, "Back"},
                                                      {65, "Sort"},  {71, "Party"}, {86, "Options"},
                                                      {96, "Use"},   {97, "Equip"}, {98, "Unequip"}};
      for (const auto& [id, text] : commands) {
        group0.put_string(std::to_string(id));
        group0.put_string(text);
      }
    }
    {
      auto group1 = w.open_keyed_object("1");
      for (size_t n = 0; n < kBagRows; ++n) {
        group1.put_string(std::to_string(kind_id(n)));
        auto names = group1.open_array();
        // Names 0, 3, 6 and so on carry the bracketed prefix, so the list shows both forms. The
        // same name fills the first and third places of the array, with the description between
        // them.
        const std::string name = (n % 3 == 0 ? "[ff8080]" : "") + std::string("Item ") + std::to_string(n);
        names.put_string(name);
        names.put_string("A thing found on floor " + std::to_string(n % 9 + 1) + ".");
        names.put_string(name);
      }
    }
    const std::vector<uint8_t> bytes = w.finish();
    pdl_status_t status = pdl_status_t::ok;
    const pdlValue root = pdl_decode_range(bytes.data(), bytes.data() + bytes.size(), false, &status);
    battle::texts().reset();
    battle::texts().parse(root);
  }

  // One of every kind: stacks of three, equipment loose; the first weapon
  // is the one equipped and taken off again.
  static void fill_bag() {
    data::inventory_t& bag = data::bag_for_write();
    bag.items.clear();
    for (size_t n = 0; n < kBagRows; ++n) {
      data::item_t item(kind_id(n), 2);
      // The field holds the owner for equipment, 0 meaning nobody, and the count for everything
      // else. Entry n stays at index n, which the rebuild benchmark relies on to find its weapon.
      item.count_or_owner = item.is_equipment() ? 0 : 3;
      bag.items.push_back(item);
    }
  }

  // What the frame would lack of the scene it is meant to show, or null.
  const char* missing() const {
    // Meant to be called after some frames have run. It accepts more than 60 records, and the
    // messages are literals, so the caller may keep the pointer.
    if (!list->widget || list->widget->records.size() < kBagRows) return "the bag list lacks rows";
    if (!system->status_viewer) return "no status panel";
    if (!system->balloon_viewer || system->balloon_viewer->shown.expired()) return "no balloon shown";
    return nullptr;
  }

  // One frame of the camp's process and the toolkit's root.
  void frame() {
    // The clock moves first, so that the host's time already includes the step passed to the
    // updates. The toolkit's root is drawn after the process, and both draw between BeginScene and
    // EndScene.
    clock += kFrameBudget;
    device->BeginScene();
    process->Update(kFrameBudget);
    process->Draw();
    menu2::CWidgets& root = menu2::GetRootWidgets();
    menu2::AdvanceAll(root, kFrameBudget);
    menu2::CWidgets::DrawAll(root);
    root.AdvanceFrameNumbers();
    device->EndScene();
  }

  std::string folder;
  bool ok = false;
  const char* error = nullptr;
  // In seconds; read through the host's `now` hook.
  double clock = 1.0;
  // Borrowed from g_D3DApp and not released here.
  IDirect3DDevice9* device = nullptr;
  std::unique_ptr<DIApplication> input;
  std::shared_ptr<bench_io_t> io;
  bench_link_t link;
  // This and `process` are plain pointers found after the camp has started; neither is freed
  // through them.
  camp::system_t* system = nullptr;
  CProcess* process = nullptr;
  std::shared_ptr<camp::itemlike_menu_t> list;
};

// Sorts the caller's samples in place and needs at least one. For 3000 samples it takes index
// 1500, the upper of the two middle values.
void report(benchmark::State& state, std::vector<double>& seconds) {
  std::sort(seconds.begin(), seconds.end());
  state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000;
  state.counters["budget_ms"] = kFrameBudget * 1000;
}

// Measures the standing camp: 60 frames warm it up, the scene is checked for completeness, and
// then each iteration times one whole frame() and counts its allocations.
void BM_CampFrame(benchmark::State& state) {
  bench_camp_t camp;
  if (!camp.ok) return state.SkipWithError(camp.error);
  // The first frames lay the widgets out and fill the glyph pages.
  for (int i = 0; i < 60; ++i) camp.frame();
  if (const char* missing = camp.missing()) return state.SkipWithError(missing);
  std::vector<double> seconds;
  // Room for every sample is taken up front, so the vector does not grow during the loop.
  seconds.reserve(static_cast<size_t>(state.max_iterations));
  uint64_t allocations = 0;
  for (auto _ : state) {
    // Dropping the last frame's calls keeps the recording from growing over the run and leaves
    // exactly one frame's calls in it after the loop. It comes before the counter and the clock
    // are read, so its cost is not in the figures.
    platform::d3d9::clear_recorded_calls(camp.device);
    const uint64_t before = bench::allocations.load();
    const auto start = std::chrono::steady_clock::now();
    camp.frame();
    const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    allocations += bench::allocations.load() - before;
    state.SetIterationTime(taken);
    seconds.push_back(taken);
  }
  report(state, seconds);
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["list_rows"] = static_cast<double>(camp.list->widget->records.size());
  // This is the count of the last frame alone, not an average.
  state.counters["device_calls_per_frame"] =
      static_cast<double>(platform::d3d9::recorded_calls(camp.device).size());
}
// With manual time, the reported figure is what SetIterationTime receives, so clearing and
// bookkeeping do not count. 3000 frames are 50 s of camp time.
BENCHMARK(BM_CampFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

// Times only the list's rebuild; the change to the bag before it and the frame after it stay
// outside the clock.
void BM_BagListRebuildAfterEquip(benchmark::State& state) {
  bench_camp_t camp;
  if (!camp.ok) return state.SkipWithError(camp.error);
  for (int i = 0; i < 10; ++i) camp.frame();
  if (const char* missing = camp.missing()) return state.SkipWithError(missing);
  // The first weapon of the bag goes on the hero and off again in turn.
  const size_t weapon = 2;
  std::vector<double> seconds;
  seconds.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    data::item_t& item = data::bag_for_write().items[weapon];
    // The owner alternates between 1 and 0, so every rebuild meets a bag that differs from the
    // last one: the first iteration equips the weapon and the second takes it off.
    item.count_or_owner = item.count_or_owner == kHero ? 0 : kHero;
    const auto start = std::chrono::steady_clock::now();
    camp.list->rebuild();
    const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(taken);
    seconds.push_back(taken);
    // Runs the rebuilt list through an update and a draw before the next change, as in play.
    camp.frame();
  }
  report(state, seconds);
  state.counters["list_rows"] = static_cast<double>(camp.list->widget->records.size());
}
BENCHMARK(BM_BagListRebuildAfterEquip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);

}  // namespace

BENCHMARK_MAIN();
