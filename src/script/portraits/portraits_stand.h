// Standing portraits: the fixed stage positions, and how a portrait picture
// or model is placed, moved to another position or replaced by another one
// of the same character with a cross-fade.
#pragma once

#include <cstdint>
#include <span>
#include <string>

class CL2DModel;
class CLayer;

struct StandingPosition {
  float x = 0, y = 0;  // fractions of the scene
  float scale = 0;
  int32_t priority = 0;
};
constexpr int32_t kStandingPositions = 12;
// Rows 0, 1 and 11 hold zeros; position 1 means "where the same character stands".
const StandingPosition& StandingPositionAt(int32_t position);

// One candidate of the search: a standing object's name and position.
struct standing_candidate_t {
  std::string name;
  int32_t position = 0;
};
struct standing_match_t {
  int32_t match = -1;  // the object of that key: shown as is or moved
  int32_t old = -1;    // another picture of the same character, to be replaced
};
// The search over the objects in list order (names that begin with "s" or
// "S" and "_" only).
standing_match_t FindStandingPortrait(std::span<const standing_candidate_t> candidates,
                                      const std::string& key, int32_t position);

// Null when nothing new stands (moved objects are returned). `key` names the
// object (null: the image's name).
CLayer* ShowStandingPortrait(const char* image, int32_t position, double fade, int32_t easing,
                             const char* key);
// The same for portrait models, from the model folder's "name\name".
CL2DModel* ShowStandingModel(const char* model, int32_t position, double fade, int32_t easing,
                             const char* key);
