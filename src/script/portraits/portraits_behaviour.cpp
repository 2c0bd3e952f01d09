/*
 * Runs the queued portrait requests once per frame. RunPortraitBehaviours reads the pointer, click
 * and movement through a table of function pointers, then walks the list, finds each request's
 * model by name and acts by kind. Timers live in the requests themselves and count down by the
 * frame's step. Tap and idle requests share one path that plays a voice and starts a motion.
 */
#include "script/portraits/portraits_behaviour.h"

#include <algorithm>
#include <vector>

#include "core/core_host.h"
#include "framework/graphics/d3d_application.h"
#include "framework/input/di_application.h"
#include "menu/menu.h"
#include "plib/xorshift.h"
#include "script/l2d/scene_model_kit.h"
#include "script/message_window_services.h"
#include "script/scene/scene.h"
#include "script/scene_services.h"
#include "script/sound/voice_playback.h"
#include "script/system_layer_services.h"

namespace {

constexpr double kLookSeconds = 3.0;
constexpr int32_t kMotionMode = 1;

// A shown list menu under the pointer (the rows of a choice) has the pointer
// to itself; a model beside it still answers while the choice waits.
bool default_blocked(float x, float y) {
  if (SystemLayerServices().ToplevelMenuOpen() || MessageWindowServices().BacklogOpen()) return true;
  for (const CMenu* menu : CMenu::List()) {
    if (menu->flags & kMenuHidden) continue;
    const RECT& r = menu->outer;
    // Right and bottom are exclusive: a menu from 10 to 20 takes 10 but not 20.
    if (x >= static_cast<float>(r.left) && x < static_cast<float>(r.right) &&
        y >= static_cast<float>(r.top) && y < static_cast<float>(r.bottom))
      return true;
  }
  return false;
}
void default_pointer(float& x, float& y) {
  // Set first, so that without a host callback the pointer is at 0, 0 and not undefined.
  x = y = 0;
  auto& host = plovik::core::host();
  if (host.cursor_client_position) host.cursor_client_position(x, y);
}
bool default_clicked() {
  // The high bit marks a pressed button. Requiring it to be clear in the previous state makes a
  // held button count as one click.
  return g_DIApplication && (g_DIApplication->mouse.buttons[0] & 0x80) &&
         !(g_DIApplication->mouse_previous.buttons[0] & 0x80);
}
bool default_active() {
  // Both axes must have moved; a purely horizontal or vertical movement does not count.
  return g_DIApplication && g_DIApplication->mouse.dx != 0 && g_DIApplication->mouse.dy != 0;
}
void default_to_view(float& x, float& y) { SceneToView(x, y); }
bool default_play_voice(const char* name) { return PlayVoice(name, false); }

void speak_and_move(CL2DModel& model, const behaviour_request_t& request) {
  // With no voice to pick, the motion still plays, silently.
  const std::string voice = PickVoice(request.voices);
  if (!voice.empty()) BehaviourInput().play_voice(voice.c_str());
  model.model->StartMotion(request.motion.c_str(), kMotionMode, false);
  model.model->ClearJustChanged();
}

}  // namespace

std::list<behaviour_request_t>& BehaviourRequests() {
  static std::list<behaviour_request_t> requests;
  return requests;
}

behaviour_input_t DefaultBehaviourInput() {
  // The order must match the members of behaviour_input_t, since they are filled by position.
  return {default_blocked, default_pointer, default_clicked,
          default_active,  default_to_view, default_play_voice};
}
behaviour_input_t& BehaviourInput() {
  static behaviour_input_t input = DefaultBehaviourInput();
  return input;
}

behaviour_request_t LookRequest(const char* object) {
  behaviour_request_t made;
  made.object = object ? object : "";
  made.kind = kBehaviourLook;
  return made;
}

behaviour_request_t TapAreaRequest(const char* object, const char* area, const char* motion,
                                   const char* voices) {
  behaviour_request_t made;
  made.object = object ? object : "";
  made.kind = kBehaviourTap;
  made.area = area ? area : "";
  made.motion = motion ? motion : "";
  made.voices = voices ? voices : "";
  return made;
}

