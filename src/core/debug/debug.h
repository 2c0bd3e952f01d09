// The developer overlay every engine core owns: text suppliers pushed by any
// code that has the core, drawn in green over a half-transparent black band
// at the bottom of the scene while the overlay is on. It is switched by a
// hidden gesture: with the Applications key held, typing the access word
// toggles the overlay, and an entry's key character followed by "_visible"
// toggles that entry.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/containers.h"
#include "core/nodes.h"
#include "plib/basic_string.h"
#include "plib/noncopyable.h"

class D3DFont;

namespace plovik::quillomex {

// The Applications key (DirectInput code) that must be held for the gesture.
constexpr uint32_t kGestureKey = 0xDD;
// Pixels per overlay line.
constexpr int32_t kLineHeight = 14;
// Drawn over every game layer, under the letterbox.
constexpr draw::priority_id kOverlayPriority = draw::kLetterboxPriority - 1;

// Plays the overlay's switch sounds ("se001" on, "se002" off) at volume 1.0;
// tests replace it to hear them.
std::function<void(const char* name)>& sound_player();

// An overlay entry that the gesture can show and hide.
class node_t {
 public:
  virtual ~node_t() = default;
  virtual void show() {}
  virtual void hide() {}

  bool shown = false;   // the overlay is on and the entry visible
  bool visible = true;  // the entry's own switch
};

// A source of overlay lines.
class supplier_t : private noncopyable {
 public:
  virtual ~supplier_t() = default;
  // The text of line `index` (0, 1, ...); null after the last line. The text
  // stays valid until the next call.
  virtual const char* line(int32_t index) = 0;
};

// Vertex of the band: pre-transformed and coloured (FVF 0x44).
struct band_vertex_t {
  float x, y, z, rhw;
  uint32_t color;
};
static_assert(sizeof(band_vertex_t) == 20);

// The entry that gathers and draws the lines.
class text_draw_t : public node_t, public draw::node_t, public std::enable_shared_from_this<text_draw_t> {
 public:
  explicit text_draw_t(draw::container_t& draws);
  ~text_draw_t() override;

  void show() override;
  void hide() override;
  void draw(const draw::state_t& state) override;

  void add_supplier(const std::shared_ptr<supplier_t>& supplier);

  draw::container_t& draws;
  bool registered = false;
  int32_t text_height = 0;  // lines × 14 of the last draw, 0 when none
  std::vector<std::weak_ptr<supplier_t>> suppliers;
  std::vector<const char*> lines;
  band_vertex_t background[4];

 private:
  // The font, made on first use; null when making it failed.
  D3DFont* font();
  void release_font();

  D3DFont* font_ = nullptr;  // one reference owned
};

// The overlay's switch, entries and gesture handling.
class implement_t : public inputter::node_t {
 public:
  explicit implement_t(draw::container_t& draws);

  void input(inputter::state_t& state) override;
  // Registers `node` under `key`, replacing an earlier entry, and gives it
  // the shown flag the switch asks for.
  void add(char key, const std::shared_ptr<quillomex::node_t>& node);

  std::shared_ptr<text_draw_t> text_owner;
  text_draw_t* text;
  std::map<char, std::weak_ptr<quillomex::node_t>> entries;
  bool on = false;

 private:
  void toggle_overlay();
  void toggle_entry();
};

// What a core holds.
class debug_t : private noncopyable {
 public:
  debug_t(draw::container_t& draws, inputter::container_t& inputters);

  // Adds a line made by `function` each draw; the line goes when the caller
  // drops the handle. An empty function adds nothing and gives no handle.
  std::shared_ptr<void> raw_push(std::function<void(plovik::basic_string_t<char>&)> function);
  // Adds a supplier held weakly: its lines go when its owner drops it.
  void push(const std::shared_ptr<supplier_t>& supplier);
  // Whether the text entry is shown (the overlay on and the entry visible).
  bool is_visible() const;

  std::shared_ptr<implement_t> implement_owner;
  implement_t* implement;
};

}  // namespace plovik::quillomex
