/*
 * Stills the older menus, balloons and sprites by changing their flags and colours in place, after
 * saving what they had. The saved entries hold plain pointers without owning them, so both thaw
 * steps look each object up among the living before touching it. Each thaw clears its lists, which
 * leaves the object ready for another freeze.
 */
#include "system/toplevel/layer_freeze.h"

#include <algorithm>

#include "core/balloon/balloon.h"
#include "framework/graphics/sprite/sprite.h"
#include "menu/menu.h"

namespace {

constexpr int32_t kMenuFrozenBits = kMenuPassive | kMenuDisabled;
constexpr uint32_t kBalloonHidden = 0x4;
constexpr uint32_t kSpriteFrozenBits = kSpriteDrawnByList | kSpritePlaying;

// The wanted pointer may dangle, so it is only compared; the serial is read from the sprite found
// in the list.
bool sprite_alive(const ISprite* wanted, int32_t serial) {
  for (ISprite* sprite = FirstSprite(); sprite; sprite = NextSprite(sprite))
    if (sprite == wanted) return sprite->serial == serial;
  return false;
}

bool balloon_alive(const CBalloon* wanted) {
  const CBalloon::list_t& list = CBalloon::List();
  return std::find(list.begin(), list.end(), wanted) != list.end();
}

}  // namespace

void layer_freeze_t::freeze() {
  active_ = CMenu::Active();
  for (CMenu* menu : CMenu::List()) {
    // A menu already recorded is skipped, or its halved colours would be saved as its own:
    // 0xFFFFFFFF dims to 0xFF7F7F7F, and a second pass would give 0xFF3F3F3F.
    const bool saved =
        std::any_of(menus_.begin(), menus_.end(), [menu](const menu_state_t& s) { return s.menu == menu; });
    if (saved) continue;
    menu_state_t state{menu, menu->flags & kMenuFrozenBits, {}};
    state.colours.reserve(menu->rows.size());
    for (const auto& row : menu->rows) {
      state.colours.push_back(row->color);
      row->color = dimmed(row->color);
    }
    menu->flags |= kMenuFrozenBits;
    menus_.push_back(std::move(state));
  }
  for (CBalloon* balloon : CBalloon::List()) {
    balloons_.push_back({balloon, (balloon->flags & kBalloonHidden) == 0});
    balloon->flags |= kBalloonHidden;
  }
  for (ISprite* sprite = FirstSprite(); sprite; sprite = NextSprite(sprite)) {
    sprites_.push_back({sprite, sprite->serial, sprite->flags & kSpriteFrozenBits});
    sprite->flags &= ~kSpriteFrozenBits;
  }
}

void layer_freeze_t::thaw_sprites_and_balloons() {
  // Only the saved bits are written back; other flags changed during the freeze keep their new
  // values.
  for (const sprite_state_t& state : sprites_)
    if (sprite_alive(state.sprite, state.serial))
      state.sprite->flags = (state.sprite->flags & ~kSpriteFrozenBits) | state.bits;
  sprites_.clear();
  for (const balloon_state_t& state : balloons_) {
    if (!balloon_alive(state.balloon)) continue;
    if (state.shown)
      state.balloon->flags &= ~kBalloonHidden;
    else
      state.balloon->flags |= kBalloonHidden;
  }
  balloons_.clear();
}

void layer_freeze_t::thaw_menus() {
  CMenu* last_alive = nullptr;
  for (const menu_state_t& state : menus_) {
    if (!CMenu::IsAlive(state.menu)) continue;
    CMenu* menu = state.menu;
    // Clearing both bits before adding the saved ones leaves a menu passive or disabled only if it
    // was so before the freeze.
    menu->flags = (menu->flags & ~kMenuFrozenBits) | state.flags;
    // Rows added meanwhile keep their colour; rows removed have none to take.
    const size_t rows = std::min(menu->rows.size(), state.colours.size());
    for (size_t i = 0; i < rows; ++i) menu->rows[i]->color = state.colours[i];
    last_alive = menu;
  }
  menus_.clear();
  CMenu* active = active_;
  active_ = nullptr;
  // The active menu takes the keys again; when it went meanwhile, the last
  // of the still dimmed ones does.
  if (CMenu::IsAlive(active))
    active->Activate();
  else if (last_alive)
    last_alive->Activate();
}
