// The small sprite figures of characters in the camp: one valet's figure at
// the lower right, loaded only once the cursor has rested on its row for a
// moment, and a party's figures in a row while the party check is open.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "data/game_id.h"

namespace plovik::Interface {
class puppet_t;
}

namespace plovik::camp {

class system_t;

using figures_t = std::multimap<gameid::RACE_ID, std::shared_ptr<Interface::puppet_t>>;

// How long a figure waits before it loads: the keyboard's repeat interval
// and a tenth of a second, so a cursor held down over a list loads none.
double figure_wait();

// The figure of `race`, shown while any holder keeps the handle; race 0 gives
// an empty handle. Asking again for a figure still waiting restarts its wait;
// one already shown comes back at once.
std::shared_ptr<void> show_figure(system_t& system, gameid::RACE_ID race);

// The party's figures in a row, made at once; fewer than three members are
// followed by placeholder figures (race 1) up to three places.
figures_t show_party_figures(const std::vector<gameid::RACE_ID>& party, system_t& system);

// Makes every figure invisible and keeps its handle in `target` under its
// race (one entry per race: a later figure of a race replaces the earlier).
void hide_figures(std::map<gameid::RACE_ID, std::shared_ptr<void>>& target, const figures_t& figures);

}  // namespace plovik::camp
