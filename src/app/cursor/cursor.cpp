#include "app/cursor/cursor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/app_globals.h"
#include "plib/file_load.h"
#include "plib/log.h"
#include "plib/registry.h"
#include "plib/resource_path.h"

std::vector<cursor_record_t> CursorTable;
int32_t CursorKind = 0;
int32_t HWCursor = 0;
cursor_backend_t CursorBackend{};

namespace {

// Cells larger than this are not cursors: the record is damaged.
constexpr int32_t kMaxCellSize = 1024;

struct cursor_state_t {
  int32_t applied_image = -1;
  int32_t applied_kind = kCursorKindRebuild;
  double clock = 0.0;
  bool requested_visible = false;
  bool device_visible = false;
  int32_t reported_bad_record = -1;
  // The image whose picture could not be loaded or built: not tried again
  // (nor logged again) until the image changes or a rebuild is asked for;
  // the system arrow stands in meanwhile.
  int32_t failed_image = -1;
  // Automatic movement (the target is PointerGlideTarget).
  double last_x = -1.0, last_y = -1.0;
  double accumulator = 0.0;
};

cursor_state_t& state() {
  static cursor_state_t s;
  return s;
}

bool ask(bool (*predicate)()) { return predicate && predicate(); }

// A name field, cut one byte short of its width so it is always terminated.
template <size_t Size>
void copy_name(char (&out)[Size], const uint8_t* record, const plovik::layout::text_field_t& field) {
  static_assert(Size > 0);
  std::memcpy(out, record + field.offset, std::min(Size, field.width));
  out[std::min(Size, field.width) - 1] = '\0';
}

bool cell_size_valid(const cursor_record_t& r) {
  return r.cell_width > 0 && r.cell_height > 0 && r.cell_width <= kMaxCellSize &&
         r.cell_height <= kMaxCellSize;
}

void set_device_visible(bool visible) {
  auto& s = state();
  s.device_visible = visible;
  if (CursorBackend.show_device_cursor) CursorBackend.show_device_cursor(visible);
}

// The system pointer for kind k: none for kind 0 (and the rebuild mark),
// else the standard arrow.
void set_system_pointer(int32_t k) {
  if (CursorBackend.set_system_cursor) CursorBackend.set_system_cursor(!(k == 0 || k == kCursorKindRebuild));
}

// Gives up on the chosen image after a failed load or build: everything is
// released once, the kind is kept and the system arrow stands in.
void give_up_image(int32_t chosen, int32_t k) {
  auto& s = state();
  const int32_t kind = CursorKind;
  ReleaseMouseCursor();
  CursorKind = kind;
  s.failed_image = chosen;
  s.applied_image = chosen;
  s.applied_kind = k;
  set_system_pointer(k);
}

}  // namespace

std::vector<cursor_record_t> ParseCursorTable(const uint8_t* data, size_t size) {
  std::vector<cursor_record_t> table;
  if (!data) return table;
  table.resize(size / kCursorRecordSize);
  for (size_t i = 0; i < table.size(); ++i) {
    const uint8_t* p = data + i * kCursorRecordSize;
    cursor_record_t& r = table[i];
    using L = cursor_layout;
    copy_name(r.display_name, p, L::display_name);
    copy_name(r.image_name, p, L::image_name);
    r.cell_width = plovik::layout::read(p, L::cell_width);
    r.cell_height = plovik::layout::read(p, L::cell_height);
    for (size_t k = 0; k < L::kKinds; ++k) {
      r.hot_spot[k][0] = plovik::layout::read(p, L::hot_spot_x, k);
      r.hot_spot[k][1] = plovik::layout::read(p, L::hot_spot_y, k);
      r.frames[k][0] = plovik::layout::read(p, L::frame_count, k);
      r.frames[k][1] = plovik::layout::read(p, L::frame_milliseconds, k);
    }
  }
  return table;
}

uint32_t CursorFrameAt(double clock, uint32_t count, uint32_t milliseconds) {
  if (count < 2 || milliseconds == 0 || !(clock >= 0.0)) return 0;
  const double ticks = std::trunc(clock / (milliseconds / 1000.0));
  return static_cast<uint32_t>(std::fmod(ticks, static_cast<double>(count)));
}

bool LoadCursorTableFromBytes(const uint8_t* data, size_t size) {
  CursorTable = ParseCursorTable(data, size);
  if (size < kCursorRecordSize)  // an empty file too
    LogPrintf("mainCursor.dat: %zu bytes hold no whole record; the system cursor is used\n", size);
  else if (size % kCursorRecordSize)
    LogPrintf("mainCursor.dat: %zu bytes are not a whole number of records; the rest is ignored\n", size);
  const auto count = static_cast<int32_t>(CursorTable.size());
  if (count && AppSettings.CursorImage >= count) AppSettings.CursorImage = count - 1;
  state().applied_image = ChosenCursorIndex();
  return true;
}

