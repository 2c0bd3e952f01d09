// What portrait models do by themselves each frame once asked: follow the
// pointer with their eyes, answer a tap on a hit area with a motion and a
// voice, and play an idle motion after a quiet while.
#pragma once

#include <cstdint>
#include <list>
#include <string>

enum : int32_t {
  kBehaviourLook = 1,
  kBehaviourTap = 2,
  kBehaviourIdle = 3,
};

struct behaviour_request_t {
  std::string object;
  int32_t kind = 0;
  double timer = 0;     // kinds 1 and 3
  double interval = 0;  // kind 3
  std::string area;     // kind 2
  std::string motion;   // kinds 2 and 3
  std::string voices;   // alternatives split at blanks, commas and slashes
};
std::list<behaviour_request_t>& BehaviourRequests();

behaviour_request_t LookRequest(const char* object);
behaviour_request_t TapAreaRequest(const char* object, const char* area, const char* motion,
                                   const char* voices);
behaviour_request_t IdleMotionRequest(const char* object, double interval, const char* motion,
                                      const char* voices);

// The frame's input as the behaviours read it; tests put their own in.
struct behaviour_input_t {
  bool (*blocked)(float x, float y);    // a list menu under the pointer, a top-level menu or the backlog
  void (*pointer)(float& x, float& y);  // client or screen pixels
  bool (*clicked)();
  bool (*active)();  // the pointer moved on both axes, or a key or pad direction repeats
  // Scene pixels to a model's view coordinates.
  void (*to_view)(float& x, float& y);
  bool (*play_voice)(const char* name);
};
behaviour_input_t& BehaviourInput();
behaviour_input_t DefaultBehaviourInput();

// One of the alternatives at random from the program-wide engine; empty when none.
std::string PickVoice(const std::string& voices);
void RunPortraitBehaviours(double step);
