// The commands of the main window (menu 102, accelerator table 104), the menu
// rules applied when a popup opens, and the web links.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "app/frame/main_loop.h"
#include "app/hooks/disguise_hooks.h"
#include "app/hooks/movie_window_hooks.h"
#include "app/hooks/save_game_hooks.h"
#include "app/hooks/scenario_hooks.h"
#include "app/hooks/toplevel_menu_hooks.h"
#include "app/window/main_window_internal.h"
#include "platform/base/text_codec.h"
#include "platform/win32/accelerators.h"
#include "platform/win32/virtual_keys.h"
#include "plib/log.h"
#include "plib/registry.h"

using namespace main_window_detail;

namespace {

// Message box flags and answers used here (the dialog layer's values).
constexpr UINT kYesNoWarningNoDefault = 0x00000004 | 0x00000030 | 0x00000100;
// Compared for equality in leave_full_screen, so another answer, such as No or a failed box,
// counts as a refusal.
constexpr int kAnswerYes = 6;

// The screenshot hook receives the buffer as a bare pointer without a length, so this count is a
// limit that the hook has to respect by agreement.
constexpr size_t kScreenshotPathChars = 32768;

// Converts a text on first use and then returns the stored result. The cache is not compared with
// the argument, so two different texts must not share one cache string. The returned reference is
// as long-lived as the cache, which is why callers pass static strings.
const std::string& cp932(const char* utf8, std::string& cache) {
  if (cache.empty()) cache = platform::utf8_to_cp932(utf8);
  return cache;
}

// The pages the link commands and OpenWebLink open, by link index.
const char* const kLinkPages[] = {
    nullptr,                                             // 0: the caller's text
    "https://kestimarworks.example/",                    // 1: the maker's home page
    "https://kestimarworks.example/ostrawen9/",          // 2: the product's page
    "https://kestimarworks.example/ostrawen9/append/",   // 3: the append product's page
    nullptr,                                             // 4: none
    "https://shop.kestimarworks.example/",               // 5: the online shop
    "https://shop.kestimarworks.example/",               // 6: the online shop
    "https://download-shop-one.example/kestimarworks/",  // 7: the first download shop
    "https://download-shop-two.example/kestimarworks/",  // 8: the second download shop
};

// Both kinds of target, web addresses and document paths, end here. Without the hook the result is
// false, which OpenWebLink hands on to its caller.
bool open_target(const char* target) {
  if (!WindowCommandHooks.open_document) {
    unavailable("opening documents");
    return false;
  }
  return WindowCommandHooks.open_document(target);
}

// Compares as many bytes as the prefix has. A text shorter than the prefix differs at its
// terminating zero, so it is not read past its end.
bool starts_with_nocase(const char* text, const char* prefix) {
  return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// Addresses only: a web address without spaces or control characters.
bool web_address(const char* text) {
  // Other schemes and bare names fail here, which leaves them to own_document.
  if (!starts_with_nocase(text, "http://") && !starts_with_nocase(text, "https://")) return false;
  // The cast matters: where char is signed, a byte such as 0x83 would be -125 and count as a
  // control character. With it, bytes above 0x7F pass.
  for (const char* p = text; *p; ++p)
    if (static_cast<unsigned char>(*p) <= 0x20 || *p == 0x7F) return false;
  return true;
}

// One of the program's own documents: a plain name of a document kind in the
// document folder (never a program or a launcher the desktop would run).
bool own_document(const char* text, std::string* path) {
  // An empty name is refused before the hook is asked, and so is every name while no document_path
  // hook is installed.
  if (!WindowCommandHooks.document_path || !*text) return false;
  // Without separators the name cannot climb out of the folder: "..\a.pdf" fails at the backslash.
  // A name with a space is refused as well.
  for (const char* p = text; *p; ++p)
    if (*p == '/' || *p == '\\' || static_cast<unsigned char>(*p) <= 0x20) return false;
  // The last dot decides, so "manual.pdf.exe" is judged by ".exe" and refused. A name that is
  // nothing but an extension, such as ".pdf", fails on the next line.
  const char* dot = std::strrchr(text, '.');
  if (!dot || dot == text) return false;
  bool document = false;
  // The whole extension must match, in upper or lower case: ".PDF" passes, ".pdfx" does not.
  for (const char* kind : {".pdf", ".txt", ".htm", ".html", ".rtf"})
    document = document || strcasecmp(dot, kind) == 0;
  if (!document) return false;
  *path = WindowCommandHooks.document_path(text);
  // An empty path from the hook means there is no such document, and the caller then treats the
  // name as refused.
  return !path->empty();
}

// In full screen, the question before leaving it; false when the user says no.
bool leave_full_screen(HWND window, bool in_dialog_box_mode) {
  // Outside full screen there is nothing to ask, so the caller goes straight on. Otherwise true
  // means that the user agreed and ToggleDisplayMode has been called.
  if (!full_screen_style()) return true;
  static std::string text, caption;
  // If the question cannot be shown it counts as a no, so the display mode is not changed without
  // consent.
  if (!WindowCommandHooks.message_box) {
    unavailable("message box");
    return false;
  }
  // Callers choose whether the box is bracketed by enable_dialog_box: the folder and mail commands
  // do, the link commands do not.
  if (in_dialog_box_mode) enable_dialog_box(true);
  const int answer = WindowCommandHooks.message_box(
      window,
      cp932("フルスクリーンモードが解除されますがよろしいですか？\n動作が不安定に"
            "なることがありますのでセーブをお奨めします。",
            text)
          .c_str(),
      cp932("警告！", caption).c_str(), kYesNoWarningNoDefault);
  // Undone before the answer is looked at, so that both the yes and the no path leave the dialog
  // state balanced.
  if (in_dialog_box_mode) enable_dialog_box(false);
  if (answer != kAnswerYes) return false;
  ToggleDisplayMode();
  return true;
}

// Maps command ids to the indices of kLinkPages. The full-screen question comes first, and a no
// drops the command before a page is opened.
void link_command(HWND window, WORD id) {
  if (!leave_full_screen(window, false)) return;
  switch (id) {
    case kCmdMakerSite:
      OpenWebLink(1, nullptr);
      break;
    case kCmdProductSite:
      OpenWebLink(2, nullptr);
      break;
    case kCmdAppendSite:
      OpenWebLink(3, nullptr);
      break;
    case kCmdOnlineShop:
    // Both shop commands lead to page 5.
    case kCmdDownloadShop:
      OpenWebLink(5, nullptr);
      break;
    case kCmdDownloadShopA:
      OpenWebLink(7, nullptr);
      break;
    case kCmdDownloadShopB:
      OpenWebLink(8, nullptr);
      break;
    case kCmdManual:
      // Index 0 takes a text. This one is no web address, so OpenWebLink resolves it through
      // own_document and the document folder.
      OpenWebLink(0, "manual.pdf");
      break;
    default:
      break;
  }
}

// The field is set before the save because SaveSetting is told which setting to write but not its
// new value.
void set_capture_format(int32_t format) {
  AppSettings.CaptureFormat = format;
  SaveSetting(main_setting::CaptureFormat);
}

// The path may be null when the caller does not need the file name. The sound comes first, so it
// is played even if no screenshot hook is installed.
bool screenshot(wchar_t* path) {
  play("se005");
  if (!WindowCommandHooks.save_screenshot) {
    unavailable("screenshots");
    return false;
  }
  return WindowCommandHooks.save_screenshot(path);
}

// Serves both directions, switching the disguise on and off, and does nothing while the possible
// hook says no.
void disguise_command(HWND window) {
  const disguise_hooks_t& h = DisguiseHooks();
  if (!ask(h.possible)) return;
  const movie_window_hooks_t& movie = MovieWindowHooks();
  // A playing movie is stopped before the toggle, with the dialog state held just for the time of
  // the stop.
  if (ask(movie.playing)) {
    enable_dialog_box(true);
    if (movie.stop) movie.stop();
    enable_dialog_box(false);
  }
  if (h.toggle) h.toggle();
  // Asked after the toggle, so it tells the new state. When the disguise has just ended, the frame
  // suspension is lifted and the IME input closed.
  if (!disguise()) {
    FrameSuspended = 0;
    CloseImeInput(window);
  }
  refresh_mouse_buttons();
}

// For hooks without arguments or result: a null hook is reported under the given name instead of
// being called.
void call(void (*action)(), const char* what) {
  if (action)
    action();
  else
    unavailable(what);
}

// Without the hook each flag reads as false, so loading, saving and the return to title are then
// refused.
bool flag(int n) { return ScenarioHooks().system_flag && ScenarioHooks().system_flag(n); }

// What the File popup offers now; its quick commands are refused alike.
struct file_states_t {
  // Worked out afresh on each request and not stored, so a state never outlives the moment it was
  // asked for.
  bool load, save, quick_load, title, exit;
};

// The one place for these rules: file_popup_rules greys items by them and the quick commands test
// them again, since a key press does not pass through the menu. With a message box open, load,
// save, quick load and title are all false, while exit depends on the quit box alone.
file_states_t file_states() {
  const toplevel_menu_hooks_t& menus = TopLevelMenuHooks();
  const save_game_hooks_t& saves = SaveGameHooks();
  const bool top_menu = ask(menus.save_load_menu_open);
  const bool box = ask(menus.message_box_open);
  file_states_t s{};
  s.load = flag(0) && !top_menu && !box;
  // Saving needs a game: nothing is saved from the title or the staff roll.
  s.save = flag(1) && !top_menu && !box && !ask(saves.nothing_to_save);
  // Builds on s.load, so it has to be set after it: whatever blocks loading blocks quick load too.
  s.quick_load = s.load && ask(saves.quick_save_exists);
  // Unlike load and save, this stays available while the save/load menu is open.
  s.title = flag(2) && !box;
  s.exit = !ask(menus.quit_box_open);
  return s;
}

// Hands the command id on unchanged, so the hook has to derive the slot from it. A false result is
// answered with the sound se003.
void save_load(UINT command, int ask_mode, int notice) {
  const auto by_command = SaveGameHooks().save_load_by_command;
  if (!by_command) {
    unavailable("save and load");
    return;
  }
  if (!by_command(command, ask_mode, notice)) play("se003");
}

// True means the command is refused while the disguise is on. The default is true, so a newly
// added command is blocked there until it is listed above. kCmdUndoDisguise never gets this far.
bool guarded(WORD id) {
  switch (id) {
    case kCmdToggleBattleText:
    case kCmdExit:
    case kCmdScreenshot:
    case kCmdScreenshotUpload:
    case kCmdCaptureJpeg:
    case kCmdCapturePng:
    case kCmdCaptureBmp:
    case kCmdSupportMail:
    case kCmdDisguise:
    case kCmdRestartNow:
      return false;
    default:
      return true;
  }
}

}  // namespace

// Indices outside 0 to 8 are rejected first, which keeps the table lookup at the end in range.
bool OpenWebLink(int index, const char* text) {
  if (index < 0 || index > 8) return false;
  if (index == 0) {
    if (!text) return false;
    if (web_address(text)) return open_target(text);
    std::string path;
    if (own_document(text, &path)) return open_target(path.c_str());
    LogPrintf("OpenWebLink: refused \"%s\"\n", text);
    return false;
  }
  // Index 4 has no page, and the null check turns it into false without calling open_target.
  return kLinkPages[index] && open_target(kLinkPages[index]);
}

// Handles the fixed commands in the switch, then the settings range, and passes every id left over
// to save_load. A new command therefore needs a case of its own, or it is taken for a slot
// command.
LRESULT HandleMainWindowCommand(HWND window, WPARAM wparam, LPARAM lparam) {
  const window_command_hooks_t& h = WindowCommandHooks;
  const scenario_hooks_t& scenario = ScenarioHooks();
  const WORD id = LOWORD(wparam);
  // Has meaning only while disguised, so it is dealt with before the general disguise test, which
  // would refuse it.
  if (id == kCmdUndoDisguise) {
    if (!disguise()) return DefWindowProcA(window, WM_COMMAND, wparam, lparam);
    disguise_command(window);
    return 0;
  }
  if (guarded(id) && disguise()) return DefWindowProcA(window, WM_COMMAND, wparam, lparam);
  switch (id) {
    case kCmdToggleBattleText:
      AppSettings.BtlTextVisible = AppSettings.BtlTextVisible ? 0 : 1;
      SaveSetting(main_setting::BtlTextVisible);
      // Posted and not sent, so the window procedure sees the change after this command has
      // returned.
      PostMessageA(window, kMsgBattleTextVisible, 0, 0);
      return 0;
    // A command its item would not offer now (a key, or a message sent
    // while the item is greyed) is refused.
    case kCmdQuickLoad:
      // Tested here as well as in the menu. The command then goes to the hook under the id of the
      // first load command, and the 1 and -1 set it apart from a choice of slot 0, which passes 0
      // and 0.
      if (file_states().quick_load)
        save_load(kCmdLoadFirst, 1, -1);
      else
        play("se003");
      return 0;
    case kCmdQuickSave:
      if (file_states().save)
        save_load(kCmdSaveFirst, -1, -1);
      else
        play("se003");
      return 0;
    case kCmdReturnToTitle:
      if (file_states().title)
        call(SaveGameHooks().restart_and_notify, "return to title");
      else
        play("se003");
      return 0;
    case kCmdExit:
      // Sent as WM_CLOSE, so leaving by the menu or Alt+F4 takes the same path as other close
      // requests.
      SendMessageA(window, WM_CLOSE, 0, 0);
      return 0;
    case kCmdToggleFullScreen:
      // Must come before the switch, which replaces the window's rectangle.
      SaveWindowRect();
      ToggleDisplayMode();
      return DefWindowProcA(window, WM_COMMAND, wparam, lparam);
    case kCmdScreenshot:
      screenshot(nullptr);
      return 0;
    case kCmdScreenshotUpload: {
      // Filled with zeros and written through data(). The string keeps its full length, so the
      // path is passed on with c_str() and ends at the first zero.
      std::wstring path(kScreenshotPathChars, L'\0');
      // The picture is taken first, and the permission decides only about the upload. A refused
      // upload therefore still leaves the saved screenshot.
      if (screenshot(path.data()) && ask(scenario.uploads_allowed)) {
        if (h.upload_dialog) {
          enable_dialog_box(true);
          h.upload_dialog(window, path.c_str());
          enable_dialog_box(false);
        } else {
          unavailable("screenshot upload");
        }
      }
      return 0;
    }
    case kCmdCaptureJpeg:
      set_capture_format(1);
      return 0;
    case kCmdCapturePng:
      set_capture_format(3);
      return 0;
    case kCmdCaptureBmp:
      set_capture_format(0);
      return 0;
    case kCmdOpenScreenshotFolder:
      if (leave_full_screen(window, true)) {
        if (h.screenshot_folder)
          open_target(platform::wide_to_cp932(h.screenshot_folder()).c_str());
        else
          unavailable("screenshot folder");
      }
      return 0;
    case kCmdToggleFpsOverlay:
      call(h.toggle_fps_overlay, "frame-rate overlay");
      return DefWindowProcA(window, WM_COMMAND, wparam, lparam);
    case kCmdSkipMode:
      call(scenario.toggle_skip_mode, "skip mode");
      return 0;
    case kCmdAutoMode:
      call(scenario.toggle_auto_mode, "auto mode");
      return 0;
    case kCmdBacklog:
      call(scenario.open_backlog, "backlog");
      return 0;
    case kCmdSystemMenu: {
      const auto toggle = TopLevelMenuHooks().toggle_system_menu;
      if (!toggle) {
        unavailable("system menu");
        return 0;
      }
      // The hook's result picks the sound: se001 when it reports true, se003 when it reports
      // false.
      play(toggle() ? "se001" : "se003");
      return 0;
    }
    case kCmdMakerSite:
    case kCmdProductSite:
    case kCmdAppendSite:
    case kCmdOnlineShop:
    case kCmdDownloadShop:
    case kCmdDownloadShopA:
    case kCmdDownloadShopB:
    case kCmdManual:
      link_command(window, id);
      return 0;
    case kCmdSupportMail:
      if (leave_full_screen(window, true)) {
        if (h.support_mail)
          h.support_mail(window);
        else
          unavailable("support mail");
      }
      return DefWindowProcA(window, WM_COMMAND, wparam, lparam);
    case kCmdDisguise:
      // Not a guarded command, so the same key that switches the disguise on also switches it off.
      disguise_command(window);
      return 0;
    case kCmdAbout:
      if (h.about_dialog) {
        enable_dialog_box(true);
        h.about_dialog(window);
        enable_dialog_box(false);
      } else {
        unavailable("about box");
      }
      refresh_mouse_buttons();
      return 0;
    case kCmdRestartNow:
      call(scenario.restart_game, "restart");
      return 0;
    default:
      break;
  }
  // The dialog hook gets the id itself and can tell the five commands 41011 to 41015 apart. The
  // menu offers 41012, and F7 to F11 send all five.
  if (id >= kCmdSettingsFirst && id <= kCmdSettingsLast) {
    if (h.settings_dialog)
      h.settings_dialog(window, id);
    else
      unavailable("settings dialog");
    refresh_mouse_buttons();
    return 0;
  }
  const WORD code = HIWORD(wparam);
  // Slot commands carry their slot in the id: slot 23 is 40223 for loading and 40423 for saving. A
  // menu choice has code 0 and gives an ask mode of 0; the two special codes give -1 and 1.
  save_load(id, code == 0x7F01 ? -1 : (code == 0x7F00 ? 1 : 0), 0);
  return 0;
}

namespace {

constexpr UINT kGreyed = MF_BYPOSITION | MF_DISABLED | MF_GRAYED;

// Gives -1 for a popup that is not directly on the bar, such as one of the nested slot groups.
// PrepareMainMenuPopup then leaves its items out of the blanket enabling or greying.
int bar_position(HMENU popup) {
  for (int i = 0; i < GetMenuItemCount(g_MainMenu); ++i)
    if (GetSubMenu(g_MainMenu, i) == popup) return i;
  return -1;
}

// Positions are needed for entries that open a popup, such as Load and Save, because their
// template id is 0.
void enable_by_position(HMENU menu, int position, bool enable) {
  EnableMenuItem(menu, static_cast<UINT>(position), enable ? MF_BYPOSITION | MF_ENABLED : kGreyed);
}

// A command lookup also searches nested popups, and an id that is not found changes nothing. That
// lets the caller apply all rules to whichever popup is opening.
void enable_command(HMENU menu, UINT id, bool enable) {
  EnableMenuItem(menu, id, enable ? MF_BYCOMMAND | MF_ENABLED : MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
}

void check_command(HMENU menu, UINT id, bool check) {
  CheckMenuItem(menu, id, MF_BYCOMMAND | (check ? MF_CHECKED : MF_UNCHECKED));
}

// The positions follow the File popup built in RegisterMainWindowResources, separators included: 0
// load, 1 save, 3 quick load, 4 quick save, 6 title, 8 exit. Moving an item there means changing
// the numbers here.
void file_popup_rules() {
  HMENU file = GetSubMenu(g_MainMenu, 0);
  if (!file) return;
  const file_states_t s = file_states();
  enable_by_position(file, 0, s.load);
  enable_by_position(file, 1, s.save);
  enable_by_position(file, 3, s.quick_load);
  enable_by_position(file, 4, s.save);
  enable_by_position(file, 6, s.title);
  // Exit is greyed here but not enabled. It becomes available again through the caller's loop the
  // next time File itself opens.
  if (!s.exit) enable_by_position(file, 8, false);
}

}  // namespace

// Brings the menu up to date just before it is shown. The blanket loop sets all items of a bar
// popup, and the single rules after it correct that, so the loop has to stay first.
void PrepareMainMenuPopup(HMENU popup) {
  const scenario_hooks_t& scenario = ScenarioHooks();
  const toplevel_menu_hooks_t& menus = TopLevelMenuHooks();
  if (!IsMenu(popup)) return;
  const int position = bar_position(popup);
  if (disguise()) {
    if (position >= 0)
      for (int i = 0; i < GetMenuItemCount(popup); ++i) enable_by_position(popup, i, false);
    // Applied to the whole bar after the greying, so that a way out and the disguise switch stay
    // reachable while everything else is disabled.
    for (UINT id : {kCmdExit, kCmdDisguise, kCmdUndoDisguise}) enable_command(g_MainMenu, id, true);
  } else {
    if (position >= 0)
      for (int i = 0; i < GetMenuItemCount(popup); ++i) enable_by_position(popup, i, true);
    file_popup_rules();
    const bool box = ask(menus.message_box_open);
    enable_command(popup, kCmdBacklog, ask(scenario.backlog_can_open) && !box);
    enable_command(popup, kCmdSystemMenu, ask(menus.system_menu_can_open) && !box);
    enable_command(popup, kCmdSettings, !box);
    enable_command(popup, kCmdAutoMode, ask(scenario.auto_mode_allowed));
    enable_command(popup, kCmdSkipMode, ask(scenario.skip_mode_allowed));
    enable_command(popup, kCmdDisguise, ask(DisguiseHooks().possible));
    const auto refresh_slot_items = SaveGameHooks().refresh_save_item_texts;
    // Gets the whole menu rather than the opening popup, since the slot items sit in nested popups
    // under File.
    if (refresh_slot_items) refresh_slot_items(g_MainMenu);
    enable_command(popup, kCmdScreenshotUpload, ask(scenario.uploads_allowed));
    // The first undisguised opening removes these items, and later calls find nothing to delete.
    // Both are in the Help popup, so the fixed positions in File are not shifted.
    DeleteMenu(g_MainMenu, kCmdManual, MF_BYCOMMAND);
    DeleteMenu(g_MainMenu, kCmdDownloadShop, MF_BYCOMMAND);
  }
  static std::string to_full, to_window;
  char text[128];
  // The text names the mode the command would lead to: with a windowed style it offers full
  // screen. Each wording has its own cache, because cp932 keeps the first text it converts.
  std::snprintf(text, sizeof(text), "%s\tAlt+Enter",
                WindowedStyle ? cp932("フルスクリーンにする", to_full).c_str()
                              : cp932("ウィンドウ表示にする", to_window).c_str());
  ModifyMenuA(popup, kCmdToggleFullScreen, MF_BYCOMMAND | MF_STRING, kCmdToggleFullScreen, text);
  // Greyed only when a movie is playing and the style is full screen. It follows ModifyMenuA,
  // whose flags carry no greyed state.
  enable_command(popup, kCmdToggleFullScreen, !(ask(MovieWindowHooks().playing) && full_screen_style()));
  check_command(popup, kCmdSkipMode, ask(scenario.skip_mode_on));
  check_command(popup, kCmdAutoMode, ask(scenario.auto_mode_on));
  check_command(popup, kCmdDisguise, disguise());
  // At most one format matches. The menu template has no BMP item, so with format 0 neither JPEG
  // nor PNG is ticked.
  check_command(popup, kCmdCaptureJpeg, AppSettings.CaptureFormat == 1);
  check_command(popup, kCmdCapturePng, AppSettings.CaptureFormat == 3);
  check_command(popup, kCmdCaptureBmp, AppSettings.CaptureFormat == 0);
  DeleteMenu(g_MainMenu, kCmdAppendSite, MF_BYCOMMAND);
}

// Builds the menu as nested item lists and registers it with the key table. Command ids are
// computed from slot numbers, so they must stay within the ranges given by the first and last load
// and save commands.
void RegisterMainWindowResources() {
  using item = platform::win32::menu_template_item_t;
  auto t = [](const char* utf8) { return platform::utf8_to_cp932(utf8); };
  // Ten popups of ten slots each under load and save; the automatic slots
  // and the interrupt slot can only be loaded.
  std::vector<item> load_items, save_items;
  // Group 3 holds slots 30 to 39, with load ids 40230 to 40239 and save ids 40430 to 40439.
  for (UINT group = 0; group < 10; ++group) {
    std::vector<item> loads, saves;
    for (UINT slot = group * 10; slot < group * 10 + 10; ++slot) {
      char label[16];
      std::snprintf(label, sizeof(label), "%02u", slot);
      loads.push_back({MF_STRING, kCmdLoadFirst + slot, label, {}});
      saves.push_back({MF_STRING, kCmdSaveFirst + slot, label, {}});
    }
    char number[8];
    // The ampersand marks the access key. Groups 0 to 8 become "&1" to "&9", and the tenth is
    // written "1&0", so it shows 10 and answers to the key 0.
    std::snprintf(number, sizeof(number), group < 9 ? "&%u" : "1&0", group + 1);
    load_items.push_back({MF_POPUP, 0, t("ロード項目 ") + number, loads});
    save_items.push_back({MF_POPUP, 0, t("セーブ項目 ") + number, saves});
  }
  std::vector<item> auto_items;
  // Slots 100 to 109 get the load ids 40300 to 40309, directly after the ordinary ones. The next
  // id, 40310, is the interrupt slot.
  for (UINT slot = 100; slot < 110; ++slot)
    auto_items.push_back({MF_STRING, kCmdLoadFirst + slot, std::to_string(slot), {}});
  load_items.push_back({MF_POPUP, 0, t("ロード項目 &Auto"), auto_items});
  load_items.push_back({MF_STRING, kCmdLoadLast, t("中断"), {}});
  const item separator{MF_SEPARATOR, 0, "", {}};
  platform::win32::RegisterMenuResource(
      kMainMenuResource,
      {{MF_POPUP,
        0,
        t("ファイル(&F)"),
        {{MF_POPUP, 0, t("ロード(&L)"), load_items},
         {MF_POPUP, 0, t("セーブ(&S)"), save_items},
         separator,
         {MF_STRING, kCmdQuickLoad, t("クイックロード(&R)"), {}},
         {MF_STRING, kCmdQuickSave, t("クイックセーブ(&W)"), {}},
         separator,
         {MF_STRING, kCmdReturnToTitle, t("タイトルに戻る(&T)"), {}},
         separator,
         {MF_STRING, kCmdExit, t("終了(&X)\tAlt+F4"), {}}}},
       {MF_POPUP,
        0,
        t("表示(&V)"),
        {{MF_STRING, kCmdToggleFullScreen, t("フルスクリーンにする\tAlt+Enter"), {}},
         separator,
         {MF_STRING, kCmdScreenshot, t("画像を保存する(&S)\tPrintScreen"), {}},
         {MF_STRING, kCmdScreenshotUpload, t("画像を保存して投稿する(&P)...\tCtrl+PrintScreen"), {}},
         {MF_POPUP,
          0,
          t("画像の形式(&F)"),
          {{MF_STRING, kCmdCaptureJpeg, "&JPEG", {}}, {MF_STRING, kCmdCapturePng, "&PNG", {}}}},
         {MF_STRING, kCmdOpenScreenshotFolder, t("画像フォルダを開く(&D)"), {}},
         separator,
         {MF_STRING, kCmdSettings, t("環境設定(&E)..."), {}}}},
       {MF_POPUP,
        0,
        t("ゲーム(&G)"),
        {{MF_STRING, kCmdSkipMode, t("早送りモード(&S)\tF3"), {}},
         {MF_STRING, kCmdAutoMode, t("自動送りモード(&A)\tF4"), {}},
         {MF_STRING, kCmdBacklog, t("読み返し(&L)\tF5"), {}},
         {MF_STRING, kCmdSystemMenu, t("システムメニュー(&M)\tF6"), {}},
         separator,
         {MF_STRING, kCmdDisguise, t("画面偽装(&D)\tF1"), {}}}},
       {MF_POPUP,
        0,
        t("ヘルプ(&H)"),
        {{MF_STRING, kCmdManual, t("マニュアルの表示(&M)"), {}},
         {MF_STRING, kCmdMakerSite, t("メーカー公式サイトへ移動(&O)"), {}},
         {MF_STRING, kCmdProductSite, t("製品の紹介ページへ移動(&P)"), {}},
         {MF_STRING, kCmdAppendSite, t("アペンドの紹介ページへ移動(&A)"), {}},
         {MF_STRING, kCmdOnlineShop, t("公式通販サイトへ移動(&S)"), {}},
         {MF_STRING, kCmdDownloadShop, t("ダウンロード販売サイトへ移動(&D)"), {}},
         separator,
         {MF_STRING, kCmdSupportMail, t("サポートメールを送る(&S)"), {}},
         separator,
         {MF_STRING, kCmdAbout, t("バージョン情報(&A)"), {}}}}});
  platform::win32::RegisterAcceleratorResource(kMainAcceleratorResource,
                                               {{FVIRTKEY, VK_F12, kCmdToggleBattleText},
                                                {FVIRTKEY | FALT, VK_F4, kCmdExit},
                                                {FVIRTKEY | FALT, VK_RETURN, kCmdToggleFullScreen},
                                                {FVIRTKEY, VK_F7, 41011},
                                                {FVIRTKEY, VK_F8, 41012},
                                                {FVIRTKEY, VK_F9, 41013},
                                                {FVIRTKEY, VK_F10, 41014},
                                                {FVIRTKEY, VK_F11, 41015},
                                                {FVIRTKEY | FSHIFT, 'I', kCmdToggleFpsOverlay},
                                                {FVIRTKEY, VK_F3, kCmdSkipMode},
                                                {FVIRTKEY, VK_F4, kCmdAutoMode},
                                                {FVIRTKEY, VK_F5, kCmdBacklog},
                                                {FVIRTKEY, VK_F6, kCmdSystemMenu},
                                                {FVIRTKEY, VK_F1, kCmdDisguise}});
}