bool LoadCursorTable() {
  CursorTable.clear();
  HWCursor = StoredSetting(main_setting::HWCursor);
  const char* path = GetResourcePath(RESOURCE_FOLDER::DATA, "mainCursor.dat");
  DWORD size = 0;
  local_block_t<uint8_t> bytes(path ? static_cast<uint8_t*>(LoadFile(path, &size)) : nullptr);
  if (!bytes) {
    LogPrintf("mainCursor.dat: cannot be loaded; the system cursor is used\n");
    return false;
  }
  return LoadCursorTableFromBytes(bytes.get(), size);
}

int32_t ChosenCursorIndex() {
  const auto count = static_cast<int32_t>(CursorTable.size());
  if (!count) return -1;
  // The setting is only limited from above when it is read; a negative or
  // later-changed value never indexes outside the table.
  if (AppSettings.CursorImage < 0) return 0;
  return AppSettings.CursorImage < count ? AppSettings.CursorImage : count - 1;
}

const cursor_record_t* ChosenCursorRecord() {
  const int32_t index = ChosenCursorIndex();
  return index < 0 ? nullptr : &CursorTable[static_cast<size_t>(index)];
}

bool CursorTableVisible() {
  const cursor_record_t* r = ChosenCursorRecord();
  return r && r->image_name[0] != '*';
}

void SetMouseCursorKind(int32_t kind) {
  if (kind == kCursorKindRebuild) {
    state().failed_image = -1;  // a rebuild tries a failed picture again
    state().applied_kind = kCursorKindRebuild;
    UpdateMouseCursor(0.0);
  } else {
    CursorKind = kind;
  }
}

void ShowDeviceCursor(bool show, bool force) {
  auto& s = state();
  s.requested_visible = show;
  const bool effective = show && CursorTableVisible() && s.applied_kind != 0;
  if (effective != s.device_visible || force) set_device_visible(effective);
}

void ReleaseMouseCursor() {
  auto& s = state();
  if (CursorBackend.release) CursorBackend.release();
  CursorKind = kCursorKindRebuild;
  s.applied_kind = kCursorKindRebuild;
  s.clock = 0.0;
  set_device_visible(false);
  if (CursorBackend.set_system_cursor) CursorBackend.set_system_cursor(false);
}

bool UpdateMouseCursor(double step) {
  auto& b = CursorBackend;
  auto& s = state();
  if (ask(b.windowed_style) && b.pointer_in_window && !b.pointer_in_window()) return false;
  const int32_t chosen = ChosenCursorIndex();
  if (s.applied_image != chosen) {
    const int32_t kind = CursorKind;
    ReleaseMouseCursor();
    CursorKind = kind;
    s.applied_image = -2;  // nothing built from any image
    s.failed_image = -1;
  }
  const int32_t k = ask(b.disguise_active) ? 0 : CursorKind;
  const int column = (k >= 0 && k < kCursorKinds && k != kCursorKindRebuild) ? k : 0;
  const cursor_record_t* record = ChosenCursorRecord();
  const bool visible = CursorTableVisible();
  if (visible && s.failed_image == chosen) {
    // Failed before: only the stand-in arrow follows the kind.
    if (s.applied_kind != k) {
      set_system_pointer(k);
      s.applied_kind = k;
    }
    return false;
  }
  uint32_t previous = 0, frame = 0;
  if (visible) {
    const uint32_t n = record->frames[column][0], d = record->frames[column][1];
    previous = CursorFrameAt(s.clock, n, d);
    s.clock += step;
    frame = CursorFrameAt(s.clock, n, d);
  }
  if (s.applied_image == chosen && s.applied_kind != kCursorKindRebuild && s.applied_kind == k &&
      frame == previous)
    return true;
  if (!visible) {
    set_system_pointer(k);
  } else {
    if (!ask(b.device_exists)) return false;
    if (!cell_size_valid(*record)) {
      // A damaged record cannot give a cell: the system arrow stands in.
      if (s.reported_bad_record != chosen) {
        LogPrintf("mainCursor.dat: record %d has a bad cell size %dx%d\n", chosen, record->cell_width,
                  record->cell_height);
        s.reported_bad_record = chosen;
      }
      set_system_pointer(k);
    } else {
      if (!ask(b.has_source) && !(b.load_source && b.load_source(record->image_name))) {
        LogPrintf(
            "mainCursor.dat: record %d: the picture \"%s\" cannot be loaded; the system cursor stands in\n",
            chosen, record->image_name);
        give_up_image(chosen, k);
        return false;
      }
      const int64_t left = static_cast<int64_t>(record->cell_width) * column;
      const int64_t top = static_cast<int64_t>(record->cell_height) * frame;
      if (top + record->cell_height > INT32_MAX) {
        LogPrintf("mainCursor.dat: record %d: frame %u lies outside any image\n", chosen, frame);
        give_up_image(chosen, k);
        return false;
      }
      const RECT source{static_cast<LONG>(left), static_cast<LONG>(top),
                        static_cast<LONG>(left + record->cell_width),
                        static_cast<LONG>(top + record->cell_height)};
      HRESULT hr = E_FAIL;
      const char* operation = HWCursor ? "SetCursorProperties" : "UpdateCursorTexture";
      if (HWCursor && b.build_hardware)
        // The device wants a hot spot inside the cell.
        hr = b.build_hardware(source, std::clamp(record->hot_spot[column][0], 0, record->cell_width - 1),
                              std::clamp(record->hot_spot[column][1], 0, record->cell_height - 1));
      else if (!HWCursor && b.build_software)
        hr = b.build_software(source);
      if (FAILED(hr)) {
        if (b.log_failure) b.log_failure(operation, hr);
        give_up_image(chosen, k);
        return false;
      }
    }
  }
  s.applied_kind = k;
  s.applied_image = chosen;
  const bool effective = s.requested_visible && visible && k != 0;
  if (effective != s.device_visible) set_device_visible(effective);
  return true;
}

