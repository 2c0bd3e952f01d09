// The battle's message boxes as a road meets them, in the battle and in the
// camp: the list menu a notice or a question shows on its core and the lines
// it reads. The road answers them as a player does, with keys.
#pragma once

#include <string>
#include <vector>

#include "battle/interface/boxes/msgbox.h"
#include "core/core.h"
#include "platform/base/text_codec.h"
#include "widget/menu/menu.h"

namespace sample_road {

// The list menu of the battle's box standing on `core`, or null.
inline plovik::widget::menu::menu_t* battle_box(plovik::core::core_t* core) {
  plovik::widget::menu::menu_t* found = nullptr;
  if (!core) return found;
  core->draws->for_each([&](plovik::draw::node_t& node) {
    if (node.priority != plovik::Interface::kBoxDrawPriority) return;
    if (auto* menu = dynamic_cast<plovik::widget::menu::menu_t*>(&node)) found = menu;
  });
  return found;
}

// A question's caption, then every row, in UTF-8 without the rows' margins.
inline std::vector<std::string> battle_box_lines(plovik::widget::menu::menu_t& menu) {
  std::vector<std::string> lines;
  auto add = [&](const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    lines.push_back(first == std::string::npos
                        ? std::string()
                        : platform::cp932_to_utf8(text.substr(first, last - first + 1)));
  };
  if (const menu2::CMenu2Item* caption = menu.toolkit().GetColumnHeader(0); caption && !caption->text.empty())
    add(caption->text);
  for (int32_t row = 0; const menu2::CMenu2Item* cell = menu.text_cell(row); ++row) add(cell->text);
  return lines;
}

}  // namespace sample_road
