/*
 * Builds the camp's two options pages as lists whose rows carry an integer, and turns a chosen row
 * back into an action through row_id. The first page opens the key configuration or the battle
 * options as a child; the second changes a setting, saves it and rebuilds itself so that its marks
 * follow the new values. On that second page positive integers are text ids and negative ones tidy
 * modes, with mode m carried as -(m + 1). Help for the modes is cut out of one long text by
 * position.
 */
#include "camp/config/config_menu.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "app/app_globals.h"
#include "camp/balloons/balloon_viewer.h"
#include "camp/config/key_config_menu.h"
#include "camp/support.h"
#include "data/battle/btText.h"
#include "framework/sound/play_sound_effect.h"
#include "platform/base/text_codec.h"
#include "plib/pre_shared.h"
#include "widget/menu/menu.h"

namespace plovik::camp {

namespace {

constexpr uint32_t kCaptionColour = 0xFF00FFFFu;
constexpr uint32_t kRowColour = 0xFFFFFFFFu;
constexpr uint32_t kOpenedColour = 0xFF40FF80u;
constexpr int32_t kListTextSize = 20;
constexpr int32_t kListY = 133;
constexpr float kListInset = -7.0f;

constexpr int32_t kOptionsCaption = 86;
constexpr int32_t kKeyConfigRow = 80;
constexpr int32_t kBattleOptionsRow = 85;
constexpr int32_t kBackRow = 57;

// The flags of the battle options page: row id and setting.
struct flag_row_t {
  // Serves as the label's text id, the row's value and the help id, so it must be positive and
  // differ from kBackRow.
  int32_t id;
  const setting_t& setting;
};
const flag_row_t kFlagRows[] = {
    {87, main_setting::BtlSkipEnable},
    {88, main_setting::BtlTextVisible},
    {90, main_setting::BtlExclamation},
};
constexpr int32_t kTidyModes = 4;

// Indexed by the value of BtlSortMode. The order must match the tabbed lines of kTidyHelp, because
// descriptions are found by their position alone.
const char* const kTidyLabels[kTidyModes] = {
    "整頓しない",
    "ダンジョンでは整頓しない",
    "整頓できる",
    "自動で整頓する",
};
// The descriptions of the modes are cut out of this text.
constexpr const wchar_t* kTidyHelp =
    L"道具を整頓するかどうかを決めます。\n\n"
    L"整頓しない\t\t整頓コマンドが表示されません。\n"
    L"ダンジョンでは整頓しない\tダンジョン内では整頓コマンドが表示されません。\n"
    L"整頓できる\t\t整頓コマンドが表示されます。\n"
    L"自動で整頓する\t\t道具一覧を開くたびに自動で整頓します。\n\n"
    L"Shiftキーを押しながら道具一覧を開いたときは この設定を無視し、整頓コマンドを表示します。";

bool line_break(wchar_t c) { return c == L'\r' || c == L'\n'; }

// The texts after each run of tabs, up to the next tab or line break; `rest`
// gets the end of the last one.
std::vector<std::wstring> tabbed_texts(const std::wstring& help, size_t& rest) {
  std::vector<std::wstring> texts;
  for (size_t at = 0; at < help.size();) {
    if (help[at] != L'\t') {
      ++at;
      continue;
    }
    // A run of tabs counts as one separator, so the double tabs that align the text do not produce
    // empty entries.
    size_t first = at;
    while (first < help.size() && help[first] == L'\t') ++first;
    size_t end = first;
    while (end < help.size() && help[end] != L'\t' && !line_break(help[end])) ++end;
    // Tabs followed directly by a line break or the end give no text and leave `rest` alone. An
    // entry lost this way would shift the later descriptions to the wrong mode.
    if (end > first) {
      texts.push_back(help.substr(first, end - first));
      rest = end;
    }
    // `end` is past at least one tab, so the loop always moves forward.
    at = end;
  }
  return texts;
}

// The last line of `tail` that has two or more characters and only blanks
// after it; empty when there is none.
std::wstring closing_line(const std::wstring& tail) {
  // Tries each character as a start, but the first one of the last line that is not a tab wins, so
  // the line comes back whole. For "\n\nabc" positions 0 and 1 are skipped and "abc" is returned.
  for (size_t first = 0; first < tail.size(); ++first) {
    if (tail[first] == L'\t' || line_break(tail[first])) continue;
    size_t end = first + 1;
    while (end < tail.size() && !line_break(tail[end])) ++end;
    if (end - first < 2) continue;
    // With nothing after the line the range is empty and all_of is true, so the text need not end
    // in a line break.
    if (std::all_of(tail.begin() + static_cast<std::ptrdiff_t>(end), tail.end(),
                    [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }))
      return tail.substr(first, end - first);
  }
  return {};
}

// Each run of line breaks becomes the balloon's line separator.
std::wstring balloon_lines(const std::wstring& text) {
  std::wstring out;
  // "a\n\nb" becomes "a/{00}b": blank lines vanish instead of giving empty balloon lines.
  for (size_t at = 0; at < text.size();) {
    if (!line_break(text[at])) {
      out += text[at++];
      continue;
    }
    while (at < text.size() && line_break(text[at])) ++at;
    out += L"/{00}";
  }
  return out;
}

std::string cp932(const char* utf8) { return platform::utf8_to_cp932(utf8); }
std::string label(int32_t id) { return battle::text(0, id).to_std_string(); }

// The value goes into memory first, since SaveSetting is handed only the setting and not the new
// value.
void store(const setting_t& setting, int32_t value) {
  *setting.value = value;
  // Written only when it differs from the default or a value is stored.
  SaveSetting(setting);
}

}  // namespace

point_t options_position(menu_node_t& node) {
  widget_t* parent = node.nearest_widget();
  // Without a widget to stand beside, the list gets a default position. The page constructors call
  // this from their initializers, which works because the menu_node_t base is complete by then.
  if (!parent) return {};
  const float x = node.place_x(parent->position.x, parent->logical_width, kListInset);
  return {static_cast<int32_t>(round_half_even_d(x)), kListY};
}

std::shared_ptr<void> show_balloon(system_t& system) {
  return system.balloon_viewer ? system.balloon_viewer->show() : nullptr;
}

int32_t row_id(const any::CAny& value, int32_t fallback) {
  // The casts bring negative rows back: -3 read as 64 unsigned bits ends in 0xFFFFFFFD, which
  // becomes -3 again as int32_t. A value that is not an integer gives the fallback.
  return value.is_integer() ? static_cast<int32_t>(static_cast<uint32_t>(value.uint64_value())) : fallback;
}

void mark_opened(menu2::CMenu2Item& item) {
  for (D3DCOLOR& colour : item.colors) colour = kOpenedColour;
}

string_t tidy_mode_label(int32_t mode) {
  if (mode < 0 || mode >= kTidyModes) return {};
  return string_t(cp932(kTidyLabels[mode]));
}

// Title and balloon text for one mode. Mode 0 gets the first tabbed description and then the
// closing line about the Shift key; mode 2 gets the third description alone. A mode out of range
// gets an empty title and only the closing line.
tidy_help_t tidy_mode_help(int32_t mode) {
  const std::wstring help = kTidyHelp;
  size_t rest = 0;
  const std::vector<std::wstring> descriptions = tabbed_texts(help, rest);
  std::wstring body;
  if (mode >= 0 && static_cast<size_t>(mode) < descriptions.size()) body = L"{00}" + descriptions[mode];
  // Mode 2 shows the tidy command anyway: no word about the Shift key.
  if (mode != 2) {
    // `rest` is the end of the last description, so the search sees only what follows the table.
    const std::wstring closing = closing_line(help.substr(rest));
    if (!closing.empty()) {
      if (!body.empty()) body += L"\n";
      body += closing;
    }
  }
  // Must come after the parts are joined, as it also converts the "\n" put between them.
  body = balloon_lines(body);
  return {tidy_mode_label(mode), string_t(platform::wide_to_cp932(body))};
}

// ---- The options menu ----

config_menu_t::config_menu_t(const std::shared_ptr<config_menu_t>& self, system_t& system,
                             const chain_t& chain)
    : menu_node_t(self, system, chain), balloon(show_balloon(system)), position(options_position(*this)) {
  build();
}

config_menu_t::~config_menu_t() { balloon.reset(); }

void config_menu_t::build() {
  make_list(kListTextSize, position, [](widget_t& w) {
    w.set_caption(label(kOptionsCaption), kCaptionColour);
    // The row's text id doubles as its value, and decide switches on that same id.
    for (int32_t id : {kKeyConfigRow, kBattleOptionsRow, kBackRow})
      w.add_item(label(id), any::CAny(static_cast<int64_t>(id)), kRowColour, 0);
  });
}

void config_menu_t::decide(menu2::CMenu2Item& item, const any::CAny& value, inputter::state_t& input, bool) {
  system_t& owner = *system;
  bool opened = false;
  // The fallback 0 matches no row, so a value that is not an integer ends in the refusal sound,
  // just like a child that fails to open.
  switch (row_id(value, 0)) {
    case kBackRow:
      PlaySoundEffect("se002", 100, 0.0);
      close(input, kEndThis);
      return;
    case kKeyConfigRow:
      opened = open_child(input, [&owner](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
        return pre_shared::make_pre_shared<key_config_menu_t>(owner, chain);
      });
      break;
    case kBattleOptionsRow:
      opened = open_child(input, [&owner](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
        return pre_shared::make_pre_shared<any_config_menu_t>(owner, chain);
      });
      break;
    default:
      break;
  }
  // Only a row whose child really opened changes colour.
  if (opened) mark_opened(item);
  PlaySoundEffect(opened ? "se001" : "se003", 100, 0.0);
}

void config_menu_t::cursor_moved(const any::CAny* value, handles_t& handles) {
  const int32_t id = value ? row_id(*value, 0) : 0;
  // 0 stands for no row under the cursor. The help's handle goes to the caller's list, which
  // decides how long it is held.
  if (id != 0 && system->balloon_viewer) handles.push_back(system->balloon_viewer->help(id));
}

// ---- The battle options page ----

any_config_menu_t::any_config_menu_t(const std::shared_ptr<any_config_menu_t>& self, system_t& system,
                                     const chain_t& chain)
    : menu_node_t(self, system, chain), balloon(show_balloon(system)), position(options_position(*this)) {
  build();
}

any_config_menu_t::~any_config_menu_t() {
  // The hook behind this handle captures `this`, so it goes before anything else of the page is
  // torn down.
  settings_listener.reset();
  balloon.reset();
}

void any_config_menu_t::build() {
  make_options_menu(position, [](widget_t& w) {
    w.set_caption(label(kBattleOptionsRow), kCaptionColour);
    for (const flag_row_t& row : kFlagRows) {
      string_t text = string_t::printf("{00} %s", battle::text(0, row.id).c_str());
      // The same suffix marks a flag that is on and, below, the one tidy mode in force. Both are
      // read when the list is built, so a change shows only after a rebuild.
      if (*row.setting.value != 0) text += "`{20}";
      w.add_item(text.to_std_string(), any::CAny(static_cast<int64_t>(row.id)), kRowColour, 0);
    }
    for (int32_t mode = 0; mode < kTidyModes; ++mode) {
      string_t text = string_t("{00} ") + tidy_mode_label(mode);
      if (mode == AppSettings.BtlSortMode) text += "`{20}";
      // Modes 0 to 3 are carried as -1 to -4, which keeps them apart from the text ids and from 0,
      // the value for no row.
      w.add_item(text.to_std_string(), any::CAny(static_cast<int64_t>(-(mode + 1))), kRowColour, 0);
    }
    w.add_item_as(-1, label(kBackRow), any::CAny(static_cast<int64_t>(kBackRow)), kRowColour, 0);
  });
  // The test for an existing listener keeps a repeated build from registering a second hook. The
  // hook redraws the page when settings are restored from elsewhere.
  if (!settings_listener && system_alive())
    settings_listener = system->add_restore_hook([this] { rebuild(); });
}

void any_config_menu_t::decide(menu2::CMenu2Item&, const any::CAny& value, inputter::state_t& input, bool) {
  const int32_t id = row_id(value, 0);
  if (id == kBackRow) {
    // Dropped before closing, so that a restore can no longer rebuild a page on its way out.
    settings_listener.reset();
    PlaySoundEffect("se002", 100, 0.0);
    close(input, kEndThis);
    return;
  }
  const setting_t* setting = nullptr;
  int32_t next = 0;
  for (const flag_row_t& row : kFlagRows) {
    if (row.id == id) {
      setting = &row.setting;
      // Any nonzero value counts as on and turns to 0, so a flag is only ever stored as 0 or 1
      // here.
      next = *row.setting.value == 0 ? 1 : 0;
    }
  }
  // ~id undoes -(mode + 1): -1 gives 0 and -4 gives 3, while -5 gives 4 and is refused. Testing id
  // < 0 first keeps text ids out.
  if (id < 0 && ~id < kTidyModes) {
    setting = &main_setting::BtlSortMode;
    next = ~id;
  }
  if (!setting) {
    PlaySoundEffect("se003", 100, 0.0);
    return;
  }
  store(*setting, next);
  // Comes after the store, because the marks are made from the settings' current values.
  rebuild();
  PlaySoundEffect("se001", 100, 0.0);
}

void any_config_menu_t::cursor_moved(const any::CAny* value, handles_t& handles) {
  const int32_t id = value ? row_id(*value, 0) : 0;
  balloon_viewer_t* viewer = system->balloon_viewer.get();
  if (id == 0 || !viewer) return;
  if (id > 0) {
    handles.push_back(viewer->help(id));
  } else {
    // A negative row has no text id to look up, so its help is put together from the mode.
    const tidy_help_t help = tidy_mode_help(~id);
    handles.push_back(viewer->text(help.title, help.body, false));
  }
}

std::shared_ptr<config_menu_t> open_config_menu(system_t& system, const chain_t& chain) {
  return pre_shared::make_pre_shared<config_menu_t>(system, chain);
}

}  // namespace plovik::camp
