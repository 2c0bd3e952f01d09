/*
 * Forwards show, sheer, help and skill requests to a balloon viewer through one table of
 * replaceable functions. The table is filled with the viewer's own operations on first use, and a
 * reset fills it again. The wrappers look up their entry on every call, so a replacement takes
 * effect from the next call on, and the handle an entry returns goes straight back to the caller,
 * who must hold it.
 */
#include "camp/balloons/itemlike_balloon.h"

#include "camp/balloons/balloon_viewer.h"

namespace plovik::camp {

namespace {

balloon_calls_t viewer_calls() {
  balloon_calls_t calls;
  calls.show = [](balloon_viewer_t& viewer) { return viewer.show(); };
  calls.sheer = [](balloon_viewer_t& viewer, bool system_windows) { return viewer.sheer(system_windows); };
  calls.help = [](balloon_viewer_t& viewer, int32_t id) { return viewer.help(id); };
  calls.skill = [](balloon_viewer_t& viewer, int32_t id, const std::array<int32_t, 2>* key,
                   data::skill_record_t record) { return viewer.skill(id, key, record); };
  return calls;
}

}  // namespace

balloon_calls_t& balloon_calls() {
  static balloon_calls_t calls = viewer_calls();
  return calls;
}

void reset_balloon_calls() { balloon_calls() = viewer_calls(); }

std::shared_ptr<void> balloon_show(balloon_viewer_t& viewer) {
  // Calling an empty std::function would throw, so a cleared entry gives the caller a null handle
  // instead.
  auto& call = balloon_calls().show;
  return call ? call(viewer) : nullptr;
}

std::shared_ptr<void> balloon_sheer(balloon_viewer_t& viewer, bool system_windows) {
  auto& call = balloon_calls().sheer;
  return call ? call(viewer, system_windows) : nullptr;
}

std::shared_ptr<void> balloon_help(balloon_viewer_t& viewer, int32_t id) {
  auto& call = balloon_calls().help;
  return call ? call(viewer, id) : nullptr;
}

std::shared_ptr<void> balloon_skill(balloon_viewer_t& viewer, int32_t id, const std::array<int32_t, 2>* key,
                                   data::skill_record_t record) {
  auto& call = balloon_calls().skill;
  return call ? call(viewer, id, key, record) : nullptr;
}

}  // namespace plovik::camp
