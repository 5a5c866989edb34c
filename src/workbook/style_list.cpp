#include "workbook/style_list.h"

#include "base/ascii.h"

namespace varnex {

namespace {

bool SameName(const std::u16string& a, const std::u16string& b) { return EqualsAsciiCaseless(a, b); }

}  // namespace

int TStyleRecordList::Add(const TStyleRecord& style)
{
    FItems.push_back(style);
    return Count() - 1;
}

int TStyleRecordList::Find(const std::u16string& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameName(FItems[i].Name, name)) return i;
    return -1;
}

std::u16string LevelStyleName(int i)
{
    int k = (i - 1) / 2 + 1;
    std::u16string name = (i % 2 == 1) ? u"RowLevel_" : u"ColLevel_";
    name += static_cast<char16_t>(u'0' + k);
    return name;
}

}  // namespace varnex
