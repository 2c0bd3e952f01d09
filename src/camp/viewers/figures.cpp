/*
 * Loads and keeps the camp's character figures. `show_figure` hands out a holder that counts down
 * as an advancer and loads its puppet when the wait is over; a cache of weak pointers lets a
 * repeated request find the same holder. Party figures skip the wait and are loaded at once.
 */
#include "camp/viewers/figures.h"

#include <algorithm>

#include "battle/battle_screen.h"
#include "camp/system.h"
#include "core/core.h"
#include "framework/input/di_application.h"
#include "platform/d3dx9/d3dx9math.h"
#include "plib/pre_shared.h"

namespace plovik::camp {

namespace {

constexpr float kFigureX = 1184.0f;
constexpr float kFigureY = 684.0f;
constexpr double kFigureScale = 0.4;
constexpr double kFigureOpacity = 1.0;
constexpr double kExtraDelay = 0.1;
constexpr float kPartyX = 512.0f;
constexpr float kPartyY = 233.99998474121094f;  // the float with bits 0x4369FFFF
constexpr float kPartyStep = 128.0f;
constexpr size_t kPartyPlaces = 3;
constexpr gameid::RACE_ID kPlaceholderRace{1};

std::shared_ptr<Interface::puppet_t> load(system_t& system, gameid::RACE_ID race, float x, float y) {
  return Interface::interface().load_puppet(&system, race, D3DXVECTOR2(x, y), kFigureScale, kFigureOpacity);
}

}  // namespace

// One waiting or shown figure; its shared pointer is the figure handle.
class holder_t : public advancer::node_t {
 public:
  // Registers itself while still being constructed, so it must be made through `make_pre_shared`,
  // which supplies `self`.
  holder_t(const std::shared_ptr<holder_t>& self, system_t& system, gameid::RACE_ID race)
      : system(system), race(race), countdown(figure_wait()) {
    order = 0;
    system.advancers->add(self);
  }

  void advance(const inputter::state_t& state) override {
    // Time spent while the state is not running does not count towards the wait.
    if (!state.running) return;
    countdown -= state.elapsed;
    if (countdown > 0) return;
    puppet = load(system, race, kFigureX, kFigureY);
    // Leaving the advancers makes the load happen once; the countdown stays at or below 0, which
    // marks the figure as loaded.
    system.advancers->remove(static_cast<advancer::node_t*>(this));
  }

  std::shared_ptr<Interface::puppet_t> puppet;
  system_t& system;
  gameid::RACE_ID race;
  double countdown;
};

namespace {

// Weak entries, so the cache never keeps a figure on screen. Expired ones are removed as
// `show_figure` walks the list.
std::vector<std::weak_ptr<holder_t>>& figure_cache() {
  static std::vector<std::weak_ptr<holder_t>> cache;
  return cache;
}

}  // namespace

double figure_wait() { return (g_DIApplication ? g_DIApplication->repeat_interval : 0.0) + kExtraDelay; }

std::shared_ptr<void> show_figure(system_t& system, gameid::RACE_ID race) {
  if (race == 0) return {};
  auto& cache = figure_cache();
  for (auto it = cache.begin(); it != cache.end();) {
    std::shared_ptr<holder_t> holder = it->lock();
    if (!holder) {
      it = cache.erase(it);
      continue;
    }
    if (holder->race == race) {
      if (holder->countdown > 0) holder->countdown = figure_wait();
      return holder;
    }
    ++it;
  }
  auto holder = pre_shared::make_pre_shared<holder_t>(system, race);
  cache.push_back(holder);
  return holder;
}

figures_t show_party_figures(const std::vector<gameid::RACE_ID>& party, system_t& system) {
  figures_t figures;
  float x = kPartyX;
  auto place = [&](gameid::RACE_ID race) {
    figures.emplace(race, load(system, race, x, kPartyY));
    x += kPartyStep;
  };
  for (gameid::RACE_ID race : party) place(race);
  // A party of one stands at x 512 with placeholders at 640 and 768. A party of more than three
  // gets a place for each member and no placeholder.
  for (size_t n = party.size(); n < kPartyPlaces; ++n) place(kPlaceholderRace);
  return figures;
}

void hide_figures(std::map<gameid::RACE_ID, std::shared_ptr<void>>& target, const figures_t& figures) {
  for (const auto& [race, puppet] : figures) {
    // The puppet is made invisible here because its handle lives on in `target`, so it is not
    // released.
    if (puppet) puppet->set_opacity(0.0);
    target[race] = puppet;
  }
}

}  // namespace plovik::camp