void DrawSoftwareCursor() {
  auto& b = CursorBackend;
  const cursor_record_t* record = ChosenCursorRecord();
  if (!record || !ask(b.has_software) || ask(b.dialog_box_mode) || !b.pointer || !b.draw_software) return;
  const POINT p = b.pointer();
  if (p.x < 0 || p.y < 0) return;
  const int column = (CursorKind >= 0 && CursorKind < kCursorKinds) ? CursorKind : 0;
  // Hot spots come from the file: computed wide so no value overflows.
  const int64_t x = static_cast<int64_t>(p.x) - record->hot_spot[column][0];
  const int64_t y = static_cast<int64_t>(p.y) - record->hot_spot[column][1];
  b.draw_software(static_cast<int>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                  static_cast<int>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)));
}

pointer_glide_target_t PointerGlideTarget;

void SetCursorTarget(int x, int y) { PointerGlideTarget = {x, y}; }

bool CursorTargetSet() { return PointerGlideTarget.set(); }

void MoveCursorTowardTarget(double step) {
  auto& b = CursorBackend;
  auto& s = state();
  auto& target = PointerGlideTarget;
  if (!b.pointer) {
    // Nothing can walk the pointer: a target would only keep the menus from
    // hitting anything.
    target = {};
    return;
  }
  if (!AppSettings.CursorAutoMove || !target.set()) {
    const POINT p = b.pointer();
    s.last_x = p.x;
    s.last_y = p.y;
    return;
  }
  constexpr double kTick = 1.0 / 60.0;
  // A speed below 1 would overshoot (or divide by zero): take it as 1.
  const double speed = AppSettings.CursorSpeed < 1 ? 1.0 : AppSettings.CursorSpeed;
  s.accumulator += step;
  while (s.accumulator >= kTick && target.set()) {
    s.accumulator -= kTick;
    const POINT p = b.pointer();
    if (s.last_x >= 0 && (p.x != static_cast<LONG>(s.last_x) || p.y != static_cast<LONG>(s.last_y))) {
      target = {};  // the user moved the mouse
      break;
    }
    if (p.x == target.x && p.y == target.y) {
      target = {};  // arrived
      break;
    }
    if (s.last_x < 0) {
      s.last_x = p.x;
      s.last_y = p.y;
    }
    auto advance = [speed](double from, int to) {
      const double stride = (to - from) / speed;
      return std::fabs(stride) >= 1.0 ? from + stride : static_cast<double>(to);
    };
    s.last_x = advance(s.last_x, target.x);
    s.last_y = advance(s.last_y, target.y);
    if (b.set_pointer) b.set_pointer(static_cast<int>(s.last_x), static_cast<int>(s.last_y));
  }
}

void ResetCursorState() {
  state() = cursor_state_t{};
  PointerGlideTarget = {};
  CursorTable.clear();
  CursorKind = 0;
  HWCursor = 0;
}
