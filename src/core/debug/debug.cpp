/*
 * Draws a developer overlay of text lines at the bottom of the scene and switches it by words
 * typed while a gesture key is held. The input step matches the words and flips either the overall
 * switch or one node's own flag; both are then combined into the node's shown state, which calls
 * show() or hide() on a change. Showing the text node registers it for drawing, and each draw
 * collects fresh lines from the suppliers. Suppliers and nodes are listed by weak pointers, so
 * whoever holds the strong one decides how long they last.
 */
#include "core/debug/debug.h"

#include <algorithm>

#include "app/window/typed_words.h"
#include "core/graphic/state_keepers.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/font/d3d_font.h"
#include "framework/graphics/font/font_presets.h"
#include "framework/input/di_application.h"
#include "framework/sound/sound_cache.h"

namespace plovik::quillomex {

namespace {

constexpr char kAccessWord[] = "quillomex";
constexpr char kVisibleWord[] = "visible";
constexpr char kTextKey = 't';
constexpr uint32_t kBandColor = 0x80000000u;
constexpr uint32_t kTextColor = 0xFF00FF00u;
constexpr LONG kFontHeight = 13;

void play(bool on) {
  if (const auto& player = sound_player()) player(on ? "se001" : "se002");
}

// Gives the node the shown flag the switch asks for, telling it on a change.
void apply_shown(node_t& node, bool on) {
  // The overlay switch and the node's own flag must both be set. Returning on no change keeps
  // show() and hide() to real transitions.
  const bool shown = on && node.visible;
  if (shown == node.shown) return;
  node.shown = shown;
  if (shown)
    node.show();
  else
    node.hide();
}

// Compares addresses only and never dereferences the argument, so it can be asked about a font
// that has already been freed.
bool font_listed(D3DFont* font) {
  critical_section_t::scoped_t lock(D3DFontLock());
  const std::vector<D3DFont*>& fonts = D3DFontList();
  return std::find(fonts.begin(), fonts.end(), font) != fonts.end();
}

// The line a pushed function makes, at most one per draw.
class pushed_supplier_t : public supplier_t {
 public:
  explicit pushed_supplier_t(std::function<void(plovik::basic_string_t<char>&)> function)
      : function_(std::move(function)) {}

  const char* line(int32_t index) override {
    if (index != 0) return nullptr;
    // The buffer is not cleared first: the function gets its previous text back and must overwrite
    // it, not append. Text left empty adds no line to the overlay.
    function_(text_);
    return text_.empty() ? "" : text_.c_str();
  }

