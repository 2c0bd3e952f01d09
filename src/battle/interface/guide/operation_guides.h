// The scripts' operation guide panels: one process-wide list outside any
// scene core, so a panel outlives the scene that asked for it. The list owns
// its panels, fades a closed one out on its own clock and forgets it once it
// is gone; the frame advances and draws them once per frame.
#pragma once

#include <deque>
#include <memory>

namespace plovik::Interface {

class manual_draw_t;

// Oldest first; an empty entry is dropped by the next frame's pass.
using operation_guide_list_t = std::deque<std::shared_ptr<manual_draw_t>>;
operation_guide_list_t& operation_guides();

// What a script's show or hide asks: every registered panel is closed over
// `fade_seconds`, then with `show` a new one placed by `vertical` (NaN: the
// table's default) fades in over the same time. The battle's
// set_operation_guide reaches this through its services.
void replace_operation_guides(bool show, float vertical, double fade_seconds);
// Some panel is still shown (not yet closed); false for an empty list.
bool is_operation_guide_shown();
// Closes every panel still shown; 1/60 second or less closes at once, and a
// closed panel stays as it is.
void close_operation_guides(double fade_seconds);
// Advances every panel and draws those still visible; the others leave the
// list. Once per frame.
void draw_operation_guides();
// The game data's reset: every panel closes at once and the list empties.
void flush_operation_guides();

}  // namespace plovik::Interface
