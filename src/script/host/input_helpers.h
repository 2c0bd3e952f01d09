// Small input services of the scenario screens: direction-key tests on the
// keyboard state, a key-repeat timer, and the guard of the nested-run counter.
#pragma once

#include <cstdint>

bool IsLeftHeld();     // left arrow or numeric-pad 4 down
bool IsRightHeld();    // right arrow or numeric-pad 6 down
bool IsDownPressed();  // down arrow or numeric-pad 2 newly pressed

// Turns a held key into repeated presses: at once, after the repeat delay,
// then after every repeat interval.
struct KeyRepeat {
  bool first = true;
  double timer = 0;
  uint16_t lastKey = 0;

  // `key`: the code held now (0 none). The key when it fires, else 0. The
  // delay and interval are the input devices' unless given.
  uint16_t Update(double step, uint16_t key);
  uint16_t Update(double step, uint16_t key, double delay, double interval);
};

// Not 0 while a process update or a link selection runs nested inside the
// scenario.
extern int32_t NestedRunCounter;

struct NestedRunGuard {
  int32_t word = 0;
  bool held = false;

  // Takes one count of the counter.
  void Hold();
  // Gives back the count this guard holds, once.
  void Release();
  ~NestedRunGuard() { Release(); }
};
