/*
 * Builds the tables of youkon levels and youriki skills and shows them in a framed balloon. A show
 * function makes a panel with its font, fills it with lines, measures them and hands the panel to
 * the balloon, whose callback then draws it and finally deletes it. Measuring has to come after
 * the last line is added and before the balloon is created, because the balloon's size and the
 * column positions come from it. The returned handle owns the balloon, and the balloon owns the
 * panel.
 */
#include "camp/valets/valet_figures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "camp/balloons/balloon_viewer.h"
#include "camp/support.h"
#include "core/balloon/balloon.h"
#include "core/core_host.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/level.h"
#include "data/valet.h"
#include "data/youkon.h"
#include "data/youriki.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/font/d3d_font.h"
#include "menu2/font.h"
#include "plib/resource_path.h"

namespace plovik::camp {

namespace {

constexpr int32_t kFontPreset = 2;
constexpr uint32_t kFontFlags = 0x10C00;
constexpr int32_t kIconSize = 20;
constexpr const char* kIconSheet = "battle\\bt_icons16";

constexpr int32_t kLevelMark = 205;
constexpr int32_t kYoukonTitle = 211;
constexpr int32_t kKindNames = 327;  // + kind
constexpr int32_t kYourikiTitle = 79;
constexpr uint32_t kYoukonLevels = 163;
constexpr uint32_t kRankCount = 172;
constexpr uint32_t kRankValues = 171;  // + 2 * rank
constexpr int32_t kRanks = 10;

constexpr const char* kGreyCode = "[a0a0a0]";
constexpr const char* kBlueCode = "[3f7fff]";

// The frame's colour while dimmed; texts keep their alpha, each channel halved.
constexpr uint32_t kDimmedFrame = 0xFF808080u;
// The mask drops the bit that the shift carries from one channel into the next. For example
// 0xFF3F7FFF becomes 0xFF1F3F7F.
uint32_t dim_colour(uint32_t colour) { return (colour & 0xFF000000u) | ((colour >> 1) & 0x007F7F7Fu); }

string_t decimal(int32_t value) { return string_t::printf("%d%s", value, ""); }

// The group 1 list whose second entry tells what level `level` of youkon
// kind `kind` does.
int32_t youkon_level_id(int32_t kind, int32_t level) {
  // Packs kind and level into the low three bytes: kind 2, level 5 gives 0x010205 and so the id
  // 0x2C010205.
  const uint32_t low =
      ((static_cast<uint32_t>(kind) | 0x100u) << 8 | static_cast<uint32_t>(level)) & 0xFFFFFFu;
  return static_cast<int32_t>(0x2C000000u | low);
}

const string_t& level_effect(int32_t kind, int32_t level) {
  return battle::text_item(1, youkon_level_id(kind, level), 1);
}

string_t kind_title(int32_t kind) {
  return battle::format_text(battle::text(0, kYoukonTitle), "s", battle::text(0, kKindNames + kind).c_str());
}

// An entry learned at a youriki rank (its end level) rather than a level.
bool by_rank(const data::master_entry_t& entry) {
  // End level 0 and end levels of 10 or more are turned away, even when the first level carries
  // the rank mark.
  const int32_t rank = entry.end_level();
  return entry.first_level() == data::master_entry_t::kByRank && rank != 0 && rank < kRanks;
}

// Lists every configured level that has a text, black up to the level reached with the plan
// included and grey beyond it. Afterwards at most one line is recoloured, by the sign of the
// change: with 4 stored and 1 planned, levels 1 to 5 are black and level 5 turns blue; with 5
// stored and -1 planned, level 5 is the first grey line and turns red.
void single_kind_lines(figure_panel_t& panel, int32_t id, int32_t kind, const int32_t* values,
                       int32_t change) {
  panel.add_title(kind_title(kind), panel.title_height());
  const int32_t reached = data::get_valet_youkon(id, kind) + (values ? values[kind] : 0);
  // Kept as an index because adding lines can reallocate the vector and invalidate an iterator.
  const size_t first = panel.lines.size();
  const int32_t levels = battle::config_int(kYoukonLevels, 0);
  for (int32_t i = 1; i <= levels; ++i) {
    const string_t& effect = level_effect(kind, i);
    if (effect.empty()) continue;
    panel.add_level(i, effect, i <= reached ? figure_panel_t::kBlack : figure_panel_t::kGrey);
  }
  const auto begin = panel.lines.begin() + static_cast<std::ptrdiff_t>(first);
  if (change > 0) {
    // Searches backwards from the last line and stops at this kind's first level, so lines already
    // in the panel are left alone. With no black line nothing is marked.
    const auto last = std::find_if(panel.lines.rbegin(), std::make_reverse_iterator(begin),
                                   [](const figure_line_t& l) { return l.colour == figure_panel_t::kBlack; });
    if (last != std::make_reverse_iterator(begin)) last->colour = figure_panel_t::kBlue;
  } else if (change < 0) {
    const auto found = std::find_if(begin, panel.lines.end(),
                                    [](const figure_line_t& l) { return l.colour == figure_panel_t::kGrey; });
    if (found != panel.lines.end()) found->colour = figure_panel_t::kRed;
  }
}

// Unlike the single-kind table, this lists only levels the valet has or is about to gain, and
// colours each changed one. With 3 had and 2 planned, levels 1 to 5 appear with 4 and 5 blue; with
// 3 had and -1 planned, 1 to 3 appear with 3 red. An id of 0 or an unknown valet counts as having
// none.
void all_kinds_lines(figure_panel_t& panel, int32_t id, const int32_t* values) {
  const data::valet_t* valet = id != 0 ? data::find_valet(id) : nullptr;
  for (int32_t kind = 1; kind <= 3; ++kind) {
    const int32_t had = valet ? valet->youkon[static_cast<size_t>(kind)] : 0;
    const int32_t planned = values ? values[kind] : 0;
    // A planned loss still shows the levels held now, otherwise the ones being lost could not be
    // marked red.
    const int32_t shown = planned < 0 ? had : had + planned;
    bool titled = false;
    for (int32_t i = 1; i <= shown; ++i) {
      const string_t& effect = level_effect(kind, i);
      if (effect.empty()) continue;
      // The title waits for the first level with a text, so a kind without any leaves no bare
      // heading. The space between kinds is added to the previous line's height: a line height of
      // 24 gives 9 more pixels.
      if (!titled) {
        if (!panel.lines.empty()) panel.lines.back().height += 2 * panel.line_height / 5;
        panel.add_title(kind_title(kind), panel.title_height());
        titled = true;
      }
      const uint32_t colour = had < i             ? figure_panel_t::kBlue
                              : had + planned < i ? figure_panel_t::kRed
                                                  : figure_panel_t::kBlack;
      panel.add_level(i, effect, colour);
    }
  }
}

std::shared_ptr<void> show_panel(std::unique_ptr<figure_panel_t> panel, POINT at) {
  // Only the table of all kinds can end up without lines, since the other tables add a title
  // before anything else.
  if (panel->total_height <= 0) return {};
  const int32_t border = 2 * panel->margin;
  figure_panel_t* owned = panel.get();
  CBalloon* balloon =
      CBalloon::CreateFramed(at.x, at.y, panel->content_width + border, panel->total_height + border,
                             &figure_panel_t::callback, owned, 0);
  if (!balloon) return {};
  // Ownership is given up only once the balloon exists; had creation failed, the unique pointer
  // would still free the panel. Releasing later, or not at all, would delete it twice.
  panel.release();  // the balloon frees it on destruction
  // The custom deleter survives the conversion to a void handle, so dropping the last copy
  // destroys the balloon.
  return std::shared_ptr<CBalloon>(balloon, [](CBalloon* b) { delete b; });
}

// A panel for the current screen with its font; none without a font.
std::unique_ptr<figure_panel_t> new_panel() {
  auto panel = std::make_unique<figure_panel_t>(SceneScale);
  if (!panel->make_font()) return nullptr;
  return panel;
}

}  // namespace

// ---------------------------------------------------------------- the panel

figure_panel_t::figure_panel_t(double scale)
    : scale(scale),
      font_size(static_cast<int32_t>(std::trunc(20.0 * scale))),
      line_height(font_size * 120 / 100),
      content_width(font_size * 12),
      margin(static_cast<int32_t>(std::trunc((scale - 1.0) / 0.875 * 8.0))) {}

figure_panel_t::~figure_panel_t() = default;

bool figure_panel_t::make_font() {
  font = menu2::MakeFont(font_size, kFontPreset, false);
  if (!font) return false;
  // The same flags and icon sheet are used for measuring, so set them before the layout runs.
  font->draw_flags = kFontFlags;
  font->icon_sheet =
      D3DFont_UserIcon::FromFile(GetResourcePath(RESOURCE_FOLDER::PICTURE, string_t(kIconSheet)), kIconSize);
  return true;
}

// Titles are not columnar, so a long one does not widen the level columns; the empty outer cells
// measure 0 and the text starts at the left edge.
void figure_panel_t::add_title(const string_t& text, int32_t height) {
  lines.push_back(
      {{{string_t(), 0, -1, 0}, {text, 0, -1, 1}, {string_t(), 0, -1, 0}}, kTitleColour, height, false});
}

void figure_panel_t::add_level(int32_t level, const string_t& effect, uint32_t colour) {
  // The number is right-aligned so that units stay in line when levels reach two digits, and its
  // gap separates it from the effect.
  lines.push_back({{{battle::text(0, kLevelMark), 0, -1, 0}, {decimal(level), 0, 1, 1}, {effect, 0, -1, 1}},
                   colour,
                   line_height,
                   true});
}

void figure_panel_t::add_rank(const figure_cell_t& rank, const string_t& skill, uint32_t colour) {
  lines.push_back({{{string_t(), 0, -1, 0}, rank, {skill, 0, -1, 1}}, colour, line_height, true});
}

void figure_panel_t::layout(const measure_fn& measure) {
  total_height = 0;
  for (figure_line_t& line : lines) {
    // Titles also extend the list of columns, though with width 0, so that drawing, which stops at
    // the shorter of the two counts, reaches all their cells.
    if (column_widths.size() < line.cells.size()) column_widths.resize(line.cells.size(), 0);
    for (size_t c = 0; c < line.cells.size(); ++c) {
      figure_cell_t& cell = line.cells[c];
      cell.width = measure(cell.text);
      if (line.columnar) column_widths[c] = std::max(column_widths[c], cell.width);
    }
    total_height += line.height;
  }
}

// Empty cells measure 0 without asking the font, as does everything when there is no font.
void figure_panel_t::layout() {
  D3DFont* shown = font.get();
  layout([shown](const string_t& text) {
    if (!shown || text.empty()) return 0;
    SIZE size{0, 0};
    shown->GetTextExtent(&size, text.c_str(), text.c_str() + text.size(), shown->draw_flags,
                         shown->icon_sheet);
    return static_cast<int32_t>(size.cx);
  });
}

// Relies on the widths stored by the layout and measures nothing itself. At scale 1 the margin is
// 0, the text starts 4 pixels right of and 2 above the origin, and the gap is 5.
void figure_panel_t::draw(POINT origin, const draw_fn& put) const {
  const int32_t x0 = origin.x + margin + static_cast<int32_t>(std::trunc(4.0 * scale));
  int32_t y = origin.y + margin - static_cast<int32_t>(std::trunc(2.0 * scale));
  const int32_t gap = std::max(1, font_size / 4);
  for (const figure_line_t& line : lines) {
    int32_t d = x0;
    const size_t count = std::min(line.cells.size(), column_widths.size());
    for (size_t c = 0; c < count; ++c) {
      const figure_cell_t& cell = line.cells[c];
      // The cell is placed within this width: a right-aligned text 12 wide in a column of 20
      // starts 8 pixels in, a centred one 4.
      const int32_t w = line.columnar ? column_widths[c] : cell.width;
      int32_t x = d;
      if (cell.alignment == 0)
        x = d + (w - cell.width) / 2;
      else if (cell.alignment == 1)
        x = d + w - cell.width;
      if (!cell.text.empty()) put(x, y, cell.text, line.colour);
      d += w + (cell.gap_after == 1 ? gap : 0);
    }
    y += line.height;
  }
}

// The draw code decides the dimming and stores it in the panel, so that the later drawn code gives
// the texts the same state as the frame.
int figure_panel_t::callback(CBalloon* balloon, int code, POINT* point, void* user_data) {
  auto* panel = static_cast<figure_panel_t*>(user_data);
  if (!panel) return 0;
  if (code == CBalloon::kCallbackDraw && balloon) {
    // Under an open notice or question the table dims with the rest of the
    // camp instead of standing out above the box.
    const auto& open_boxes = core::host().toplevel_menu_count;
    // The host's counter may be unset, in which case nothing is dimmed.
    panel->dimmed = open_boxes && open_boxes() > 0;
    balloon->frame_color = panel->dimmed ? kDimmedFrame : 0xFFFFFFFFu;
  } else if (code == CBalloon::kCallbackDrawn && point && panel->font) {
    D3DFont* font = panel->font.get();
    const bool dimmed = panel->dimmed;
    panel->draw(*point, [font, dimmed](int32_t x, int32_t y, const string_t& text, uint32_t colour) {
      if (dimmed) colour = dim_colour(colour);
      font->default_color = colour;
      font->pending_color = 0;
      D3DFont::DrawText(font, x, y, text.c_str());
    });
  } else if (code == CBalloon::kCallbackDestroy) {
    // The panel is gone after this, so nothing below may touch it.
    delete panel;
  }
  return 0;
}

// At scale 1.5 with a scene starting at (10, 0) the table stands at (298, 540).
POINT figure_position(double scale, const RECT& scene) {
  return {static_cast<LONG>(round_half_even_d(192.0 * scale + scene.left)),
          static_cast<LONG>(round_half_even_d(360.0 * scale + scene.top))};
}

// ---------------------------------------------------------------- the tables

void add_youkon_lines(figure_panel_t& panel, int32_t valet_id, int32_t kind, const int32_t* values,
                      int32_t change) {
  if (kind >= 1 && kind <= 3)
    single_kind_lines(panel, valet_id, kind, values, change);
  else
    all_kinds_lines(panel, valet_id, values);
}

// Fetches the skill list twice when ranks are planned: once up to the valet's present rank limit,
// once up to the planned rank. Texts from the second list replace those of the first for the same
// rank. An unknown valet leaves the panel untouched.
void add_youriki_lines(figure_panel_t& panel, int32_t valet_id, int32_t added_ranks) {
  const data::valet_t* valet = valet_id != 0 ? data::find_valet(valet_id) : nullptr;
  if (!valet) return;
  panel.add_title(battle::text(0, kYourikiTitle), panel.title_height());
  const int32_t limit = data::get_valet_youriki_rank_limit(valet_id);
  const int32_t cap = data::valet_level_cap_value(*valet);

  std::vector<balloon_viewer_t::learned_skill_t> entries;
  for (auto& entry : balloon_viewer_t::learned_skills(*valet, cap, limit, string_t(kGreyCode)))
    if (by_rank(entry.skill)) entries.push_back(std::move(entry));

  std::map<int32_t, string_t> reached;
  if (added_ranks != 0) {
    // Rank 2 with 1 added gives a target of 3.
    const int32_t target = data::get_valet_youriki_rank(valet_id) + added_ranks;
    // Keyed by rank; if two skills share one, the first stays, as emplace does not overwrite.
    for (const auto& entry : balloon_viewer_t::learned_skills(*valet, cap, target, string_t(kBlueCode)))
      if (entry.shown != 0 && by_rank(entry.skill)) reached.emplace(entry.skill.end_level(), entry.text);
  }

  const int32_t ranks = battle::config_int(kRankCount, 0);
  for (const auto& entry : entries) {
    const int32_t rank = entry.skill.end_level();
    // Stays empty when the rank lies outside the configured range or its value is 0. Rank 3 reads
    // config entry 177.
    figure_cell_t cell;
    if (rank >= 1 && rank <= ranks) {
      if (const int32_t needed = battle::config_int(kRankValues + 2 * static_cast<uint32_t>(rank), 0);
          needed != 0)
        cell = {decimal(needed), 0, 1, 1};
    }
    const auto found = reached.find(rank);
    // Black is only the line's base colour; the grey and blue codes were handed over with the
    // skill texts.
    panel.add_rank(cell, found != reached.end() ? found->second : entry.text, figure_panel_t::kBlack);
  }
}

std::shared_ptr<void> show_youkon_figure(int32_t valet_id, int32_t kind, const int32_t* values,
                                         int32_t change) {
  // Worked out on the first call and kept, so a later change of scale or scene does not move the
  // table.
  static const POINT at = figure_position(SceneScale, SceneRect);
  auto panel = new_panel();
  if (!panel) return {};
  add_youkon_lines(*panel, valet_id, kind, values, change);
  panel->layout();
  return show_panel(std::move(panel), at);
}

std::shared_ptr<void> show_youriki_figure(int32_t valet_id, int32_t added_ranks) {
  // Checked before a font is made, so an id without a valet costs nothing and shows no table.
  if (valet_id == 0 || !data::find_valet(valet_id)) return {};
  static const POINT at = figure_position(SceneScale, SceneRect);
  auto panel = new_panel();
  if (!panel) return {};
  add_youriki_lines(*panel, valet_id, added_ranks);
  panel->layout();
  return show_panel(std::move(panel), at);
}

}  // namespace plovik::camp
