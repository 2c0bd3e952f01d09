// What the scenario engine asks of pieces that live elsewhere or come later
// (scene drawing, backlog and button bar, links and choices, voices, game
// reset, slot thumbnails, top-level menus): one interface, filled as they
// land. The default answers "nothing there" to every question.
#pragma once

#include <cstdint>
#include <string_view>

class D3DTexture;
class layout_font_t;

class scenario_services_t {
 public:
  virtual ~scenario_services_t() = default;

  // Backlog and the message-window buttons.
  virtual bool BacklogExists() { return false; }
  virtual bool BacklogOpen() { return false; }
  virtual void CloseBacklog() {}
  virtual void BacklogSetName(std::string_view) {}
  virtual void BacklogSetText(std::string_view) {}
  virtual void BacklogSetFont(layout_font_t*) {}
  virtual void BacklogSetFace(std::string_view) {}
  virtual void BacklogRecordPage() {}
  virtual void BacklogDump() {}
  // One finished entry (a choice taken: its text under the name of a choice).
  virtual void BacklogAddEntry(std::string_view name, std::string_view text) {
    (void)name;
    (void)text;
  }
  virtual void RefreshWindowButtons() {}
  // The backlog's and the button bar's input for a frame; true when they used
  // it. The backlog may shorten `step` while it is open.
  virtual bool WindowButtonsInput(double& step) {
    (void)step;
    return false;
  }
  virtual void DrawBacklog() {}
  virtual void DrawWindowButtons(double fade) { (void)fade; }
  // Sets the current window's frame and geometry up; false when it cannot.
  virtual bool SetUpMessageWindowFrame() { return false; }
  // Drops the frame sprites of both windows and the eight button sprites that
  // share the first one's data; the set-up makes them again.
  virtual void ReleaseFrameParts() {}

  // Voices: by default the scenario's own voice list answers.
  virtual bool PageHasVoice();
  virtual bool AnyVoicePlaying();
  virtual bool FirstVoicePlaying();
  virtual void StopVoices();
  virtual void PlaySound(const char*) {}
  // The backlog replays a voice (its sound is then named "@@" + name), and
  // records the voice of its current entry.
  virtual bool BacklogReplayingVoice() { return false; }
  virtual void BacklogRecordVoice(const char*) {}
  // A voice started: the automatic advance waits afresh.
  virtual void RestartAutoWait() {}
  // A saved scene is being restored (background voices stay inactive).
  virtual bool RestoringScene() { return false; }

  // Links, choices, menus and movies: by default the scenario's own link list
  // and choice menu answer.
  virtual int32_t LinkCount();
  // A key for the links, sent to the main window at once (first press or repeat).
  virtual void SendLinkKey(int32_t virtual_key, bool first) {
    (void)virtual_key;
    (void)first;
  }
  virtual bool ChoiceShown();
  // The hovered link is chosen; the links are cancelled (when they may be);
  // the pointer moves to the next link in the direction of an arrow key; the
  // link under the client point is hovered.
  virtual void ChooseHoveredLink();
  virtual void CancelLinks(bool only_if_cancellable);
  virtual void MoveToNextLink(int32_t arrow_key);
  virtual void HoverLinkAt(int32_t x, int32_t y);
  // Whether a battle is on screen (the choice menu then takes the battle's look).
  virtual bool BattleOnScreen() { return false; }
  virtual bool ToplevelMenuOpen() { return false; }
  // No older list menu (a choice menu) is active.
  virtual bool ListMenusInactive();
  // The movie player of the device layer.
  virtual bool MoviePlaying();
  virtual void StopMovie();
  // The movie player's events go to the scenario's movie callback.
  virtual void AttachMovieCallback() {}

  // The scene and the game.
  virtual bool SceneBusy() { return false; }
  // By default the scenario's own scene clearing and game restart.
  virtual void ClearScene(bool clear_objects);
  virtual void RestartGame();
  // By default the scenario's own face image.
  virtual void ShowFace(const char* image);
  virtual void ClearFaceImage() {}
  virtual void RemoveSceneObjects() {}
  virtual void RequestThumbnail() {}
  // A system flag of the scenario (6 backlog voices off, 10 movies skipped,
  // 11 no save snapshot).
  virtual bool SystemFlag(int32_t flag) {
    (void)flag;
    return false;
  }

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
  virtual void UpdateEffects(double) {}
  // By default the portrait models' own behaviours.
  virtual void UpdatePortraits(double step);
};

// The save slots' thumbnail calls, set by the save system when it is
// linked in; absent, a deletion succeeds and a snapshot is not written.
struct slot_thumbnail_hooks_t {
  bool (*delete_thumbnail)(int32_t slot) = nullptr;
  int32_t (*save_snapshot)(int32_t slot, D3DTexture* texture, bool small, std::string_view text) = nullptr;
};
slot_thumbnail_hooks_t& SlotThumbnailHooks();

// The installed services; never null (the default object when none is set).
scenario_services_t& ScenarioServices();
// Null puts the default back. The caller keeps the object alive.
void SetScenarioServices(scenario_services_t* services);
