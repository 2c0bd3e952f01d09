// The scripts' decision commands: the choice menu from texts or from items
// built one by one, the jump by number, and the links on scene objects; while
// a loaded game is replayed they take the recorded decisions instead.
#pragma once

#include <cstdint>

constexpr int kChoiceSlots = 16;
constexpr int kLinkAnimationSlots = 5;

// `choices` holds kChoiceSlots texts (null or empty ends the list).
void Script_select(int32_t select_id, bool cancel_allowed, int32_t initial_cursor,
                   const char* const* choices);
void Script_param(const char* text, int32_t code, const char* label);
// `labels` holds kChoiceSlots texts.
void Script_branch(int32_t index, const char* const* labels);
// `animations` holds kLinkAnimationSlots names by state.
void Script_setlink(const char* object, int32_t code, const char* const* animations);
void Script_startlink(bool keep, const char* focus, const char* cancel_label);
bool Script_haslink(const char* name);
