// What the scenario asks of the scene and the game: clearing and restart,
// the face, the save slots' thumbnails, the system flags, the capture layers,
// the variable viewer, the effects and the portraits. By default the
// scenario's own pieces answer; the rest answer "nothing there".
#pragma once

#include <cstdint>
#include <string_view>

class D3DTexture;

class scene_services_t {
 public:
  virtual ~scene_services_t() = default;

  virtual bool SceneBusy() { return false; }
  virtual void ClearScene(bool clear_objects);
  virtual void RestartGame();
  virtual void ShowFace(const char* image);
  virtual void ClearFaceImage() {}
  virtual void RemoveSceneObjects() {}
  virtual void RequestThumbnail();
  virtual bool SystemFlag(int32_t flag);

  // The save slots' thumbnails: the slot's old picture file goes; the new
  // one is written from `texture` (null: none) with the small flag and the
  // page's text. 0 when written, 2 otherwise.
  // By default the save slots' own (SlotThumbnailHooks, filled by them).
  virtual bool DeleteSlotThumbnail(int32_t slot);
  virtual int32_t SaveSlotSnapshot(int32_t slot, D3DTexture* texture, bool small, std::string_view text);

  // The capture layer a capture fade refreshes: whether it still exists, and
  // the back buffer copied into its texture.
  virtual bool CaptureLayerExists(const char* name) {
    (void)name;
    return false;
  }
  virtual void RefreshLayerFromScreen(const char* name) { (void)name; }

  // The variable viewer: open, opened modeless, told to refresh.
  virtual bool VariableViewerOpen();
  virtual void OpenVariableViewer();
  virtual void RefreshVariableViewer();
  // The scenario advances only the backdrop's time group.
  virtual void UpdateEffects(double step);
  // By default the portrait models' own behaviours.
  virtual void UpdatePortraits(double step);
};

// The effect group of the scenario's backdrop scene: the only effects the
// scenario advances and draws (in pass 5).
constexpr uint32_t kBackdropEffectGroup = 0x80000000u;
constexpr int32_t kBackdropEffectPass = 5;

// The installed services; never null (the default object when none is set).
scene_services_t& SceneServices();
// Null puts the default back. The caller keeps the object alive.
void SetSceneServices(scene_services_t* services);

// The save slots' thumbnail calls, set by the save system when it is
// linked in; absent, a deletion succeeds and a snapshot is not written.
struct slot_thumbnail_hooks_t {
  bool (*delete_thumbnail)(int32_t slot) = nullptr;
  int32_t (*save_snapshot)(int32_t slot, D3DTexture* texture, bool small, std::string_view text) = nullptr;
};
slot_thumbnail_hooks_t& SlotThumbnailHooks();