 private:
  std::function<void(plovik::basic_string_t<char>&)> function_;
  plovik::basic_string_t<char> text_;
};

}  // namespace

std::function<void(const char* name)>& sound_player() {
  static std::function<void(const char*)> player = [](const char* name) {
    plovik::sound::play_se(name, 1.0f, 0.0f);
  };
  return player;
}

// ---------------------------------------------------------------- text entry

text_draw_t::text_draw_t(draw::container_t& container) : draws(container) {
  priority = kOverlayPriority;
  for (band_vertex_t& v : background) v = {0.0f, 0.0f, 0.0f, 1.0f, kBandColor};
}

text_draw_t::~text_draw_t() { release_font(); }

void text_draw_t::show() {
  if (registered) return;
  // The aliasing constructor shares ownership of the whole node but points at its draw base, the
  // same pointer hide() uses to find the entry. The node must therefore already be owned by a
  // shared_ptr.
  draws.add(std::shared_ptr<draw::node_t>(shared_from_this(), static_cast<draw::node_t*>(this)));
  registered = true;
}

void text_draw_t::hide() {
  if (registered) draws.empty_entries_of(static_cast<draw::node_t*>(this));
  registered = false;
  text_height = 0;
  lines.clear();
  release_font();
}

void text_draw_t::add_supplier(const std::shared_ptr<supplier_t>& supplier) {
  std::erase_if(suppliers, [](const std::weak_ptr<supplier_t>& s) { return s.expired(); });
  suppliers.push_back(supplier);
}

D3DFont* text_draw_t::font() {
  // A device reset may have released every font behind our back.
  if (font_ && !font_listed(font_)) font_ = nullptr;
  if (font_) return font_;
  const D3DFontDesc* presets = CurrentFontPresets();
  if (!presets) return nullptr;
  // A copy, so the changed height does not reach the shared preset.
  LOGFONTA log_font = presets[2].log_font;
  log_font.lfHeight = kFontHeight;
  D3DFont* made = nullptr;
  if (FAILED(CreateD3DFont(&made, log_font, presets[2].style, 0))) {
    if (made) ReleaseD3DFont(made);
    return nullptr;
  }
  font_ = made;
  return font_;
}

void text_draw_t::release_font() {
  // A font no longer in the list is already gone; releasing it again would touch freed memory, so
  // only the pointer is dropped.
  if (font_ && font_listed(font_)) ReleaseD3DFont(font_);
  font_ = nullptr;
}

void text_draw_t::draw(const draw::state_t& /*state*/) {
  lines.clear();
  for (const std::weak_ptr<supplier_t>& weak : suppliers) {
    const std::shared_ptr<supplier_t> supplier = weak.lock();
    if (!supplier) continue;
    // Asks for index 0, 1, 2 and so on until null. An empty string is skipped without ending the
    // loop, so a supplier must return null at some index or the draw never finishes.
    for (int32_t index = 0;; ++index) {
      const char* text = supplier->line(index);
      if (!text) break;
      if (*text) lines.push_back(text);
    }
  }
  if (lines.empty()) {
    text_height = 0;
    return;
  }

  // The band spans the scene; its top rises with the number of lines.
  const RECT& scene = SceneRect;
  const int32_t count = static_cast<int32_t>(lines.size());
  const float left = static_cast<float>(scene.left) - 0.5f;
  const float right = static_cast<float>(scene.right) - 0.5f;
  // With a scene bottom of 600, a line height of 14 and 3 lines, the top is 600 - 42 - 1.5 = 556.5
  // and the bottom 599.5. The half pixel lines the edges up with Direct3D 9 pixel centres; the
  // extra one leaves a pixel above the text.
  const float top = static_cast<float>(scene.bottom - kLineHeight * count) - 1.5f;
  const float bottom = static_cast<float>(scene.bottom) - 0.5f;
  background[0] = {left, top, 0.0f, 1.0f, kBandColor};
  background[1] = {right, top, 0.0f, 1.0f, kBandColor};
  background[2] = {right, bottom, 0.0f, 1.0f, kBandColor};
  background[3] = {left, bottom, 0.0f, 1.0f, kBandColor};
  if (IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr) {
    graphic::stage0_texture_clearer_t texture;
    graphic::fvf_keeper_t fvf(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, background, sizeof(band_vertex_t));
  }

  int32_t y = scene.bottom;
  if (D3DFont* f = font()) {
    f->default_color = kTextColor;
    f->pending_color = 0;
    for (const char* text : lines) {
      // Moving up before drawing puts the first line lowest and each later one above it.
      y -= kLineHeight;
      D3DFont::DrawText(f, scene.left + 1, y, text);
    }
  } else {
    // Without a font y still moves by the full band, so the reported height is the same.
    y -= kLineHeight * count;
  }
  text_height = std::max<int32_t>(scene.bottom - y, 0);
}

// ---------------------------------------------------------------- implementation

implement_t::implement_t(draw::container_t& draws)
    : text_owner(std::make_shared<text_draw_t>(draws)), text(text_owner.get()) {
  add(kTextKey, text_owner);
}

void implement_t::add(char key, const std::shared_ptr<quillomex::node_t>& node) {
  std::erase_if(entries, [](const auto& entry) { return entry.second.expired(); });
  // A node added while the overlay is on is shown at once. The entry is weak, so the caller keeps
  // the node alive, and a later node with the same key replaces it.
  apply_shown(*node, on);
  entries[key] = node;
}

void implement_t::input(inputter::state_t& state) {
  const DIApplication* devices = g_DIApplication;
  if (!state.active || !devices || !(devices->keys[kGestureKey] & 0x80)) return;
  if (TypedTextEndsWith(kAccessWord)) toggle_overlay();
  if (!on) return;
  // The match must leave the typed text in place, because toggle_entry() tests its end again for
  // the longer word that includes the key.
  if (TypedTextEndsWithKeep(kVisibleWord, false)) toggle_entry();
}

void implement_t::toggle_overlay() {
  on = !on;
  for (auto& [key, weak] : entries)
    if (const std::shared_ptr<quillomex::node_t> node = weak.lock()) apply_shown(*node, on);
  play(on);
}

void implement_t::toggle_entry() {
  for (auto& [key, weak] : entries) {
    const std::shared_ptr<quillomex::node_t> node = weak.lock();
    if (!node) continue;
    // Key 't' gives "t_visible". The first live entry whose word matches is toggled and ends the
    // search.
    const char word[] = {key, '_', 'v', 'i', 's', 'i', 'b', 'l', 'e', '\0'};
    if (!TypedTextEndsWith(word)) continue;
    const bool was_visible = node->visible;
    node->visible = !was_visible;
    play(!was_visible);
    apply_shown(*node, on);
    return;
  }
  // Nobody answers to this word: forget what was typed.
  TypedTextEndsWith(kVisibleWord);
}

// ---------------------------------------------------------------- the core's handle

debug_t::debug_t(draw::container_t& draws, inputter::container_t& inputters)
    : implement_owner(std::make_shared<implement_t>(draws)), implement(implement_owner.get()) {
  inputters.add(implement_owner);
}

std::shared_ptr<void> debug_t::raw_push(std::function<void(plovik::basic_string_t<char>&)> function) {
  if (!function) return nullptr;
  auto supplier = std::make_shared<pushed_supplier_t>(std::move(function));
  // The text node keeps only a weak pointer, so the returned token is what keeps the line alive;
  // dropping it removes the line from the next draw.
  implement->text->add_supplier(supplier);
  return supplier;
}

void debug_t::push(const std::shared_ptr<supplier_t>& supplier) {
  if (supplier) implement->text->add_supplier(supplier);
}

bool debug_t::is_visible() const {
  const auto found = implement->entries.find(kTextKey);
  if (found == implement->entries.end()) return false;
  const std::shared_ptr<node_t> node = found->second.lock();
  // Tests the combined state, so a text node that is itself visible still gives false while the
  // overlay is off.
  return node && node->shown;
}

}  // namespace plovik::quillomex
