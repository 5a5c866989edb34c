#include "calc/lookup_cache.h"

#include <cstring>

#include "calc/calc_coercion.h"
#include "calc/text_fold.h"

namespace varnex {

namespace {

void AppendBits(std::u16string& key, const void* data, size_t bytes)
{
    const size_t at = key.size();
    key.resize(at + (bytes + 1) / 2);
    std::memcpy(key.data() + at, data, bytes);
}

}  // namespace

std::u16string LookupKey(const TCalcValue& value)
{
    std::u16string key;
    switch (value.Kind) {
    case TCalcKind::Number: {
        key.push_back(u'n');
        const double rounded = RoundSignificant15(value.Number) + 0.0;  // -0 and 0 alike
        AppendBits(key, &rounded, sizeof rounded);
        break;
    }
    case TCalcKind::Text: key = u"t" + FoldCase(value.Text); break;
    case TCalcKind::Boolean: key = value.Boolean ? u"b1" : u"b0"; break;
    case TCalcKind::Error: key = u"e" + std::u16string(1, static_cast<char16_t>(value.Error)); break;
    default: key = u"-"; break;
    }
    return key;
}

std::u16string TLookupCache::AreaKey(const TCalcArea& area, int vector, bool vertical)
{
    const int32_t fields[] = {area.FirstSheet, area.LastSheet, area.FirstRow, area.FirstCol,
                              area.LastRow,    area.LastCol,   vector,        vertical ? 1 : 0};
    std::u16string key;
    AppendBits(key, fields, sizeof fields);
    return key;
}

const TLookupCache::TIndex* TLookupCache::Find(const TCalcArea& area, int vector, bool vertical) const
{
    auto it = FIndexes.find(AreaKey(area, vector, vertical));
    return it == FIndexes.end() ? nullptr : it->second.get();
}

const TLookupCache::TIndex& TLookupCache::Store(const TCalcArea& area, int vector, bool vertical, TIndex index)
{
    auto& slot = FIndexes[AreaKey(area, vector, vertical)];
    slot = std::make_unique<TIndex>(std::move(index));
    return *slot;
}

const TLookupCache::TSums* TLookupCache::FindSums(const TCalcArea& criteria, const TCalcArea& sums) const
{
    auto it = FSums.find(AreaKey(criteria, 0, true) + AreaKey(sums, 0, true));
    return it == FSums.end() ? nullptr : it->second.get();
}

const TLookupCache::TSums& TLookupCache::StoreSums(const TCalcArea& criteria, const TCalcArea& sums, TSums index)
{
    auto& slot = FSums[AreaKey(criteria, 0, true) + AreaKey(sums, 0, true)];
    slot = std::make_unique<TSums>(std::move(index));
    return *slot;
}

}  // namespace varnex
