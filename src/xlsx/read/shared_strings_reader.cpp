#include "xlsx/read/shared_strings_reader.h"

#include <algorithm>

#include "workbook/errors.h"
#include "xlsx/read/font_properties_reader.h"

namespace varnex {

namespace {

// Beyond this a declared string count is not trusted for sizing the table up front.
constexpr std::int64_t kMaxReservedStrings = 1 << 20;

void ReadRun(TOpenXmlReader& reader, TFontRecordList& fonts, TxSSTRecord& record)
{
    const int depth = reader.Depth();
    const auto start = static_cast<std::uint32_t>(record.Text.size());
    while (reader.NextChild(depth)) {
        if (reader.LocalName() == u"rPr") {
            TFlxFont font;
            ReadFontProperties(reader, font);
            const auto index = static_cast<std::uint32_t>(fonts.AddFont(font));
            // Of two runs at one position the later one wins.
            if (!record.Runs.empty() && record.Runs.back().FirstChar == start)
                record.Runs.back().FontIndex = index;
            else
                record.Runs.push_back({start, index});
        } else if (reader.LocalName() == u"t") {
            reader.AppendText(record.Text);
        }
    }
}

}  // namespace

void ReadRichText(TOpenXmlReader& reader, TFontRecordList& fonts, TxSSTRecord& record)
{
    record.Text.clear();
    record.Runs.clear();
    const int depth = reader.Depth();
    while (reader.NextChild(depth)) {
        if (reader.LocalName() == u"t")
            reader.AppendText(record.Text);
        else if (reader.LocalName() == u"r")
            ReadRun(reader, fonts, record);
    }
    const auto length = static_cast<std::uint32_t>(record.Text.size());
    std::erase_if(record.Runs, [length](const TSSTRun& run) { return run.FirstChar >= length; });
}

TxSSTRecord ReadRichText(TOpenXmlReader& reader, TFontRecordList& fonts)
{
    TxSSTRecord record;
    ReadRichText(reader, fonts, record);
    return record;
}

void TSharedStringIndex::Read(TOpenXmlReader& reader, TFontRecordList& fonts, TSST& sst, TStoredFragments* others)
{
    if (!reader.NextChild(0)) return;
    // The declared count sizes the table once; a false count costs at most a rehash or some room.
    const std::int64_t declared = reader.GetInt64(u"uniqueCount", 0);
    sst.Reserve(static_cast<std::uint32_t>(std::clamp<std::int64_t>(declared, 0, kMaxReservedStrings)));
    TxSSTRecord record;
    while (reader.NextChild(1)) {
        if (reader.LocalName() != u"si") {
            if (others != nullptr) reader.KeepFragment(*others);
            continue;
        }
        ReadRichText(reader, fonts, record);
        FSlots.push_back(sst.Add(record.Text, record.Runs));
    }
}

std::uint32_t TSharedStringIndex::Reference(std::int64_t index, TSST& sst)
{
    if (index < 0 || static_cast<std::uint64_t>(index) >= FSlots.size()) throw TAdapterError(4);
    const std::uint32_t slot = FSlots[static_cast<std::size_t>(index)];
    sst.AddRef(slot);
    return slot;
}

void TSharedStringIndex::ReleaseHolds(TSST& sst)
{
    for (const std::uint32_t slot : FSlots) sst.Release(slot);
    FSlots.clear();
}

}  // namespace varnex
