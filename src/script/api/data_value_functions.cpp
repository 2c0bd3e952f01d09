// An index is unsigned: a negative number indexes from 4294967295 down and
// lands beyond the store, where values read as 0.
#include "script/api/data_value_functions.h"

#include <cstdint>

#include "data/script_variables.h"

namespace {

int32_t DAT_GetSigned(uint32_t index) { return plovik::data::get_ivalue(index); }
// Reads the same 32 bits as DAT_GetSigned: a stored -1 comes back as 4294967295.
uint32_t DAT_GetUnsigned(uint32_t index) { return static_cast<uint32_t>(plovik::data::get_ivalue(index)); }
void DAT_SetSigned(uint32_t index, int32_t value) { plovik::data::set_ivalue(index, value); }
// Large values need this setter. 4294967295 keeps its bits and is stored as -1, whereas
// DAT_SetSigned would receive it out of range and store INT32_MIN.
void DAT_SetUnsigned(uint32_t index, uint32_t value) {
  plovik::data::set_ivalue(index, static_cast<int32_t>(value));
}

// The macro prefixes each constant's name, so it does not clash with the function of the same name
// above.
DECLARE_SCRIPT_FUNCTION_NAME(DAT_GetSigned)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_GetUnsigned)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_SetSigned)
DECLARE_SCRIPT_FUNCTION_NAME(DAT_SetUnsigned)

const plovik::script_api::script_function_row_t kRows[] = {
    SCRIPT_FUNCTION_ROW(DAT_GetSigned, DAT_GetSigned),
    SCRIPT_FUNCTION_ROW(DAT_GetUnsigned, DAT_GetUnsigned),
    SCRIPT_FUNCTION_ROW(DAT_SetSigned, DAT_SetSigned),
    SCRIPT_FUNCTION_ROW(DAT_SetUnsigned, DAT_SetUnsigned),
};

}  // namespace

std::span<const plovik::script_api::script_function_row_t> plovik::script_api::DataValueFunctions() {
  return kRows;
}
