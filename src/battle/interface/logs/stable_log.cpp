#include "battle/interface/logs/stable_log.h"

#include <cmath>
#include <utility>

#include "battle/interface/cockpit/hud_sound.h"
#include "core/core.h"
#include "data/battle/btText.h"
#include "menu2/menu2.h"
#include "widget/menu/menu.h"

namespace plovik::Interface {

namespace {

// The caption for `count` lines. The format comes from the data files: it is
// filled in only when it holds exactly one integer conversion, so a stray
// "%s" is shown as written instead of reading an argument that is not there.
std::string caption_for(int32_t count) {
  const string_t& format = battle::text(stable_log_t::kCaptionGroup, stable_log_t::kCaptionId);
  const string_t caption = battle::format_text(format, "i", count);
  return std::string(caption.c_str(), caption.size());
}

}  // namespace

stable_log_t::stable_log_t(const std::shared_ptr<stable_log_t>& self, core::core_t& core, int32_t start,
                           std::function<void()> on_close, const std::vector<const std::string*>& history)
    : enable_pre_shared_from_this(self), on_close(std::move(on_close)), core(core) {
  const float centred = std::nanf("");
  menu =
      std::make_shared<widget::menu::menu_t>(kMenuPriority, kFontSize, false, D3DXVECTOR2(centred, centred),
                                             kWidth, kVisibleRows, widget::align_t{0, 0});
  menu->inputter::node_t::order = kMenuPriority;
  menu->priority = kDrawPriority;
  menu->depth = 1.0f;
  draw::touch_order();

  const std::string caption = caption_for(static_cast<int32_t>(history.size()));
  if (!caption.empty()) menu->set_caption(caption, kCaptionColour);
  for (const std::string* line : history) menu->add_log_row(line ? *line : std::string(), any::CAny());

  menu->row_percent = kRowPercent;
  menu->set_cursor_row(start > 0 ? 0 : -1);
  menu2::CMenu2::SOptions options = menu->toolkit().options();
  options.decide_without_cell = true;
  menu->toolkit().SetOptions(options);
  menu->show();
  install_hooks();

  core.draws->add(menu);
  core.inputters->add(menu);
  core.adopt(self);
}

stable_log_t::~stable_log_t() = default;

void stable_log_t::install_hooks() {
  // Up and down move one row, as the list's own moves do, and are used up
  // here; every other input goes on to the list.
  menu->user_filter = [](inputter::state_t&, menu2::CMenu2& list, int32_t& code, bool& repeat,
                         bool by_mouse) {
    const auto id = static_cast<menu2::Input_ID>(code);
    if (id != menu2::INPUT_UP && id != menu2::INPUT_DOWN) return false;
    const bool moved = list.DoAction(id, repeat, by_mouse);
    code = -1;
    return moved;
  };
  // Choosing a row does nothing; the cancel input closes the list.
  menu->on_cancelled = [this](inputter::state_t&, menu2::CMenu2Item*, any::CAny*, bool) {
    // Closed already, and kept only until the core's next advance.
    if (!owner) return;
    play_hud_sound(kCancelSound);
    // The list is inside its own input call: it stays until the core's next
    // advance.
    if (auto self = shared_from_this()) core.graveyard.push_back(std::move(self));
    suicide();
  };
}

void stable_log_t::on_suicide(bool by_owner) {
  if (by_owner || !on_close) return;
  std::function<void()> run = std::move(on_close);
  on_close = nullptr;
  run();
}

}  // namespace plovik::Interface
