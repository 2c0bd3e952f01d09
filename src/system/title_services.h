// What the title screen asks of the rest of the program: pictures, sounds,
// the pointer and posted input, the hover balloon, the scene layer capture,
// the effects drawn between its layers, the memory menu, the window menu's
// load pop-up and the script calls. The default object does the real thing
// where it exists; tests install a double.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/win_rect.h"
#include "platform/base/win_types.h"

class D3DTexture;
template <class C>
struct folder_row_t;
using resource_folder_row_t = folder_row_t<char>;

// One poll of the devices the title's pad input reads.
struct title_pad_poll_t {
  bool pad_present = false;
  int32_t x = 0, y = 0;          // stick axes
  int32_t threshold = 1000;      // the devices' axis threshold
  double first_delay = 0.5;      // first-repeat delay, seconds
  double repeat_interval = 0.1;  // repeat interval, seconds
  int32_t wheel = 0;             // wheel turn this frame: > 0 forward, < 0 backward
  bool pad_pushed[8] = {};       // newly pressed pad buttons
  bool numpad_enter = false, backspace = false, space = false;  // newly pressed keys
  bool side_button[2] = {};                                     // newly pressed mouse side buttons 1 and 2
};

// One entry of the memory menu: its text and whether it can be chosen.
struct memory_menu_entry_t {
  std::string text;
  bool enabled;
};

class title_services_t {
 public:
  virtual ~title_services_t() = default;

  // A picture of the title folder with one reference; null when it fails.
  virtual D3DTexture* LoadPicture(const char* name);
  virtual void PlaySound(const char* name);
  virtual void SetCursorKind(int32_t kind);
  // Frames suspended (a pause, a dialog, a screen disguise).
  virtual bool FramesSuspended();
  // An older list menu is active.
  virtual bool ListMenuActive();
  // The pointer in client coordinates.
  virtual POINT CursorPos();
  // Moves the pointer to a client position.
  virtual void SetCursorPos(POINT client);
  virtual void PostToWindow(UINT message, WPARAM wparam, LPARAM lparam);
  // Fast forward this frame: a Ctrl key down, key entry 6 newly down, pad button 2 held.
  virtual bool FastForward();
  virtual bool TypedWord(const char* word);
  virtual title_pad_poll_t PollPad();
  virtual bool WheelEnabled();
  // The setting "BalloonTime", milliseconds.
  virtual int32_t BalloonTimeMs();

  // The hover balloon.
  virtual void CreateBalloon(int32_t x, int32_t y, const char* text);
  virtual void DeleteBalloon();
  virtual bool BalloonExists();
  virtual void DrawBalloon();

  // The back buffer into a scene layer; a null name is the backdrop layer "BG".
  virtual void CaptureLayer(const char* name);
  // The effect framework.
  virtual void SetUpEffectCamera() {}
  virtual void UpdateEffects(double step) { (void)step; }
  virtual bool EffectPassHasEffects(int32_t pass) {
    (void)pass;
    return false;
  }
  virtual void DrawEffectPass(int32_t pass) { (void)pass; }

  // The window menu's load items as a pop-up at the pointer, for `window`
  // (the main window when null).
  virtual void ShowLoadPopup(HWND window);

  // The memory menu (an older list menu).
  virtual void OpenMemoryMenu(const std::vector<memory_menu_entry_t>& entries);
  virtual bool MemoryMenuOpen();
  virtual void CloseMemoryMenu();
  // The entry chosen since the last call, −1 none.
  virtual int32_t TakeMemoryChoice();

  // The scripts.
  virtual void SetResult(int32_t value);
  virtual bool CallScriptLabel(const char* script, const char* label);
  virtual bool ScriptHasLabel(const char* script, const char* label);
};

// The path of a title file in a read category (RESOURCE_FOLDER), resolved in
// the title's folder table; null when it has no such row.
const char* TitleResourcePath(int32_t category, const std::string& name);
// Null means the installed table. Tests point it at folders of their own.
void SetTitleFolderTable(const resource_folder_row_t* table);

// Never null: the default object when none is set.
title_services_t& TitleServices();
// Null puts the default back; the caller keeps the object alive.
void SetTitleServices(title_services_t* services);
