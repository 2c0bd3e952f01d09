// The battle's message boxes, which the camp's screens use as well: a notice
// of one or more rows that ends on decide or cancel, and a yes/no question.
// Both are list menus over the scene's core; the core owns each box until it
// ends itself, and the makers hand out weak pointers only. The sound of the
// ending ("se001" decide or yes, "se002" otherwise) plays when the box ends,
// then its callback runs once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "battle/battle_screen.h"
#include "core/nodes.h"
#include "core/suicider.h"

namespace plovik::core {
class core_t;
}

namespace plovik::widget::menu {
class menu_t;
}

namespace plovik::Interface {

// Input and draw order of the box's menu when made, then its draw priority:
// above every panel of the heads-up display and the camp's lists.
constexpr int32_t kBoxInputPriority = static_cast<int32_t>(0x80000003u);
constexpr draw::priority_id kBoxDrawPriority = 0x7FFFFF83;
constexpr int32_t kBoxFontSize = 25;

// What both boxes are: a list menu on a core, ended by the player.
class has_menu_t : public suicider::node_t, public suicider::has_on_suicide {
 public:
  explicit has_menu_t(core::core_t& core);
  ~has_menu_t() override;

  core::core_t& core;
  std::shared_ptr<widget::menu::menu_t> menu;

  // The steps the makers take. The menu with the settings both boxes share, not yet registered.
  void make_menu();
  // Attaches the menu to the toolkit's root in front of every other list,
  // adds it to the core's draw and input lists and hands the box to the
  // core's self-ending list.
  void open(const std::shared_ptr<has_menu_t>& self);
  // The player's answer: takes this frame's input, holds the scene's input
  // back for a moment (so the key that closed the box does not act on what
  // lies beneath) and ends the box.
  void finish(inputter::state_t& state);
  // Takes the menu off the screen and out of the input at once; the menu
  // itself goes at the core's next release, as it may be calling us.
  void close_menu();
};

class notice_msgbox_t : public has_menu_t {
 public:
  notice_msgbox_t(core::core_t& core, std::function<void()> callback);
  void on_suicide(bool by_owner) override;

  bool decided = false;
  std::function<void()> callback;
};

class query_msgbox_t : public has_menu_t, public inputter::node_t {
 public:
  query_msgbox_t(core::core_t& core, bool default_answer, std::function<void(bool)> callback);
  void on_suicide(bool by_owner) override;
  // The question's keys: Y answers yes and N no, while the box's menu is the
  // one in front.
  void input(inputter::state_t& state) override;

  bool default_answer;
  bool answer = false;
  std::function<void(bool)> callback;
};

// A notice of `text` split into rows at its line feeds; a row starting with
// "+" is a choosable row (the "+" not shown). A non-zero `offset` moves the
// box by 640 x offset pixels to the right. An empty text opens nothing: the
// pointer is expired and the callback never runs.
std::weak_ptr<notice_msgbox_t> make_notice(core::core_t& core, float offset, const std::string& text,
                                           std::function<void()> callback);
std::weak_ptr<notice_msgbox_t> open_notice(core::core_t& core, const std::string& text,
                                           std::function<void()> callback);
// The notice of battle text `id` of group 0, and of its variant 3.
std::weak_ptr<notice_msgbox_t> open_notice(core::core_t& core, int32_t id, std::function<void()> callback);
std::weak_ptr<notice_msgbox_t> open_notice_variant(core::core_t& core, int32_t id,
                                                   std::function<void()> callback);
// A yes/no question: the yes row shows `yes_label` (battle text 15 of group 0
// when empty), the no row battle text 16; the cursor starts on the row of the
// default answer.
std::weak_ptr<query_msgbox_t> open_query(core::core_t& core, const std::string& question,
                                         const std::string& yes_label, std::function<void(bool)> callback,
                                         bool default_answer);
std::weak_ptr<query_msgbox_t> open_query(core::core_t& core, const std::string& question,
                                         std::function<void(bool)> callback, bool default_answer);

// The makers the facade's default opens these boxes with when it is given a
// core (the camp); the wiring installs them.
interface_t::box_makers_t battle_box_makers();

}  // namespace plovik::Interface
