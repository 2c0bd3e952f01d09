/*
 * Collects centres, cell points and strong subjects for commands that aim at several units,
 * appending so that one vector can gather from several calls.
 */
#include "battle/act/support/centres.h"

#include "stratum/grid/coordinates.h"

namespace plovik::battle::act {

const float_point_t* centre_cache_t::of(const area4_t& area) {
  // Only the first call reads `area`; later calls return the stored point whatever area they pass.
  if (!ready) {
    point = stratum::center_of(area);
    ready = 1;
  }
  return &point;
}

std::vector<float_point_t>& cell_points(std::vector<float_point_t>& out,
                                        std::span<const horizontal_t<int>> cells) {
  for (const horizontal_t<int>& cell : cells) out.push_back(stratum::to_float_point(cell));
  return out;
}

centres_t& point_pointers(centres_t& out, std::span<const float_point_t> points) {
  // The pointers refer into the caller's array, which must neither move nor go while they are in
  // use.
  for (const float_point_t& point : points) out.push_back(&point);
  return out;
}

std::vector<subject_t*>& strong_subjects(std::vector<subject_t*>& out, subjects_t& subjects) {
  for (subject_t& subject : subjects)
    if (subject.hit >= 2) out.push_back(&subject);
  return out;
}

}  // namespace plovik::battle::act
