// What the scenario asks of the links, the choices, the older list menus and
// the movie player. By default the scenario's own link list and choice menu,
// the list menus and the device layer's movie player answer.
#pragma once

#include <cstdint>

class choice_services_t {
 public:
  virtual ~choice_services_t() = default;

  virtual int32_t LinkCount();
  // A key for the links, sent to the main window at once (first press or repeat).
  virtual void SendLinkKey(int32_t virtual_key, bool first) {
    (void)virtual_key;
    (void)first;
  }
  virtual bool ChoiceShown();
  // The hovered link is chosen; the links are cancelled (when they may be);
  // the pointer moves to the next link in the direction of an arrow key; the
  // link under the client point is hovered.
  virtual void ChooseHoveredLink();
  virtual void CancelLinks(bool only_if_cancellable);
  virtual void MoveToNextLink(int32_t arrow_key);
  virtual void HoverLinkAt(int32_t x, int32_t y);
  // Whether a battle is on screen (the choice menu then takes the battle's look).
  virtual bool BattleOnScreen() { return false; }
  // No older list menu (a choice menu) is active.
  virtual bool ListMenusInactive();
  virtual bool MoviePlaying();
  virtual void StopMovie();
  // The movie player's events go to the scenario's movie callback.
  virtual void AttachMovieCallback();
};

// The installed services; never null (the default object when none is set).
choice_services_t& ChoiceServices();
// Null puts the default back. The caller keeps the object alive.
void SetChoiceServices(choice_services_t* services);
