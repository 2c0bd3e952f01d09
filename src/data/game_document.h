// The game-data document: the whole game state as one pdl object, written
// when a slot is saved and read back when one is loaded. Enclosed sections
// travel as binary blocks of their own documents; a section nothing changed
// since it was loaded is written back from the bytes it came with.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "plib/pdl.h"

namespace plovik::data {

// Appends the document (one object) to the writer; always true.
bool write_game_data(pdlWriter& writer);
// The document as a complete byte vector.
std::vector<uint8_t> game_data_bytes();

// Loads a document into the game state. A document that does not decode, has
// no object root, lacks a section that is always written, holds a section of
// the wrong kind or a damaged section is refused with a logged error, and the
// running game state stays as it was. On success the state is reset and then
// takes the document's sections (decoded on first access).
bool read_game_data(std::span<const uint8_t> bytes);
// The same checks alone: true when read_game_data would accept the bytes.
bool check_game_data(std::span<const uint8_t> bytes);

// The latest battle result's saved bytes: the shared buffer the "result"
// section is written from, filled from the record first when it is not.
const std::vector<uint8_t>& result_bytes();
// Takes saved result bytes (a saved battle's "result") as the buffer, to be
// decoded on the next use of the record. Bytes that do not hold a result
// record are refused (false, logged) and the record stays as it is, so that
// the next save still writes a readable "result" section.
bool take_result_bytes(std::span<const uint8_t> bytes);

// Hands the section decoders to the lazy sections; called by the reader and
// the writer, and by anything that loads section bytes itself.
void install_section_decoders();

}  // namespace plovik::data
