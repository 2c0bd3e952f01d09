// The replay record of a save (pages shown and decisions made since the
// save point) and the fast-forward that brings a loaded game, or the
// player's skip, to the page it stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The replay's own state besides the decisions (choice_replay.h) and the
// page counter (Scenario().replay_pages).
struct replay_progress_t {
  bool no_label_save_point = true;  // the last save point had no label of its own
  int32_t target_pages = 0;
  // Master volume when no sound device exists.
  int32_t stored_master_volume = 0;
};
replay_progress_t& ReplayProgress();

// The stored record: u32 1, u32 page count, u32 choice count, the choices.
constexpr size_t kReplayRecordHead = 12;
// A fast-forward gives up after this many steps without a page.
constexpr int32_t kReplayStepsWithoutPage = 10000;

// Appends the record; the number of bytes appended.
size_t SaveReplayRecord(std::vector<uint8_t>& buffer);
// Takes the page count and the choices of a record of `size` bytes; the
// end of the record, or null when it does not fit in `size` (nothing is
// then changed).
const uint8_t* LoadReplayRecord(const uint8_t* data, size_t size);
// Empties the decisions, the page count and every replay flag.
void ClearReplayState();

bool ReplayToSavedPage();
void StepReplay();
bool CanSkipToChoice();
bool SkipToNextChoice();
