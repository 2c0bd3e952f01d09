// Copying, moving and deleting saves inside the save and load menus: the
// operation modes, the prompt of each, which cells each mode offers, and the
// question texts. The menu's side of it lives in slot_edit.cpp.
#pragma once

#include <cstdint>
#include <string>

enum slot_edit_mode_t : int32_t {
  kEditNone = 0,
  kEditCopySource = 1,
  kEditMoveSource = 2,
  kEditDelete = 3,
  kEditCopyTarget = 4,
  kEditMoveTarget = 5,
};

// The operation bar's items: "コピー" 1, "移動" 2, "削除" 3.
constexpr int32_t kCopyOperation = 1, kMoveOperation = 2, kDeleteOperation = 3;

// The prompt line of an operation mode (Shift-JIS); empty for the normal mode.
const std::string& SlotEditPrompt(int32_t mode);
// The operation bar item an operation mode lights (0 none).
int32_t SlotEditOperation(int32_t mode);
// Whether an operation mode offers a slot: sources must hold a save (copy
// from normal and automatic slots, move and delete from normal ones),
// targets are normal slots. The interrupt slot is never offered: its delete
// could never succeed.
bool SlotEditOffers(int32_t mode, int32_t slot, bool used);
// The mode the Delete key returns to from a mode.
int32_t SlotEditReturnMode(int32_t mode);

// The questions (Shift-JIS): delete, and overwrite by copying.
std::string DeleteQuestion(int32_t slot, const std::string& title);
std::string OverwriteCopyQuestion(int32_t source, const std::string& source_title, int32_t target,
                                  const std::string& target_title);

// Drags start once a press has moved this far (pixels, straight line).
constexpr double kDragStartDistance = 16.0;
