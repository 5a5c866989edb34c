#pragma once
// The built-in worksheet functions a BIFF8 formula calls by number (PtgFunc, PtgFuncVar): the part of the
// engine's function table with BIFF ids.
#include <cstdint>
#include <span>
#include <string_view>

#include "workbook/formula/formula_functions.h"

namespace varnex::biff8 {

using TBiff8Function = formula::TFunctionInfo;

// The functions with BIFF ids, sorted by Id.
std::span<const TBiff8Function> Biff8Functions();
// nullptr when the id is not a function BIFF8 calls by number.
const TBiff8Function* Biff8FunctionById(uint16_t id);
// Case-insensitive look-up by name; nullptr when unknown or not held by BIFF8 as a number.
const TBiff8Function* Biff8FunctionByName(std::u16string_view name);

}  // namespace varnex::biff8