behaviour_request_t IdleMotionRequest(const char* object, double interval, const char* motion,
                                      const char* voices) {
  behaviour_request_t made = TapAreaRequest(object, "", motion, voices);
  made.kind = kBehaviourIdle;
  // The timer starts full, so the first idle motion comes after one whole interval and not at
  // once.
  made.timer = made.interval = interval;
  return made;
}

std::string PickVoice(const std::string& voices) {
  std::vector<std::string> names;
  std::string current;
  // The added blank closes the last name, which would otherwise be lost. Empty pieces are dropped,
  // so "a, b/c" gives a, b and c.
  for (const char c : voices + " ") {
    if (c == ' ' || c == ',' || c == '/' || c == '\t') {
      if (!current.empty()) names.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  // Must come before the modulo, which would divide by zero for an empty list.
  if (names.empty()) return {};
  return names[plovik::Xorshift::next_global() % names.size()];
}

void RunPortraitBehaviours(double step) {
  std::list<behaviour_request_t>& requests = BehaviourRequests();
  behaviour_input_t& input = BehaviourInput();
  if (requests.empty()) return;
  float px = 0, py = 0;
  input.pointer(px, py);
  // While the pointer is blocked nothing below runs, so the look and idle timers stand still and
  // continue later from where they were.
  if (input.blocked(px, py)) return;
  const bool clicked = input.clicked();
  const bool active = input.active();
  for (auto it = requests.begin(); it != requests.end();) {
    CL2DModel* model = FindModel(it->object.c_str());
    if (!model || !model->model) {
      // A request ends when its model is gone. erase already returns the next element, hence the
      // continue past the increment.
      it = requests.erase(it);
      continue;
    }
    scene_model_t& m = *model->model;
    behaviour_request_t& request = *it;
    switch (request.kind) {
      case kBehaviourLook:
        // A busy model drops the look: the target goes back to 0, 0 and the eyes wait for new
        // pointer movement.
        if (m.Busy()) {
          m.SetLookTarget(0, 0);
          request.timer = 0;
          break;
        }
        // Movement refills the timer to 3 seconds, and until it runs out the eyes keep following
        // the pointer, even one at rest.
        if (active) {
          request.timer = kLookSeconds;
        } else if (request.timer > 0) {
          request.timer = std::max(0.0, request.timer - step);
          // The exact comparison works because max stops at 0: 0.01 left with a step of 0.016
          // gives 0, not -0.006. The target is thus reset once, on the frame the time runs out.
          if (request.timer == 0) m.SetLookTarget(0, 0);
        }
        if (request.timer > 0) {
          // Works on clamped copies, because to_view overwrites its arguments and other requests
          // still need px and py.
          float x = std::clamp(px, static_cast<float>(SceneRect.left), static_cast<float>(SceneRect.right));
          float y = std::clamp(py, static_cast<float>(SceneRect.top), static_cast<float>(SceneRect.bottom));
          input.to_view(x, y);
          m.SetLookTarget(x, y);
        }
        break;
      case kBehaviourTap:
        if (clicked && !request.area.empty() && !m.Busy()) {
          float x = px, y = py;
          input.to_view(x, y);
          if (m.HitArea(request.area.c_str(), x, y)) speak_and_move(*model, request);
        }
        break;
      case kBehaviourIdle:
        // A motion in progress, pointer movement or a click restarts the full interval, so the
        // wait measures unbroken quiet.
        if (m.Busy() || active || clicked) {
          request.timer = request.interval;
          break;
        }
        request.timer = std::max(0.0, request.timer - step);
        if (request.timer == 0) {
          speak_and_move(*model, request);
          request.timer = request.interval;
        }
        break;
      default:
        break;
    }
    ++it;
  }
}

void scene_services_t::UpdatePortraits(double step) { RunPortraitBehaviours(step); }
