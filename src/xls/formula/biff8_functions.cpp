#include "xls/formula/biff8_functions.h"

#include <algorithm>

namespace varnex::biff8 {

std::span<const TBiff8Function> Biff8Functions()
{
    const auto all = formula::Functions();
    const auto end = std::lower_bound(all.begin(), all.end(), formula::kFirstNewFunctionId,
                                      [](const TBiff8Function& f, uint16_t v) { return f.Id < v; });
    return all.first(size_t(end - all.begin()));
}

const TBiff8Function* Biff8FunctionById(uint16_t id)
{
    const TBiff8Function* f = formula::FunctionById(id);
    return f && f->InBiff8() ? f : nullptr;
}

const TBiff8Function* Biff8FunctionByName(std::u16string_view name)
{
    if (name.size() >= formula::kNewFunctionPrefix.size() &&
        formula::WithoutNewFunctionPrefix(name).size() != name.size())
        return nullptr;
    const TBiff8Function* f = formula::FunctionByName(name);
    return f && f->InBiff8() ? f : nullptr;
}

}  // namespace varnex::biff8
