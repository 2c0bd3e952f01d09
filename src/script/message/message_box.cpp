#include "script/message/message_box.h"

#include <memory>

#include "app/app_globals.h"
#include "framework/input/di_application.h"
#include "menu/menu.h"
#include "script/backlog/backlog.h"
#include "script/choice_services.h"
#include "script/message/message_buttons.h"
#include "script/scenario_state.h"
#include "script/text/text_layout.h"

namespace {

constexpr int32_t kOverBattle = 0x20000;
constexpr int32_t kHighlightedItem = 10;
constexpr int32_t kCentredItem = 6;
constexpr int32_t kPlainItem = 2;
constexpr D3DCOLOR kHighlightColour = 0xff0090ffu;

void read_mouse_again() {
  Scenario().wheel_total = kWheelRest;
  if (g_DIApplication) g_DIApplication->UpdateMouseButtons();
}

int32_t close_box(CMenu* menu, void* parent) {
  if (Scenario().input_cooldown > 0) return 0;
  if (CMenu::IsAlive(menu)) delete menu;
  auto* owner = static_cast<CMenu*>(parent);
  if (owner && CMenu::IsAlive(owner)) owner->Activate();
  return 1;
}

}  // namespace

std::vector<std::string> MessageBoxPieces(const char* text) {
  std::vector<std::string> pieces;
  if (!text) return pieces;
  const std::string_view all(text);
  size_t end = 0;
  while (end < all.size()) {
    const size_t next = end + std::max<size_t>(1, CharLength(all, end));
    if (next > kMessageBoxTextMax) break;
    end = next;
  }
  std::string piece;
  for (size_t i = 0; i < end; ++i) {
    const char c = all[i];
    if (c == '\r' || c == '\n' || c == '/') {
      if (!piece.empty()) pieces.push_back(std::move(piece));
      piece.clear();
      continue;
    }
    // A double-byte character is copied whole: its second byte is never a
    // separator.
    const size_t n = std::min(CharLength(all, i), end - i);
    piece.append(all.substr(i, n == 0 ? 1 : n));
    i += (n == 0 ? 1 : n) - 1;
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

std::string WithoutPictureCodes(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{') {
      out += text[i];
      continue;
    }
    const size_t close = text.find('}', i + 1);
    if (close == std::string::npos) break;
    i = close;
  }
  return out;
}

CMenu* Script_Message(int32_t y, const char* text, bool modal) {
  CMenu* parent = CMenu::Active();
  CMenu* menu = CMenu::Create(std::make_unique<CMenu>(), y, static_cast<int32_t>(1.2 * MessageFontHeight),
                              MessageBoxEvent, parent, modal ? kMenuModal : kMenuPassive);
  if (!menu) return nullptr;
  if (ChoiceServices().BattleOnScreen()) menu->flags |= kOverBattle;
  std::string collected;
  for (const std::string& piece : MessageBoxPieces(text)) {
    CMenuItem item;
    std::string shown = piece;
    if (piece[0] == '*') {
      item.flags = kHighlightedItem;
      item.color = kHighlightColour;
      shown.erase(0, 1);
    } else if (piece[0] == '+') {
      item.flags = kCentredItem;
      shown.erase(0, 1);
    } else {
      item.flags = kPlainItem;
    }
    item.text = shown;
    menu->AddItem(item);
    collected += shown;
    collected += '\n';
  }
  read_mouse_again();
  menu->Activate();
  GetBacklog().AddEntry(WithoutPictureCodes(collected).c_str(), nullptr, nullptr, nullptr);
  return menu;
}

int32_t MessageBoxEvent(CMenu* menu, int32_t event, intptr_t parameter, void* parent) {
  const bool backlog_open = GetBacklog().IsWindowOpen();
  switch (event) {
    case kMenuDecide:
    case kMenuCancel:
      return backlog_open ? 0 : close_box(menu, parent);
    case kMenuPageUp:
    case kMenuUp:
      if (!backlog_open && parameter == 0) OpenBacklog();
      return 0;
    case kMenuDown:
      if (menu && parameter >= static_cast<intptr_t>(menu->rows.size()) - 1)
        return backlog_open ? 0 : close_box(menu, parent);
      return 0;
    case kMenuWheel:
      if (backlog_open) return 0;
      if (parameter < 0) {
        OpenBacklog();
        return 0;
      }
      return parameter > 0 ? close_box(menu, parent) : 0;
    case kMenuDestroy:
      read_mouse_again();
      return 0;
    default:
      return 0;
  }
}
