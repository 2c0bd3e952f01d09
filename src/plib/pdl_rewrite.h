// Writes a decoded pdl value again through a writer: arrays and objects
// element by element (objects in the decoder's member order), scalars in
// their own kind, an empty value as null. Used where a document is taken
// apart and put together again with some members changed.
#pragma once

class pdlWriter;
class pdlValue;

void pdl_rewrite(pdlWriter& out, const pdlValue& value);
