// Clickable links on scene objects (a sprite or a layer each; links sharing a
// code act as one): hovering by the pointer, choosing and cancelling, the
// arrow keys' move from link to link, and the hand-over of the decision to
// the script ("Code") and the replay record.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/base/win_rect.h"

// Animation states of a link.
enum : int32_t {
  kLinkNormal = 0,
  kLinkHovered = 1,
  kLinkChosen = 2,
  kLinkHoverIn = 3,
  kLinkHoverOut = 4,
};

struct ScenarioLink {
  std::string object;
  int32_t code = 0;
  std::map<int32_t, std::string> animations;  // by state; absent states have no name
};

struct link_state_t {
  std::vector<std::unique_ptr<ScenarioLink>> links;  // creation order; stable addresses for callbacks
  bool links_active = false;
  bool links_cancellable = false;
  int32_t hovered_link = -1;
  std::string link_cancel_label;
};
link_state_t& LinkState();

// The pointer and the main window as the links see them; tests put their own in.
struct link_input_t {
  bool (*main_window_active)();
  POINT (*pointer)();                          // client coordinates
  void (*move_pointer)(int32_t x, int32_t y);  // client coordinates
};
link_input_t& LinkInput();
link_input_t DefaultLinkInput();

void ChooseLink(int32_t index);
void HoverLinkGroup(int32_t index);
void UnhoverLinkGroup();
void ClearLinks();

// Window-message handling: the pointer at a client point, Enter or a left
// click, Esc / Space / a right click, an arrow key.
void HoverLinkAtPoint(int32_t x, int32_t y);
void ChooseHoveredLinkNow();
void CancelLinkSelection();
void MoveToNextLinkByKey(int32_t arrow_key);

// The next link in the direction of an arrow key from `start`: candidates
// lie in that quarter and score |dx| + |dy|; without one and without a
// hovered link, the nearest. -1 when none. Entries without an object are
// given as absent.
struct link_point_t {
  bool present = false;
  int32_t x = 0, y = 0;
};
int32_t PickNextLink(std::span<const link_point_t> points, int32_t hovered, POINT start, int32_t arrow_key);
