// The older in-window list menu: a vertical list of text rows inside a frame
// of five pictures, drawn over the game every frame and driven by keyboard,
// pad and mouse. Every live menu stands in one global list; at most one is
// active and takes keys. The owner hears of everything through one callback
// with numeric codes.
#pragma once

#include <climits>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/gdi_font_types.h"
#include "platform/base/win_rect.h"
#include "platform/base/win_types.h"
#include "platform/d3d9/d3d9types.h"

class CBalloon;
class CMenu;
class CVirtual;
class D3DTexture;

// Row flags.
constexpr int32_t kMenuItemNoHighlight = 0x02;
constexpr int32_t kMenuItemCentred = 0x04;
constexpr int32_t kMenuItemDisabled = 0x08;
constexpr int32_t kMenuItemUndecidable = 0x10;
constexpr int32_t kMenuItemRightAligned = 0x20;

// Menu flags.
constexpr int32_t kMenuDrawn = 0x01;
constexpr int32_t kMenuPassive = 0x02;
constexpr int32_t kMenuHidden = 0x04;
constexpr int32_t kMenuSmoothScroll = 0x08;
constexpr int32_t kMenuNoArrows = 0x10;
constexpr int32_t kMenuNoThumb = 0x20;
constexpr int32_t kMenuWrap = 0x40;
constexpr int32_t kMenuModal = 0x80;
constexpr int32_t kMenuNoEdges = 0x100;
constexpr int32_t kMenuNoBackground = 0x200;
constexpr int32_t kMenuFollowPointer = 0x400;
constexpr int32_t kMenuKeepOpeningKey = 0x800;
constexpr int32_t kMenuWarpPointer = 0x1000;
constexpr int32_t kMenuKeyMove = 0x2000;
constexpr int32_t kMenuJumpPastView = 0x4000;
constexpr int32_t kMenuDisabled = 0x8000;
constexpr int32_t kMenuBlur = 0x20000;
constexpr int32_t kMenuBlurHeld = 0x40000;

// Callback codes.
enum : int32_t {
  kMenuSetup = 0,
  kMenuDecide = 1,
  kMenuCancel = 2,
  kMenuPointerOver = 3,
  kMenuPointerOverScroll = 4,
  kMenuPageUp = 5,
  kMenuPageDown = 6,
  kMenuLeft = 7,
  kMenuRight = 8,
  kMenuUp = 9,
  kMenuDown = 10,
  kMenuUpArrow = 11,
  kMenuDownArrow = 12,
  kMenuWheel = 13,
  kMenuCursor = 14,
  kMenuBeforeDraw = 15,
  kMenuBeforeRow = 16,
  kMenuUpdated = 17,
  kMenuAfterDraw = 18,
  kMenuAllDrawn = 19,
  kMenuDestroy = 20,
  kMenuOtherActivating = 21,
  kMenuActivating = 22,
};

// DirectInput scan codes the menu reacts to.
enum : int32_t {
  kMenuKeyEscape = 1,
  kMenuKeyBackspace = 14,
  kMenuKeyEnter = 28,
  kMenuKeySpace = 57,
  kMenuKeyPadEnter = 156,
  kMenuKeyUp = 200,
  kMenuKeyPageUp = 201,
  kMenuKeyLeft = 203,
  kMenuKeyRight = 205,
  kMenuKeyDown = 208,
  kMenuKeyPageDown = 209,
};

// One row. The menu keeps its own copy.
struct CMenuItem {
  int32_t flags = 0;
  std::string text;  // CP932; "\n" breaks lines
  D3DCOLOR color = 0xFFFFFFFFu;
  std::string balloon;  // empty: none
  RECT text_rect{};     // (0, 0, text width, row height), set by AddItem
  int32_t value = 0;
};

// What code 16 hands to the callback.
struct CMenuRowDraw {
  int32_t index;
  RECT rect;
  CMenuItem* row;
};

// The text face the menu measures and draws with.
class menu_font_t {
 public:
  virtual ~menu_font_t() = default;
  // Width of the widest line and the sum of the line heights.
  virtual SIZE Extent(const char* text) = 0;
  virtual int32_t LineHeight() const = 0;
  virtual void Draw(int32_t x, int32_t y, const char* text, D3DCOLOR color) = 0;
};
using menu_font_ptr = std::shared_ptr<menu_font_t>;

// What the menu asks of the shell; the defaults go to the real cursor and
// fonts, tests put their own in.
struct menu_shell_t {
  // A font from a description; null when it cannot be made.
  menu_font_ptr (*make_font)(const LOGFONTA& description);
  // The pointer-follow target of the cursor glide (x < 0 clears it).
  void (*set_glide_target)(int32_t x, int32_t y);
  // Moves the system pointer to a client position.
  void (*warp_pointer)(int32_t x, int32_t y);
  // The pointer kind (1 normal, 2 over something); a stored 4 is left alone.
  void (*set_pointer_kind)(int32_t kind);
  // A text balloon at the point; null when it cannot be made.
  CBalloon* (*create_balloon)(int32_t x, int32_t y, const char* text);
};
menu_shell_t DefaultMenuShell();
extern menu_shell_t MenuShell;

