/*
 * Puts scenario choices on screen in two forms: a menu of text rows, and clickable links tied to
 * sprites. Menu rows gather one call at a time in the shared choice state until the select command
 * adds its own rows, activates the menu and lets go of it; links gather in the link state,
 * inactive until the start command turns them on. While decisions replay, both closing commands
 * take the next recorded pair and return without waiting for the player.
 */
#include "script/choices/choice_commands.h"

#include <strings.h>

#include <string>

#include "app/app_globals.h"
#include "app/cursor/cursor.h"
#include "app/window/main_window.h"
#include "plib/log.h"
#include "script/choices/choice_replay.h"
#include "script/choices/scenario_link.h"
#include "script/choices/select_menu.h"
#include "script/host/script_host.h"
#include "script/host/script_vars.h"
#include "script/message/message_commands.h"
#include "script/message/message_window_view.h"
#include "script/scenario_state.h"
#include "script/scene/scene.h"
#include "script/scene_services.h"

namespace {

// A choice's row text: the choice with a space on each side.
std::string padded(const char* choice) {
  std::string row(1, ' ');
  row += choice;
  row += ' ';
  return row;
}

constexpr D3DCOLOR kMarkedColour = 0xFF0090FFu;

bool empty(const char* text) { return !text || !*text; }

// The menu being built, or a new one (which forgets the default item).
CMenu* current_menu() {
  // The stored pointer can outlast its menu, so it is tested with IsAlive before reuse.
  choice_state_t& state = ChoiceState();
  if (!state.menu || !CMenu::IsAlive(state.menu)) {
    state.menu = MakeSelectMenu();
    state.default_item = -1;
  }
  return state.menu;
}

void add_item(CMenu* menu, int32_t flags, const std::string& text, int32_t colour, int32_t id,
              const char* label) {
  CMenuItem row;
  row.flags = flags;
  row.text = text;
  // A colour of -1 turns into 0xFFFFFFFF, opaque white.
  row.color = static_cast<D3DCOLOR>(colour);
  row.value = id;
  if (!empty(label)) row.balloon = label;
  menu->AddItem(row);
}

void stop_fast_modes() {
  // With this setting on, skip and auto modes carry on through the choice.
  if (AppSettings.MsgSkipLowCancel) return;
  ScenarioRunState& run = Scenario();
  run.skip_request = run.skip_mode = run.auto_mode = false;
}

}  // namespace

void Script_select(int32_t select_id, bool cancel_allowed, int32_t initial_cursor,
                   const char* const* choices) {
  SceneServices().RequestThumbnail();
  if (DecisionReplays()) {
    std::pair<int32_t, int32_t> choice;
    if (NextReplayChoice(choice)) {
      SetScriptVar("Result", choice.first);
      SetScriptVar("Code", choice.second);
    } else {
      LogPrintf("Script Loading Error. select(%d)", select_id);
    }
    // The question goes out with the menu as in play, so that it does not
    // join the text of the page that follows the decision.
    FlushPendingTexts();
    return;
  }
  choice_state_t& state = ChoiceState();
  // Rows already added by Script_param stay in front. The ids here restart at 0, so with two such
  // rows before it the first choice sits at index 2 but has id 0.
  CMenu* menu = current_menu();
  state.cancel_allowed = cancel_allowed;
  state.choice_shown = true;
  if (menu) {
    for (int32_t i = 0; i < kChoiceSlots && !empty(choices[i]); ++i)
      add_item(menu, 0, padded(choices[i]), -1, i, nullptr);
    state.select_id = select_id;
    menu->Activate();
    PlaceSelectMenu();
    // An initial cursor of 0 counts as not given: with a default item of 2, passing 0 selects row
    // 2 and passing 1 selects row 1. An index beyond the rows leaves the menu's own cursor alone.
    const int32_t cursor = initial_cursor > 0 ? initial_cursor : state.default_item;
    if (cursor >= 0 && cursor < static_cast<int32_t>(menu->rows.size())) menu->current = cursor;
  }
  state.default_item = -1;
  // Dropping the pointer makes the next Script_param or Script_select start a fresh menu; the
  // activated one is not deleted here.
  state.menu = nullptr;
  ShowMessageWindowNow();
  stop_fast_modes();
  FlushPendingTexts();
}

