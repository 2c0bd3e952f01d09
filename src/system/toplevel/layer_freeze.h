// What the system layer stills underneath itself while it is up: the older
// list menus (dimmed and passive), the tooltip balloons (hidden) and the
// sprite sets (neither drawn by the frame nor animated), each put back as it
// was when the layer goes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/d3d9types.h"

class CBalloon;
class CMenu;
class ISprite;

class layer_freeze_t {
 public:
  // Saves and changes everything that exists now.
  void freeze();
  // Put back what still exists; objects made meanwhile are left alone. The
  // layer thaws the sprites and balloons first and the menus last.
  void thaw_sprites_and_balloons();
  void thaw_menus();

  // The menu item colour while frozen: red, green and blue halved.
  static D3DCOLOR dimmed(D3DCOLOR colour) { return (colour & 0xFF000000u) | ((colour >> 1) & 0x7F7F7Fu); }

 private:
  struct menu_state_t {
    CMenu* menu;
    int32_t flags;  // the two bits this layer sets, as they were
    std::vector<D3DCOLOR> colours;
  };
  struct balloon_state_t {
    CBalloon* balloon;
    bool shown;
  };
  struct sprite_state_t {
    ISprite* sprite;
    int32_t serial;  // tells a new sprite at a reused address apart
    uint32_t bits;
  };

  CMenu* active_ = nullptr;
  std::vector<menu_state_t> menus_;
  std::vector<balloon_state_t> balloons_;
  std::vector<sprite_state_t> sprites_;
};
