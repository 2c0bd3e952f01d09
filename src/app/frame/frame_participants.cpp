#include "app/frame/frame_participants.h"

#include <algorithm>
#include <cstring>

template <class F>
void frame_participants_t::add(std::vector<entry_t<F>>& list, int rank, const char* name, F call) {
  std::erase_if(list, [name](const entry_t<F>& e) { return std::strcmp(e.name, name) == 0; });
  // After every entry of a lower or equal rank: the list stays sorted and
  // equal ranks keep their order of adding.
  const auto at =
      std::upper_bound(list.begin(), list.end(), rank, [](int r, const entry_t<F>& e) { return r < e.rank; });
  list.insert(at, entry_t<F>{rank, name, call});
}

void frame_participants_t::add_advance(int rank, const char* name, advance_t advance) {
  if (advance) add(advancing_, rank, name, advance);
}

void frame_participants_t::add_draw(int rank, const char* name, draw_t draw) {
  if (draw) add(drawing_, rank, name, draw);
}

void frame_participants_t::clear() {
  advancing_.clear();
  drawing_.clear();
}

void frame_participants_t::advance(double step) const {
  for (const auto& e : advancing_) e.call(step);
}

void frame_participants_t::draw() const {
  for (const auto& e : drawing_) e.call();
}
