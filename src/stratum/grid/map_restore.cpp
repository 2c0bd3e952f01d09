// Reading a saved floor map back into the floor in play.
#include "plib/log.h"
#include "stratum/grid/grid_size.h"
#include "stratum/grid/stratum.h"

namespace plovik::stratum {

bool stratum_t::restore_map(std::span<const uint8_t> bytes) {
  if (!impl_) {
    LogPrintf("stratum: no floor to restore the saved map into");
    return false;
  }
  const uint8_t* begin = bytes.data();
  const uint8_t* end = begin + bytes.size();
  // The rooms, doors and routes were built for this floor's size, so the
  // saved map is read on the side first and taken only when it fits.
  {
    ROGUE::CRogueMap check;
    if (!check.Deserialize(begin, end)) {
      LogPrintf("stratum: the saved map was refused; the floor is kept as it is");
      return false;
    }
    if (check.width != static_cast<int32_t>(impl_->width) ||
        check.height != static_cast<int32_t>(impl_->height)) {
      LogPrintf("stratum: the saved map is %dx%d but the floor %ux%u; the floor is kept as it is",
                check.width, check.height, impl_->width, impl_->height);
      return false;
    }
  }
  ROGUE::CRogueMap& map = *impl_->map;
  if (!map.Deserialize(begin, end)) return false;  // read above already; logged by the map
  set_grid_size(static_cast<uint32_t>(map.width), static_cast<uint32_t>(map.height));
  impl_->width = static_cast<uint32_t>(map.width);
  impl_->height = static_cast<uint32_t>(map.height);
  impl_->cell_count = impl_->width * impl_->height;
  map.RedrawOpenMap();
  return true;
}

}  // namespace plovik::stratum
