#include "script/choices/scenario_link.h"

#include <strings.h>

#include <climits>
#include <cmath>
#include <cstdlib>

#include "app/cursor/cursor.h"
#include "app/window/main_window.h"
#include "platform/win32/active_window.h"
#include "platform/win32/system_cursor.h"
#include "platform/win32/virtual_keys.h"
#include "platform/win32/window_class.h"
#include "script/choice_services.h"
#include "script/choices/choice_replay.h"
#include "script/host/script_vars.h"
#include "script/message_window_services.h"
#include "script/scenario_state.h"
#include "script/scene/scene.h"
#include "script/scene/scene_steps.h"
#include "script/voice_services.h"

namespace {

constexpr uint32_t kAnimationOnce = 9;
constexpr uint32_t kAnimationLoop = 25;
constexpr float kHoverShake = 3.0f;
constexpr float kRestShake = 0.5f;

struct link_object_t {
  CSprite* sprite = nullptr;
  CLayer* layer = nullptr;
  explicit operator bool() const { return sprite || layer; }
};

// An object with a sprite first, else one with a layer; names without case.
link_object_t find_object(const std::string& name) {
  CLayer* layer = nullptr;
  for (const auto& entry : SceneList()) {
    if (strcasecmp(entry->name.c_str(), name.c_str()) != 0) continue;
    if (entry->sprite) return {entry->sprite, nullptr};
    if (entry->layer && !layer) layer = entry->layer;
  }
  return {nullptr, layer};
}

bool start_animation(CSprite* sprite, const ScenarioLink& link, int32_t state, uint32_t flags) {
  auto found = link.animations.find(state);
  if (found == link.animations.end()) return false;
  const sprite_animation_t* animation = sprite->GetAnimation(found->second.c_str());
  return animation && sprite->StartAnimation(animation, flags, 0.0);
}

void set_end(CSprite* sprite, sprite_fields_t::end_callback_t callback, void* user) {
  sprite->on_end = callback;
  sprite->on_end_user = user;
}

int hover_in_end(ISprite* sprite, double, void* user) {
  auto* link = static_cast<ScenarioLink*>(user);
  auto* own = static_cast<CSprite*>(sprite);
  set_end(own, nullptr, nullptr);
  start_animation(own, *link, kLinkHovered, kAnimationLoop);
  return 1;
}

int hover_out_end(ISprite* sprite, double, void* user) {
  auto* link = static_cast<ScenarioLink*>(user);
  auto* own = static_cast<CSprite*>(sprite);
  set_end(own, nullptr, nullptr);
  start_animation(own, *link, kLinkNormal, kAnimationLoop);
  return 1;
}

int chosen_end(ISprite* sprite, double, void*) {
  set_end(static_cast<CSprite*>(sprite), nullptr, nullptr);
  --Scenario().wait_count;
  LinkState().hovered_link = -1;
  return 1;
}

void shake(CLayer* layer, float amplitude) {
  layer->shake.x = amplitude;
  layer->shake.y = amplitude;
}

bool links_take_input() {
  const link_state_t& state = LinkState();
  return state.links_active && !MessageWindowServices().BacklogOpen() && !state.links.empty();
}

int32_t link_count() { return static_cast<int32_t>(LinkState().links.size()); }

// The highlight sprites ("_" + a link's object name) show while nothing is
// hovered and fade out after a while; the hovered link's highlight hides.
void refresh_highlights() {
  const link_state_t& state = LinkState();
  const ScenarioLink* hovered = state.hovered_link >= 0 ? state.links[state.hovered_link].get() : nullptr;
  for (const auto& entry : SceneList()) {
    if (entry->name.empty() || entry->name[0] != '_' || !entry->sprite) continue;
    CSprite* sprite = entry->sprite;
    if (hovered && strcasecmp(entry->name.c_str() + 1, hovered->object.c_str()) == 0) {
      sprite->color &= 0x00FFFFFFu;
      continue;
    }
    sprite->color = (sprite->color & 0x00FFFFFFu) | 0xFF000000u;
    std::vector<SceneStep> steps(2);
    steps[0].Setup(7, 0, 2.0, 0.0f, 0.0f);
    steps[1].Setup(4, 0, 1.0, 0.0f, 0.0f);
    steps[1].SetInts(0, 0);
    SetSpriteSteps(sprite, steps, 0);
  }
}

bool default_active() { return g_MainWindow && GetForegroundWindow() == g_MainWindow; }

POINT default_pointer() {
  POINT point{};
  GetCursorPos(&point);
  if (g_MainWindow) ScreenToClient(g_MainWindow, &point);
  return point;
}

void default_move_pointer(int32_t x, int32_t y) {
  POINT point{x, y};
  if (g_MainWindow) ClientToScreen(g_MainWindow, &point);
  SetCursorPos(point.x, point.y);
}

}  // namespace

