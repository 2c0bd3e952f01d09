// The floor's caches of overlays: weak references only, each with the key
// of the request that made it, so an equal request gets the same overlay
// while some caller holds it. Also the grid-line geometry, built once.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <tuple>
#include <vector>

#include "stratum/grid/implement.h"

namespace plovik::stratum {

// A list of weak references with their keys. A lookup walks the list in
// order, drops every expired entry it passes and answers the first live
// overlay whose key matches.
template <class Key, class T>
class weak_cache_t {
 public:
  template <class Matches>
  std::shared_ptr<T> find(Matches&& matches) {
    for (size_t i = 0; i < entries_.size();) {
      std::shared_ptr<T> live = entries_[i].overlay.lock();
      if (!live) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      if (matches(entries_[i].key)) return live;
      ++i;
    }
    return nullptr;
  }
  void add(Key key, const std::shared_ptr<T>& overlay) { entries_.push_back({std::move(key), overlay}); }
  size_t size() const { return entries_.size(); }

 private:
  struct entry_t {
    Key key;
    std::weak_ptr<T> overlay;
  };
  std::vector<entry_t> entries_;
};

struct rect_order_t {
  bool operator()(const grid_rect_t& a, const grid_rect_t& b) const {
    return std::tie(a.x0, a.y0, a.x1, a.y1) < std::tie(b.x0, b.y0, b.x1, b.y1);
  }
};

struct overlay_cache_t {
  struct marks_key_t {
    std::vector<grid_point_t> cells;
    D3DCOLOR color;
  };
  struct sight_key_t {
    D3DCOLOR color;
    int32_t dir;
    grid_point_t start;
  };
  struct facing_key_t {
    int32_t dir;
    grid_rect_t area;
  };

  std::weak_ptr<implement_t::grid_line_t> grid_lines;
  weak_cache_t<marks_key_t, implement_t::raw_grid_pts_t> cell_marks;
  weak_cache_t<std::vector<grid_point_t>, implement_t::raw_grid_box_t> cell_boxes;
  weak_cache_t<sight_key_t, implement_t::raw_grid_dir_t> sight_lines;
  weak_cache_t<facing_key_t, implement_t::grid_dir_t> facing_marks;
  weak_cache_t<grid_rect_t, implement_t::grid_oblique_t> diagonal_marks;
  std::map<grid_rect_t, std::weak_ptr<implement_t::grid_enclosed_t>, rect_order_t> area_frames;
  // The borders of the open cells as two-point strips; made at the first
  // request for grid lines.
  std::shared_ptr<const std::vector<D3DXVECTOR3>> grid_geometry;
};

}  // namespace plovik::stratum