// Adds one row, reading option marks off the front of the text. "!&+aYes" makes the row the
// default, takes 'a' as its key, stops at 'Y' and shows " Yes(a) ". Empty text throws away the
// menu built so far.
void Script_param(const char* text, int32_t code, const char* label) {
  if (DecisionReplays()) return;
  choice_state_t& state = ChoiceState();
  CMenu* menu = current_menu();
  if (!menu) return;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
  if (!*p) {
    delete menu;  // still open: current_menu made or found it alive
    state.menu = nullptr;
    state.default_item = -1;
    return;
  }
  int32_t flags = 0;
  int32_t colour = -1;
  bool is_default = false, shortcut = false, plus = false;
  int32_t key = 0;
  // Marks lie at or below '@' (64), so a letter ends the loop at once; a digit or space ends it
  // through the default case and stays in the text.
  for (bool reading = true; reading && *p && *p <= 64;) {
    switch (*p) {
      case '!':
        is_default = true;
        ++p;
        break;
      case '&':
        ++p;
        shortcut = true;
        plus = true;
        if (*p == '+') {
          ++p;
        } else if (*p == '-') {
          plus = false;
          ++p;
        }
        // The key may be any byte, even a mark character; the test keeps the pointer from passing
        // the terminator.
        if (*p) key = *p++;
        break;
      case '*':
        flags |= 8;
        colour = static_cast<int32_t>(kMarkedColour);
        ++p;
        break;
      case '+':
        flags |= 4;
        ++p;
        break;
      case '@':
        flags |= 16;
        colour = static_cast<int32_t>(kMarkedColour);
        ++p;
        break;
      default:
        reading = false;
        break;
    }
  }
  auto* select = dynamic_cast<CSelectMenu*>(menu);
  std::string item(1, ' ');
  item += reinterpret_cast<const char*>(p);
  // A key given with '-' is still registered below, but not shown in the row.
  if (shortcut && plus && select && key >= 0x20 && key < 0x7F) {
    item += '(';
    item += static_cast<char>(key);
    item += ')';
  }
  item += ' ';
  add_item(menu, flags, item, colour, code, label);
  const int32_t index = static_cast<int32_t>(menu->rows.size()) - 1;
  if (is_default) state.default_item = index;
  if (key && select) {
    if (!select->shortcuts) select->shortcuts = std::make_unique<CSelectMenu::shortcut_table_t>();
    (*select->shortcuts)[{key, plus}] = {index, 255};
  }
  PlaceSelectMenu();
}

void Script_branch(int32_t index, const char* const* labels) {
  if (index < 0 || index >= kChoiceSlots) {
    LogPrintf("Branch(%d): error no. (%d)", kChoiceSlots, index);
    return;
  }
  // An empty label makes no jump, so the script simply runs on.
  if (!empty(labels[index])) JumpScript(labels[index]);
}

void Script_setlink(const char* object, int32_t code, const char* const* animations) {
  if (empty(object) || !FindSprite(object)) return;
  auto link = std::make_unique<ScenarioLink>();
  link->object = object;
  link->code = code;
  // The array position is the animation's key, and the first empty name ends the list, hiding
  // names after it.
  for (int32_t i = 0; i < kLinkAnimationSlots && !empty(animations[i]); ++i)
    link->animations[i] = animations[i];
  link_state_t& state = LinkState();
  // Adding a link switches all links off until Script_startlink runs.
  state.links_active = state.links_cancellable = false;
  CSprite* sprite = FindSprite(object);
  if (auto found = link->animations.find(kLinkNormal); found != link->animations.end())
    if (const sprite_animation_t* animation = sprite->GetAnimation(found->second.c_str()))
      sprite->StartAnimation(animation, 25, 0.0);
  state.links.push_back(std::move(link));
}

void Script_startlink(bool keep, const char* focus, const char* cancel_label) {
  SceneServices().RequestThumbnail();
  link_state_t& state = LinkState();
  if (DecisionReplays()) {
    std::pair<int32_t, int32_t> choice{0, 0};
    if (NextReplayChoice(choice)) {
      SetScriptVar("Code", choice.second);
    } else {
      choice.first = 0;
      LogPrintf("Script Loading Error. startlink");
    }
    // A negative recorded result leaves the links in place only when keep is set. A missing record
    // counts as 0 and so clears them.
    if (!(keep && choice.first < 0)) ClearLinks();
    state.link_cancel_label.clear();
    state.links_active = state.links_cancellable = false;
    state.hovered_link = -1;
    return;
  }
  HideMessageWindow(true);
  SetClickWaitMarkVisible(false);
  ++Scenario().wait_count;
  SetMouseCursorKind(1);
  state.links_active = true;
  state.links_cancellable = keep;
  if (AppSettings.CursorAutoMove && !empty(focus)) {
    if (CSprite* sprite = FindSprite(focus)) {
      // An active step of kind 2 or 3 overrides the sprite's present position with its own pair of
      // values; the first match wins.
      float x = sprite->x, y = sprite->y;
      for (const SceneStep& step : sprite->steps) {
        if ((step.state & kStepActive) && (step.kind == 2 || step.kind == 3)) {
          x = step.first;
          y = step.second;
          break;
        }
      }
      LinkInput().move_pointer(static_cast<int32_t>(x), static_cast<int32_t>(y));
    }
  }
  state.link_cancel_label = cancel_label ? cancel_label : "";
}

// Without a name, tells whether any link exists; otherwise compares object names ignoring case.
bool Script_haslink(const char* name) {
  const link_state_t& state = LinkState();
  if (empty(name)) return !state.links.empty();
  for (const auto& link : state.links)
    if (strcasecmp(link->object.c_str(), name) == 0) return true;
  return false;
}
