// The scenario scene: the named scene objects in draw order, their creation,
// lookup and removal, the per-frame update of their steps and the draw of the
// whole scene. This is the face other subsystems use (the title screen's and
// the effect test's captures, the scenario process's frame).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/d3d9/d3d9.h"
#include "script/scene/scene_objects.h"

// Every entry, in list order (sorted by priority when the scene updates or draws).
std::vector<std::unique_ptr<SceneEntry>>& SceneList();

// The first entry whose name begins with `name`, ignoring case; null when none.
SceneEntry* FindSceneObject(const char* name);
// The object of exactly that name (ignoring case) among entries of its kind.
CLayer* FindLayer(const char* name);
CSprite* FindSprite(const char* name);
CL2DModel* FindModel(const char* name);
SceneEntry* FindSceneEntryOfLayer(const CLayer* layer);

// Null removes every entry; "*" followed by a name keeps only that one;
// any other name removes the entries of exactly that name.
void RemoveSceneObjects(const char* name);
// Unlinks one entry and releases its object.
void RemoveSceneEntry(SceneEntry* entry);

HRESULT CreateColourLayer(const char* name, D3DCOLOR colour, int32_t priority, int32_t width, int32_t height);
// `file` is a picture path, or "#" and the name of a layer to copy.
HRESULT LoadLayerImage(const char* file, int32_t priority, float repeat_x, float repeat_y, int32_t kind,
                       const char* name);
// The back buffer (no source) or the layer `source`, scaled into a new layer;
// no name replaces the whole scene with the capture "BG". 1 when the source
// layer does not exist.
HRESULT CaptureLayer(const char* name, const char* source, float scale, int32_t priority);
HRESULT RefreshLayerFromScreen(CLayer* layer);
// `file` is a sprite name, or "#" and the name of a sprite to copy.
CSprite* CreateSceneSprite(const char* name, const char* file);
CL2DModel* CreateSceneModel(int32_t kind, const char* name, const char* file, int32_t priority);
// The scene as it is now fades out over what comes next, in |time| seconds.
bool StartCrossFade(double time);

// Sorts by priority (stable; equal layers right to left) unless already in order.
void SortSceneList();
void DrawScene(float scale);
void UpdateSceneObjects(double time);

// The capture fade a capture command starts: the capture layer of `name` is
// taken from the screen again once per `duration` seconds while it exists.
// The scene advances `elapsed` with its objects.
struct CaptureFade {
  std::string name;
  double duration = 0;
  double elapsed = 0;
};

// Scenario state the scene reads and writes.
struct scene_state_t {
  bool replaying = false;   // a loaded save is being fast-forwarded
  double skipped_time = 0;  // seconds of waits passed over meanwhile
  double last_clock = -1;   // system flag 21's clock at the last update
  bool curtain_closing = false;
  CaptureFade capture_fade;
};
scene_state_t& SceneState();

// Things of neighbouring subsystems the scene reaches; each is optional.
struct scene_hooks_t {
  bool (*system_flag)(int32_t flag) = nullptr;
  // A link's object moved: the main window hears a mouse move.
  bool (*is_link_object)(const char* name) = nullptr;
  void (*refresh_link_hover)() = nullptr;
  void (*lip_sync)(double time) = nullptr;
  // The effect passes over the scene and the battle screen's overlays.
  void (*draw_effects)() = nullptr;
  void (*draw_overlays)() = nullptr;
  // Plays a sound of the sound folder once at a volume in hundredths of dB.
  void (*play_sound)(const char* name, int32_t volume) = nullptr;
  // Monotonic seconds.
  double (*clock)() = nullptr;
};
scene_hooks_t& SceneHooks();
