/*
 * Builds a facility through the registered makers and runs it in the camp process, whose core is a
 * system_t. The script's openers go through run_made and run_facility, which picks the game-state
 * interface; the battle floor's opener brings its own and calls start_process directly. Both paths
 * share the one handle from process::camp_process(), and start_process lets go of the old process
 * before it makes another.
 */
#include "camp/camp_entry.h"

#include "battle/camp_link.h"
#include "camp/facilities/facilitator.h"
#include "camp/system.h"
#include "core/process/process_body.h"
#include "data/data_io.h"
#include "framework/sound/play_sound_effect.h"
#include "plib/log.h"
#include "plib/pre_shared.h"

namespace plovik::camp {

namespace {

constexpr int32_t kCurrencyShop = 0;
constexpr int32_t kCurrencyExchange = 2;

template <class F, class... Args>
bool run_made(const F& maker, Args&&... args) {
  // A maker that is not registered, or that returns null, gives false before any process is
  // touched.
  if (!maker) return false;
  std::shared_ptr<facilitator_t> facility = maker(std::forward<Args>(args)...);
  return facility && run_facility(facility);
}

}  // namespace

facility_makers_t& facility_makers() {
  static facility_makers_t makers;
  return makers;
}

// The false is the maker's `from_battle`; open_from_floor passes true for the same facility.
bool open_camp() { return run_made(facility_makers().camp, false); }
bool open_shop(const std::vector<int32_t>& ids) {
  return run_made(facility_makers().shop, ids, kCurrencyShop);
}
bool open_exchange(const std::vector<int32_t>& ids) {
  return run_made(facility_makers().shop, ids, kCurrencyExchange);
}
bool open_refinery() { return run_made(facility_makers().refinery); }
bool open_storage() { return run_made(facility_makers().storage); }
bool open_delivery() { return run_made(facility_makers().delivery); }
bool open_barn() { return run_made(facility_makers().barn); }

// `goods` matters only for kinds 2 and 6, which share one maker and differ in the currency mode.
bool open_facility(int32_t kind, const std::vector<int32_t>& goods) {
  switch (kind) {
    case 1:
      return open_camp();
    case 2:
      return open_shop(goods);
    case 3:
      return open_refinery();
    case 4:
      return open_storage();
    case 5:
      return open_delivery();
    case 6:
      return open_exchange(goods);
    case 7:
      return open_barn();
    default:
      return false;
  }
}

bool run_facility(const std::shared_ptr<facilitator_t>& facility) {
  std::shared_ptr<io_t> io;
  battle::camp_link_t& battle = battle::camp_link();
  if (battle.battle_running()) io = battle.camp_io();
  // Reached outside a battle, and also when a running battle hands out no interface.
  if (!io) io = std::make_shared<data::io_t>();
  // The -1 of start_process counts as success here, since a camp process exists in that case too;
  // only 0 gives false.
  return start_process(io, facility) != 0;
}

int start_process(const std::shared_ptr<io_t>& context, const std::shared_ptr<facilitator_t>& facility) {
  // The camp's views all read the game state through the interface: without
  // one (a floor whose battle gives none) the camp runs over the game state
  // outside a battle, as _DAT_Camp's facilities do.
  std::shared_ptr<io_t> io = context;
  if (!io) {
    LogPrintf("camp: no game-state interface was given; the camp opens over the game state outside a battle\n");
    io = std::make_shared<data::io_t>();
  }
  process::immediate::process_t& handle = process::camp_process();
  if (CProcess* previous = handle.body) {
    // Releasing the last hold clears handle.body, which is why it is read again below instead of
    // `previous`.
    previous->Release();
    // Held elsewhere (an update running inside it): it ends when that
    // holder lets go, and no second camp starts meanwhile.
    if (handle.body) return -1;
  }
  // The system is built inside create, after the check above, so none is made while an earlier
  // camp process remains.
  return handle.create([&] { return make_system(io, facility); });
}

std::shared_ptr<core::core_t> make_system(const std::shared_ptr<io_t>& context,
                                          const std::shared_ptr<facilitator_t>& facility) {
  // system_t takes the facility first and the context second, the reverse of this function's
  // parameters.
  return pre_shared::make_pre_shared<system_t>(facility, context);
}

std::shared_ptr<system_t> open_from_floor(int32_t kind, int32_t argument,
                                          const std::shared_ptr<io_t>& context) {
  std::shared_ptr<facilitator_t> facility;
  const facility_makers_t& makers = facility_makers();
  if (kind == 1 && makers.camp) {
    facility = makers.camp(true);
  } else if (kind == 10 && makers.shortcut) {
    facility = makers.shortcut(false, argument);
  } else if (kind != 1 && kind != 10) {
    PlaySoundEffect("se003", 100, 0.0);
    return nullptr;
  }
  // Kind 1 or 10 without a usable maker ends here silently; only an unknown kind plays the sound.
  if (!facility) return nullptr;
  start_process(context, facility);
  // The process is asked for its system instead of using start_process's result, so null comes
  // back when no camp is there.
  system_t* running = running_system();
  return running ? std::static_pointer_cast<system_t>(running->shared_from_this()) : nullptr;
}

system_t* running_system() {
  process::immediate::process_t& handle = process::camp_process();
  if (!handle.body) return nullptr;
  // The pointer is borrowed from the process body: it must not be kept past a release. A core of
  // another type gives null.
  return dynamic_cast<system_t*>(handle.body->core.get());
}

void release_process_body() {
  process::immediate::process_t& handle = process::camp_process();
  if (CProcess* body = handle.body) body->Release();
}

}  // namespace plovik::camp
