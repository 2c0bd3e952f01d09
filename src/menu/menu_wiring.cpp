// What the older list menu serves the shell: its per-frame update and drawing,
// a first look at every window message, and its default frame and font
// height set during start-up.
#include "app/frame/frame_participants.h"
#include "app/hooks/list_menu_hooks.h"
#include "app/startup/startup.h"
#include "menu/menu.h"

namespace {

// The list menu sees every message first and never swallows one.
bool list_menu_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  CMenu::FilterMessage(window, message, wparam, lparam);
  return false;
}
void set_default_menu_frame() { CMenu::SetDefaultFrame("frame.png"); }

}  // namespace

void register_menu() {
  FrameParticipants.add_advance(frame_rank::kMenusUpdate, "menus", CMenu::UpdateAll);
  FrameParticipants.add_draw(frame_rank::kMenusDraw, "menus", CMenu::DrawAll);
  ListMenuHooks() = {.message = list_menu_message};
  StartupHooks.set_default_menu_frame = set_default_menu_frame;
  StartupHooks.set_list_menu_font_height = CMenu::SetDefaultFontHeight;
}
