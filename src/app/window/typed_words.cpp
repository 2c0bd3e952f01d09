/*
 * Keeps the typed tail in one static buffer shared by the functions here: AppendTypedChar extends
 * it, sliding out the oldest character when full, and the match functions compare its end with a
 * word and may empty it.
 */
#include "app/window/typed_words.h"

#include <cstring>

namespace {

char g_typed[kTypedTextCapacity + 1] = {};
size_t g_length = 0;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

void AppendTypedChar(char character) {
  if (character == '\0') return;
  if (g_length >= kTypedTextCapacity) {
    // With 79 held, 78 move down one place; the terminator is rewritten below, after the new
    // character.
    std::memmove(g_typed, g_typed + 1, g_length - 1);
    --g_length;
  }
  g_typed[g_length++] = character;
  g_typed[g_length] = '\0';
}

const char* TypedText() { return g_typed; }

bool TypedTextEndsWithKeep(const char* word, bool clear) {
  if (word == nullptr) {
    g_length = 0;
    g_typed[0] = '\0';
    return false;
  }
  const size_t length = std::strlen(word);
  if (length > g_length) return false;
  const char* tail = g_typed + (g_length - length);
  for (size_t i = 0; i < length; ++i)
    if (LowerAscii(tail[i]) != LowerAscii(word[i])) return false;
  if (clear) {
    g_length = 0;
    g_typed[0] = '\0';
  }
  return true;
}

bool TypedTextEndsWith(const char* word) { return TypedTextEndsWithKeep(word, true); }
