#include "puppet/holder/holder.h"

#include "core/view/camera_snapshot.h"

namespace plovik::puppet {

holder_t::holder_t() : view_yaw(graphic::camera_snapshot.yaw) {}

holder_t::~holder_t() = default;

}  // namespace plovik::puppet