link_state_t& LinkState() {
  static link_state_t state;
  return state;
}

link_input_t DefaultLinkInput() { return {default_active, default_pointer, default_move_pointer}; }

link_input_t& LinkInput() {
  static link_input_t input = DefaultLinkInput();
  return input;
}

void HoverLinkGroup(int32_t index) {
  link_state_t& state = LinkState();
  if (index < 0 || index >= link_count()) return;
  const int32_t code = state.links[index]->code;
  for (const auto& link : state.links) {
    if (link->code != code) continue;
    const link_object_t object = find_object(link->object);
    if (object.sprite) {
      if (link->animations.count(kLinkHoverIn)) {
        start_animation(object.sprite, *link, kLinkHoverIn, kAnimationOnce);
        set_end(object.sprite, hover_in_end, link.get());
      } else {
        start_animation(object.sprite, *link, kLinkHovered, kAnimationLoop);
      }
    } else if (object.layer) {
      shake(object.layer, kHoverShake);
    }
  }
}

void UnhoverLinkGroup() {
  link_state_t& state = LinkState();
  if (state.hovered_link < 0 || state.hovered_link >= link_count()) return;
  const int32_t code = state.links[state.hovered_link]->code;
  for (const auto& link : state.links) {
    if (link->code != code) continue;
    const link_object_t object = find_object(link->object);
    if (object.sprite) {
      if (link->animations.count(kLinkHoverOut)) {
        start_animation(object.sprite, *link, kLinkHoverOut, kAnimationOnce);
        set_end(object.sprite, hover_out_end, link.get());
      } else {
        start_animation(object.sprite, *link, kLinkNormal, kAnimationLoop);
      }
    } else if (object.layer) {
      shake(object.layer, kRestShake);
    }
  }
}

void ClearLinks() {
  link_state_t& state = LinkState();
  for (const auto& link : state.links) {
    CSprite* sprite = find_object(link->object).sprite;
    if (sprite && (sprite->on_end == hover_in_end || sprite->on_end == hover_out_end))
      set_end(sprite, nullptr, nullptr);
  }
  state.links.clear();
}

void ChooseLink(int32_t index) {
  link_state_t& state = LinkState();
  ScenarioRunState& run = Scenario();
  const bool cancel = index < 0;
  if (cancel) {
    if (!state.links_cancellable) return;
    if (state.hovered_link >= 0) UnhoverLinkGroup();
    if (!state.link_cancel_label.empty()) {
      for (int32_t i = 0; i < link_count(); ++i) {
        if (state.links[i]->object == state.link_cancel_label) {
          index = i;
          break;
        }
      }
    }
    if (index < 0) {
      ClearLinks();
      state.link_cancel_label.clear();
      state.links_active = state.links_cancellable = false;
      state.hovered_link = -1;
      VoiceServices().PlaySound("se002");
      SetScriptVar("Code", index);
      if (!ChoiceReplay().replaying) RecordReplayChoice(index, GetScriptVar("Code"));
      return;
    }
  } else if (index >= link_count()) {
    return;  // no such link
  }
  const int32_t code = state.links[index]->code;
  for (const auto& link : state.links) {
    const link_object_t object = find_object(link->object);
    if (object.sprite) {
      set_end(object.sprite, nullptr, nullptr);
      if (link->code == code && start_animation(object.sprite, *link, kLinkChosen, kAnimationOnce)) {
        ++run.wait_count;
        set_end(object.sprite, chosen_end, nullptr);
      }
    } else if (object.layer) {
      shake(object.layer, kRestShake);
    }
  }
  SetScriptVar("Code", code);
  ClearLinks();
  state.link_cancel_label.clear();
  state.links_active = state.links_cancellable = false;
  state.hovered_link = -1;
  if (!cancel) --run.wait_count;
  SetMouseCursorKind(0);
  VoiceServices().PlaySound("se001");
  if (!ChoiceReplay().replaying) RecordReplayChoice(index, GetScriptVar("Code"));
}

