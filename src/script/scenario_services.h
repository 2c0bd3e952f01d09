// What the scenario engine asks of pieces that live elsewhere or come later
// (scene drawing, backlog and button bar, links and choices, voices, game
// reset, slot thumbnails, top-level menus): one interface, filled as they
// land. The default answers "nothing there" to every question.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

class D3DTexture;
class layout_font_t;

class scenario_services_t {
 public:
  virtual ~scenario_services_t() = default;

  // Backlog and the message-window buttons: by default the scenario's own
  // backlog and button bar answer.
  virtual bool BacklogExists();
  virtual bool BacklogOpen();
  virtual void CloseBacklog();
  virtual void BacklogSetName(std::string_view name);
  virtual void BacklogSetText(std::string_view text);
  virtual void BacklogSetFont(layout_font_t* font);
  virtual void BacklogSetFace(std::string_view face);
  virtual void BacklogRecordPage();
  virtual void BacklogDump();
  // One finished entry (a choice taken: its text under the name of a choice).
  virtual void BacklogAddEntry(std::string_view name, std::string_view text);
  virtual void RefreshWindowButtons();
  // The backlog's and the button bar's input for a frame; true when they used
  // it. The backlog may shorten `step` while it is open.
  virtual bool WindowButtonsInput(double& step);
  virtual void DrawBacklog();
  virtual void DrawWindowButtons(double fade);
  // Draws a window's frame sprite; false when it has none (the window's own
  // back is drawn then).
  virtual bool DrawWindowFrame(int32_t index, double fade);
  // Sets the current window's frame and geometry up; false when it cannot.
  virtual bool SetUpMessageWindowFrame();
  // Drops the frame sprites of both windows and the eight button sprites that
  // share the first one's data; the set-up makes them again.
  virtual void ReleaseFrameParts();

  // The system layer as the button bar sees it: the menus it opens, whether
  // saving and loading are allowed, the quick-save slot, and the save layer's
  // window commands (40400 quick save, 40200 quick load). Nothing by default.
  virtual bool InputHold() { return false; }
  // By default the system layer's entries answer (none: closed).
  virtual bool SystemMenuMayOpen();
  // Saving and loading allowed: system flags 1 and 0.
  virtual bool SavingAllowed();
  virtual bool LoadingAllowed();
  virtual bool QuickLoadSlotFilled();
  // True when the system menu opened.
  virtual bool ToggleSystemMenu();
  virtual void CloseToplevelMenus() {}
  virtual void OpenSaveMenu();
  virtual void OpenLoadMenu();
  // True when the save layer took the command.
  virtual bool SaveCommand(int32_t command);

  // Voices: by default the scenario's own voice list answers.
  virtual bool PageHasVoice();
  virtual bool AnyVoicePlaying();
  virtual bool FirstVoicePlaying();
  virtual void StopVoices();
  // A system sound at the sound-effect volume.
  virtual void PlaySound(const char* name);
  // The backlog replays a voice (its sound is then named "@@" + name), and
  // records the voice of its current entry.
  virtual bool BacklogReplayingVoice();
  virtual void BacklogRecordVoice(const char* name);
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
  // The system layer's top-level menus (system menu, message boxes, save and
  // load menus): any open; a save or load menu open; the system menu's chain
  // closed (true when any was). By default the system layer answers.
  virtual bool ToplevelMenuOpen();
  virtual bool SaveLoadMenuOpen();
  virtual bool CloseToplevelMenus(bool result);
  // No older list menu (a choice menu) is active.
  virtual bool ListMenusInactive();
  // The movie player of the device layer.
  virtual bool MoviePlaying();
  virtual void StopMovie();
  // The movie player's events go to the scenario's movie callback.
  virtual void AttachMovieCallback();

  // The scene and the game.
  virtual bool SceneBusy() { return false; }
  // By default the scenario's own scene clearing and game restart.
  virtual void ClearScene(bool clear_objects);
  virtual void RestartGame();
  // By default the scenario's own face image.
  virtual void ShowFace(const char* image);
  virtual void ClearFaceImage() {}
  virtual void RemoveSceneObjects() {}
  // By default the scenario's own thumbnail rule and system flags.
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

// What the system layer above serves the default services; it fills these at
// start-up. An empty entry answers "none open" and closes nothing.
struct scenario_system_layer_t {
  std::function<size_t()> toplevel_menu_count;
  std::function<bool()> save_load_menu_open;
  std::function<bool(bool result)> close_toplevel_menus;
  // The system menu: may it open now; opened or closed.
  std::function<bool()> system_menu_may_open;
  std::function<bool()> toggle_system_menu;
  // The save and load menus the buttons open; whether the quick-load slot
  // holds a save (after a scan of the slots).
  std::function<bool()> open_save_menu;
  std::function<bool()> open_load_menu;
  std::function<bool()> quick_load_slot_filled;
  // The quick save and quick load commands (40400, 40200) run as the
  // window menu's own.
  std::function<void(int32_t command)> quick_command;
  // The same menus opened by a script (the save menu's switch as it asks).
  std::function<bool(bool switchable)> script_save_menu;
  std::function<bool()> script_load_menu;
};
scenario_system_layer_t& ScenarioSystemLayer();