// One textured piece of a menu's frame as Draw places it: the slot of the
// picture, the source in picture pixels and the destination on screen.
struct menu_piece_t {
  int32_t slot;
  float source[4];
  float destination[4];
  D3DCOLOR color;
  bool wrap;  // the source repeats beyond the picture
};

class CMenu {
 public:
  using callback_t = int32_t (*)(CMenu* menu, int32_t code, intptr_t argument, void* user_data);
  using texture_ptr = std::shared_ptr<D3DTexture>;
  static constexpr int kFrameSlots = 5;

  CMenu();
  virtual ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  // Overrides for automatic placement; false when code 0 is refused.
  bool Setup(int32_t y, int32_t row_height, callback_t callback, void* user_data, int32_t flags);
  // Setup, the default frame pictures and font; null (the menu destroyed)
  // when code 0 is refused. The owner destroys the result with `delete` or
  // through DeleteAll.
  static CMenu* Create(std::unique_ptr<CMenu> menu, int32_t y, int32_t row_height, callback_t callback,
                       void* user_data, int32_t flags);

  // Index of the new row.
  int32_t AddItem(const CMenuItem& row);
  void SetFont(const LOGFONTA& description);
  // A negative index is the current row; the index must name a row.
  CMenuItem* At(int32_t index);
  // The row's screen rectangle clamped into the inner rectangle; false past
  // the end.
  bool GetRowRect(int32_t index, RECT* rect) const;

  void Activate();
  void Deactivate();
  bool MoveCursor(int32_t delta);
  // The callback's answer (0 without a callback).
  int32_t Notify(int32_t code, intptr_t argument);

  static bool Focus(CMenu* menu);
  static bool IsAlive(const CMenu* menu);
  static bool AllInactive();
  static void DeleteAll();
  static void UpdateAll(double step);
  static LRESULT FilterMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static void HideBalloon();
  static CMenu* Active();
  static const std::list<CMenu*>& List();

  // Frames, layout and drawing.
  static int32_t SetDefaultFrame(const char* path);
  static int32_t SetFrame(CMenu* menu, const char* path);
  static void ReleaseDefaultFrame();
  static void SetDefaultFontHeight(int32_t height);
  static const LOGFONTA& DefaultFont();
  // Drops the shared list-menu font, so its next use takes the current preset
  // group again (a changed group, or tests).
  static void ForgetDefaultFont();
  static void Layout(CMenu* menu);
  static bool Draw(CMenu* menu);
  static void DrawAll();
  // The frame pieces Draw places for the menu's size and scroll position;
  // also sets the thumb and arrow regions.
  void BuildPieces(std::vector<menu_piece_t>& pieces);
  // Alpha of the cursor highlight t seconds after the last move.
  static uint32_t HighlightAlpha(double seconds);

  // Global state that tests inspect or reset.
  static double BalloonTime();
  static void ResetInputState();
  // The layout record in force (read from "mainFrame.dat" by the first menu).
  static const int32_t* LayoutRecord();
  static void SetLayoutRecord(const int32_t record[16]);

  texture_ptr images[kFrameSlots];
  D3DCOLOR color = 0xFFFFFFFFu;
  LOGFONTA font_description{};
  std::vector<std::unique_ptr<CMenuItem>> rows;
  menu_font_ptr font;
  std::vector<menu_font_ptr> row_fonts;
  int32_t shrink_to_fit = 0;
  RECT up_region{}, down_region{}, thumb_region{};
  int32_t current = 0;
  callback_t callback = nullptr;
  void* user_data = nullptr;
  int32_t margin_x = 0, margin_y = 0, corner_x = 0, corner_y = 0;
  int32_t input_layer = 0;
  int32_t up_arrow_x = 0, up_arrow_y = 0, down_arrow_x = 0, down_arrow_y = 0;
  std::shared_ptr<CVirtual> blur;
  int32_t flags = 0;
  int32_t x_override = INT_MIN, y_override = INT_MIN, width_override = INT_MIN, height_override = INT_MIN;
  int32_t content_width = 0, content_height = 0;
  int32_t row_height = 0;
  int32_t most_lines = 1;
  int32_t scroll = 0;
  RECT outer{}, inner{};
  int32_t draw_group = 0;
  double tick = 0.0;
  int32_t wheel = 0;

 private:
  friend struct menu_access;
  // Per row: 0 not yet checked, 1 fits, 2 has a row font (with its width).
  std::vector<int32_t> fit_state_;
  std::vector<int32_t> row_font_width_;
  menu_font_ptr EnsureFont();
  void DrawRows();
  void ClampScroll();
  void ScrollBy(int32_t delta);
};
