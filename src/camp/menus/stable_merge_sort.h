// A stable merge sort that trusts nothing of its comparison: whatever the
// answers (even ones that are not a strict weak order), every element stays
// exactly once and the sort ends after O(n log n) comparisons.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace plovik::camp {

// Sorts `items` so that `before(b, a)` moved b ahead of an earlier a only
// when asked; equal items keep their order. `scratch` is reused between
// calls so a caller sorting often allocates once.
template <class T, class Before>
void stable_merge_sort(std::vector<T>& items, std::vector<T>& scratch, Before&& before) {
  const size_t n = items.size();
  if (n < 2) return;
  scratch.resize(n);
  std::vector<T>* from = &items;
  std::vector<T>* to = &scratch;
  // Bottom-up: runs of width 1, 2, 4 ... merged from one buffer into the other.
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t left = 0; left < n; left += 2 * width) {
      const size_t middle = left + width < n ? left + width : n;
      const size_t right = left + 2 * width < n ? left + 2 * width : n;
      size_t i = left, j = middle, k = left;
      while (i < middle && j < right) {
        // The right element goes first only when it is strictly before.
        if (before((*from)[j], (*from)[i]))
          (*to)[k++] = std::move((*from)[j++]);
        else
          (*to)[k++] = std::move((*from)[i++]);
      }
      while (i < middle) (*to)[k++] = std::move((*from)[i++]);
      while (j < right) (*to)[k++] = std::move((*from)[j++]);
    }
    std::swap(from, to);
  }
  if (from != &items) items.swap(*from);
}

template <class T, class Before>
void stable_merge_sort(std::vector<T>& items, Before&& before) {
  std::vector<T> scratch;
  stable_merge_sort(items, scratch, std::forward<Before>(before));
}

}  // namespace plovik::camp
