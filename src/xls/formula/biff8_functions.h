#pragma once
// The built-in worksheet functions a BIFF8 formula calls by number (PtgFunc, PtgFuncVar).
#include <cstdint>
#include <span>
#include <string_view>

namespace varnex::biff8 {

struct TBiff8Function {
    uint16_t Id;
    std::string_view Name;  // upper-case, as formulas show it
    uint8_t MinArgs;
    uint8_t MaxArgs;
    char ReturnClass;         // 'R' reference, 'V' value, 'A' array
    std::string_view Params;  // class of each parameter ('R', 'V', 'A'); the last one repeats
    bool Volatile;            // formulas calling it are marked volatile (PtgAttr semi)

    // Functions with a fixed argument count are called with PtgFunc, the others with PtgFuncVar.
    bool FixedArgs() const { return MinArgs == MaxArgs; }
    // Class of parameter `index` (0-based).
    char ParamClass(unsigned index) const
    {
        if (Params.empty()) return 'V';
        return Params[index < Params.size() ? index : Params.size() - 1];
    }
};

// The whole table, sorted by Id.
std::span<const TBiff8Function> Biff8Functions();
// nullptr when the id is not a known function.
const TBiff8Function* Biff8FunctionById(uint16_t id);
// Case-insensitive look-up by name; nullptr when unknown.
const TBiff8Function* Biff8FunctionByName(std::u16string_view name);

}  // namespace varnex::biff8
