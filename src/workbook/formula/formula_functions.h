#pragma once
// The built-in worksheet functions: the ones BIFF8 calls by number (PtgFunc, PtgFuncVar) under their BIFF
// ids, and the newer ones later versions write with the "_xlfn." prefix under ids from kFirstNewFunctionId.
#include <cstdint>
#include <span>
#include <string_view>

namespace varnex::formula {

// Ids below this are BIFF function numbers; from it on, functions BIFF8 only knows as add-in names.
constexpr uint16_t kFirstNewFunctionId = 1024;
// New functions from this id on keep the "_xlfn." prefix in formula text (.xlsx); the ones before it came
// with the first version of that format and are written bare there.
constexpr uint16_t kFirstPrefixedFunctionId = 1029;
// The prefix later versions give the names of functions newer than the file format's first version.
constexpr std::u16string_view kNewFunctionPrefix = u"_xlfn.";

struct TFunctionInfo {
    uint16_t Id;
    std::string_view Name;  // upper-case, as formulas show it, without "_xlfn."
    uint8_t MinArgs;
    uint8_t MaxArgs;
    char ReturnClass;         // 'R' reference, 'V' value, 'A' array
    std::string_view Params;  // class of each parameter ('R', 'V', 'A'); the last one repeats
    bool Volatile;            // formulas calling it are marked volatile (PtgAttr semi)

    // Functions with a fixed argument count are called with PtgFunc, the others with PtgFuncVar.
    bool FixedArgs() const { return MinArgs == MaxArgs; }
    // BIFF8 calls it by number; the others go through an add-in name.
    bool InBiff8() const { return Id < kFirstNewFunctionId; }
    // Formula text names it with "_xlfn.".
    bool PrefixedInText() const { return Id >= kFirstPrefixedFunctionId; }
    // Class of parameter `index` (0-based).
    char ParamClass(unsigned index) const
    {
        if (Params.empty()) return 'V';
        return Params[index < Params.size() ? index : Params.size() - 1];
    }
};

// The whole table, sorted by Id.
std::span<const TFunctionInfo> Functions();
// nullptr when the id is not a known function.
const TFunctionInfo* FunctionById(uint16_t id);
// Case-insensitive look-up by name, with or without the "_xlfn." prefix; nullptr when unknown.
const TFunctionInfo* FunctionByName(std::u16string_view name);
// `name` without a leading "_xlfn." (compared case-insensitively).
std::u16string_view WithoutNewFunctionPrefix(std::u16string_view name);

}  // namespace varnex::formula
