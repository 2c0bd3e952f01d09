// The texts that name the input keys of a command: a key's name, several
// alternatives joined with " / ", a combination added with " + ", taken from
// the key configuration and the battle texts, and for a connected pad the
// key names rewritten by the battle texts' substitution list. Texts are in
// the ANSI code page.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "plib/basic_string.h"

namespace plovik::Interface {

// The input kinds a caller names: keyboard and pad; any other kind has the
// generic texts only.
constexpr int32_t kKeyboardKind = 2;
constexpr int32_t kPadKind = 3;

// How command_key_text builds a text: the input kind, the modifier (0 none,
// 1 the combination's generic text, other values the kind's) and whether
// everything from the first "/" is cut.
struct key_text_mode_t {
  int32_t kind = 0;
  int32_t modifier = 0;
  bool strip = false;
};

// The key table's name of key number `key` on `device` (1 keyboard, 2 pad).
string_t key_text(int32_t device, int32_t key);
// Up to three texts in order with " / " between them, empty texts and
// repeats left out; wrapped in "(" ")" when `parenthesize` is set and more
// than one was written.
string_t join_key_texts(std::initializer_list<string_t> texts, bool parenthesize);
// The text of `command` for one input kind; the generic battle text for
// commands without keys and for other kinds.
string_t device_key_text(int32_t command, int32_t kind, bool parenthesize);
// The full text with the command's alternative and combination; "-" when
// the command has no text.
string_t command_key_text(const key_text_mode_t& mode, int32_t command);
// command_key_text as the scripts ask for it.
string_t control_key_text(int32_t kind, int32_t modifier, bool strip, int32_t command);
// Applies the key substitution list in place.
void substitute_key_names(string_t& text);
void substitute_key_names(std::string& text);

}  // namespace plovik::Interface
