#include <cmath>
#include <string_view>
#include <utility>

#include "battle/interface/boxes/msgbox.h"
#include "battle/interface/cockpit/hud_sound.h"
#include "core/core.h"
#include "data/battle/btText.h"
#include "menu2/menu2.h"
#include "platform/base/mbcs.h"
#include "widget/menu/menu.h"

namespace plovik::Interface {

namespace {

constexpr uint32_t kChoiceRowFlags = 0x41A;
constexpr uint32_t kTextRowFlags = 0x1A;
constexpr int32_t kTextRowState = -1;
constexpr float kScreenHalfWidth = 640.0f;
constexpr int32_t kNoticeVariant = 3;

bool is_trail_byte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// Calls `row` with each line of `text`: cut at every line feed, a carriage
// return right before it dropped, the part after the last line feed kept
// only when it is not empty. The text is walked by whole characters of code
// page 932, so no byte inside a double-byte character counts as a line feed,
// a carriage return or a row's "+"; a lead byte without a trail byte after
// it is a character of its own, so a damaged character never swallows the
// line feed behind it.
template <class F>
void for_each_line(std::string_view text, F&& row) {
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (IsCp932LeadByte(b) && i + 1 < text.size() && is_trail_byte(static_cast<unsigned char>(text[i + 1]))) {
      i += 2;
      continue;
    }
    if (b == '\n') {
      // A carriage return is never a trail byte: the byte before is one.
      const size_t end = i > start && text[i - 1] == '\r' ? i - 1 : i;
      row(text.substr(start, end - start));
      start = i + 1;
    }
    ++i;
  }
  if (start < text.size()) row(text.substr(start));
}

}  // namespace

notice_msgbox_t::notice_msgbox_t(core::core_t& core, std::function<void()> callback)
    : has_menu_t(core), callback(std::move(callback)) {}

void notice_msgbox_t::on_suicide(bool by_owner) {
  close_menu();
  if (by_owner) return;
  play_hud_sound(decided ? kDecideSound : kCancelSound);
  std::function<void()> run = std::move(callback);
  callback = nullptr;
  if (run) run();
}

std::weak_ptr<notice_msgbox_t> make_notice(core::core_t& core, float offset, const std::string& text,
                                           std::function<void()> callback) {
  if (text.empty()) return {};
  auto box = std::make_shared<notice_msgbox_t>(core, std::move(callback));
  box->make_menu();
  widget::menu::menu_t& menu = *box->menu;
  for_each_line(text, [&](std::string_view line) {
    if (!line.empty() && line.front() == '+')
      menu.add_item(std::string(line.substr(1)), any::CAny(), 0xFFFFFFFFu, kChoiceRowFlags);
    else
      menu.add_item_as(kTextRowState, std::string(line), any::CAny(), 0xFFFFFFFFu, kTextRowFlags);
  });
  // The cursor starts on the last row, and a decide counts on any row.
  menu.first_refresh = false;
  menu.set_cursor_row(-1);
  menu2::CMenu2::SOptions options = menu.toolkit().options();
  options.decide_without_cell = true;
  menu.toolkit().SetOptions(options);
  if (offset != 0)
    menu.set_position(D3DXVECTOR2(std::round(kScreenHalfWidth * offset + menu.position.x), menu.position.y));

  const std::weak_ptr<notice_msgbox_t> weak = box;
  auto answer = [weak](bool decided) {
    return [weak, decided](inputter::state_t& state, menu2::CMenu2Item*, any::CAny*, bool) {
      const std::shared_ptr<notice_msgbox_t> self = weak.lock();
      if (!self || !self->owner) return;
      self->decided = decided;
      self->finish(state);
    };
  };
  menu.on_decided = answer(true);
  menu.on_cancelled = answer(false);
  box->open(box);
  return box;
}

std::weak_ptr<notice_msgbox_t> open_notice(core::core_t& core, const std::string& text,
                                           std::function<void()> callback) {
  return make_notice(core, 0.0f, text, std::move(callback));
}

std::weak_ptr<notice_msgbox_t> open_notice(core::core_t& core, int32_t id, std::function<void()> callback) {
  return open_notice(core, battle::text(0, id).to_std_string(), std::move(callback));
}

std::weak_ptr<notice_msgbox_t> open_notice_variant(core::core_t& core, int32_t id,
                                                   std::function<void()> callback) {
  return open_notice(core, battle::text_item(0, id, kNoticeVariant).to_std_string(), std::move(callback));
}

}  // namespace plovik::Interface