void HoverLinkAtPoint(int32_t x, int32_t y) {
  if (!links_take_input()) return;
  link_state_t& state = LinkState();
  int32_t found = -1;
  if (LinkInput().main_window_active()) {
    int64_t best = INT64_MAX;
    for (int32_t i = 0; i < link_count(); ++i) {
      const link_object_t object = find_object(state.links[i]->object);
      if (object.sprite) {
        const CSprite* sprite = object.sprite;
        const RECT& r = sprite->bounds;
        if (!sprite->definition || x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
        const int64_t dx = static_cast<int32_t>(sprite->x) - x, dy = static_cast<int32_t>(sprite->y) - y;
        if (dx * dx + dy * dy < best) {
          best = dx * dx + dy * dy;
          found = i;
        }
      } else if (object.layer) {
        const CLayer* layer = object.layer;
        const int32_t ox = static_cast<int32_t>(layer->origin_x), oy = static_cast<int32_t>(layer->origin_y);
        const int32_t left = static_cast<int32_t>(layer->x) - ox, top = static_cast<int32_t>(layer->y) - oy;
        if (x >= left && x < left + 2 * ox && y >= top && y < top + 2 * oy) found = i;
      }
    }
  }
  const int32_t old = state.hovered_link;
  const auto code_of = [&](int32_t i) { return state.links[i]->code; };
  if (old >= 0 && old != found && (found < 0 || code_of(found) != code_of(old))) UnhoverLinkGroup();
  if (found >= 0) {
    if (old < 0 || code_of(old) != code_of(found)) HoverLinkGroup(found);
    SetMouseCursorKind(2);
  }
  state.hovered_link = found;
  refresh_highlights();
}

void ChooseHoveredLinkNow() {
  if (!links_take_input() || Scenario().input_locked) return;
  if (LinkState().hovered_link >= 0) ChooseLink(LinkState().hovered_link);
}

void CancelLinkSelection() {
  if (!links_take_input() || Scenario().input_locked || !LinkState().links_cancellable) return;
  ChooseLink(-1);
  --Scenario().wait_count;
}

int32_t PickNextLink(std::span<const link_point_t> points, int32_t hovered, POINT start, int32_t arrow_key) {
  int32_t best = -1;
  int64_t best_score = INT64_MAX;
  for (int32_t i = 0; i < static_cast<int32_t>(points.size()); ++i) {
    if (!points[i].present || i == hovered) continue;
    const int64_t dx = static_cast<int64_t>(points[i].x) - start.x;
    const int64_t dy = static_cast<int64_t>(points[i].y) - start.y;
    const int64_t ax = std::llabs(dx), ay = std::llabs(dy);
    bool fits = false;
    switch (arrow_key) {
      case VK_LEFT:
        fits = dx < 0 && ax >= ay;
        break;
      case VK_RIGHT:
        fits = dx > 0 && ax >= ay;
        break;
      case VK_UP:
        fits = dy < 0 && ay >= ax;
        break;
      case VK_DOWN:
        fits = dy > 0 && ay >= ax;
        break;
      default:
        break;
    }
    if (fits && ax + ay < best_score) {
      best_score = ax + ay;
      best = i;
    }
  }
  if (best >= 0 || hovered >= 0) return best;
  // Squares of differences up to 2^32 (from a pointer outside the window).
  double nearest = HUGE_VAL;
  for (int32_t i = 0; i < static_cast<int32_t>(points.size()); ++i) {
    if (!points[i].present) continue;
    const double dx = static_cast<double>(points[i].x) - start.x;
    const double dy = static_cast<double>(points[i].y) - start.y;
    const double d = dx * dx + dy * dy;
    if (d < nearest) {
      nearest = d;
      best = i;
    }
  }
  return best;
}

void MoveToNextLinkByKey(int32_t arrow_key) {
  if (!links_take_input() || Scenario().input_locked) return;
  link_state_t& state = LinkState();
  link_input_t& input = LinkInput();
  std::vector<link_point_t> points(state.links.size());
  for (size_t i = 0; i < points.size(); ++i) {
    const link_object_t object = find_object(state.links[i]->object);
    if (object.sprite)
      points[i] = {true, static_cast<int32_t>(object.sprite->x), static_cast<int32_t>(object.sprite->y)};
    else if (object.layer)
      points[i] = {true, static_cast<int32_t>(object.layer->x), static_cast<int32_t>(object.layer->y)};
  }
  POINT start{INT_MIN, INT_MIN};
  const int32_t hovered = state.hovered_link;
  CSprite* hovered_sprite = hovered >= 0 ? find_object(state.links[hovered]->object).sprite : nullptr;
  if (hovered_sprite)
    start = {static_cast<LONG>(hovered_sprite->x), static_cast<LONG>(hovered_sprite->y)};
  else if (input.main_window_active())
    start = input.pointer();
  const int32_t next = PickNextLink(points, hovered, start, arrow_key);
  if (next < 0) return;
  input.move_pointer(points[next].x, points[next].y);
  SetMouseCursorKind(2);
}

// The scenario's own answers to the window-message hook.
int32_t choice_services_t::LinkCount() { return link_count(); }
void choice_services_t::ChooseHoveredLink() { ChooseHoveredLinkNow(); }
void choice_services_t::CancelLinks(bool) { CancelLinkSelection(); }
void choice_services_t::MoveToNextLink(int32_t arrow_key) { MoveToNextLinkByKey(arrow_key); }
void choice_services_t::HoverLinkAt(int32_t x, int32_t y) { HoverLinkAtPoint(x, y); }
