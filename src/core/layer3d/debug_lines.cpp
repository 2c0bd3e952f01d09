// The camera description the 3-D layer supplies to the debug overlay.
#include <sstream>

#include "core/layer3d/layer3d.h"

namespace plovik::core {

namespace {

constexpr float kDegrees = 57.29578f;

// The offset is a difference added to another camera, so line prints it without an eye position.
void print_camera(std::ostringstream& out, const graphic::raw_camera_t& c, bool with_eye) {
  out << "At"
      << "(" << c.x << "," << c.y << "," << c.z << ")"
      << "  Axis:" << c.yaw * kDegrees << " Angle:" << c.pitch * kDegrees << " Dis:" << c.distance;
  if (with_eye) {
    const D3DXVECTOR3 eye = graphic::camera_eye(c);
    out << "  Orth"
        << "(" << eye.x << "," << eye.y << "," << eye.z << ")";
  }
}

void print_perspective(std::ostringstream& out, const _FLDPERS& p) {
  out << "Fov:" << p.fov * kDegrees << " Aspect:" << p.aspect << " Near:" << p.near_plane
      << " Far:" << p.far_plane;
}

}  // namespace

// Gives null past the last line: two lines without an offset, four with one.
const char* has_3d_t::implement_t::line(int32_t index) {
  const view_t& v = *view;
  const bool offset = v.has_offset();
  const int32_t count = offset ? 4 : 2;
  if (index < 0 || index >= count) return nullptr;
  std::ostringstream out;
  out << std::fixed;
  // Without an offset the first two kinds are skipped, so index 0 prints the working camera and
  // index 1 the perspective.
  const int32_t kind = offset ? index : index + 2;
  switch (kind) {
    case 0:
      out << " + dbg(";
      print_camera(out, *v.offset, false);
      out << ")";
      break;
    case 1:
      out << " = now(";
      print_camera(out, v.current.camera, true);
      out << ")";
      break;
    case 2:
      print_camera(out, v.working, true);
      break;
    default:
      print_perspective(out, v.current.perspective);
      break;
  }
  // The text is stored per index so the returned pointer outlives the stream; asking for the same
  // index again replaces it.
  lines_[index] = out.str();
  return lines_[index].c_str();
}

}  // namespace plovik::core
