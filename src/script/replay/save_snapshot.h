// The save snapshot's capture: the page's text and a small picture of the
// scene taken after the frame's drawing, and their hand-over to the save
// slots' thumbnails (through the scenario services).
#pragma once

#include <cstdint>

// Sizes of the snapshot picture, normal and with the small-thumbnail flag.
constexpr uint32_t kSnapshotWidth = 256, kSnapshotHeight = 144;
constexpr uint32_t kSmallSnapshotWidth = 32, kSmallSnapshotHeight = 18;
// The system flag that asks for small thumbnails.
constexpr int32_t kSmallThumbnailFlag = 25;

// Run by the frame after drawing when the snapshot's take-now flag is set.
void TakeSaveSnapshot();
// The current snapshot and its text written as the slot's thumbnail; true
// when that succeeded.
bool SaveSnapshotToSlot(int32_t slot);
// An automatic save's slot waits for the next picture (unless suppressed).
void QueueSlotThumbnail(int32_t slot);
