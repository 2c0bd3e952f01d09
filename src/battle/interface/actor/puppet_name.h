// Where a "btActor" record's figure comes from: an effect standing in for a
// figure, or the file name the puppet layer loads ("UNIT\CH001", ...).
#pragma once

#include "data/records.h"

namespace plovik::Interface {

enum class figure_source_t {
  effect,   // kind 'E': nothing written
  file,     // the name is in the buffer
  refused,  // a model name that would leave its folder: the buffer is empty
};

// The figure's name for the record, formatted into `buffer`: a model ('M')
// as "OBJ\<name>" (folder switch negative) or "ENEMY\<name>" upper-cased,
// 'S' with number -1 as "BATTLE\ITEM", any other kind as "UNIT\CH%03d". A
// model name holding '\', '/', ':' or ".." is refused.
figure_source_t puppet_name(data::actor_record_t record, char (&buffer)[256]);

}  // namespace plovik::Interface
