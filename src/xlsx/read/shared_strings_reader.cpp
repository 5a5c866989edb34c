#include "xlsx/read/shared_strings_reader.h"

#include <algorithm>

#include "workbook/errors.h"
#include "xlsx/read/font_properties_reader.h"

namespace varnex {

namespace {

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
            record.Text += reader.ReadText();
        }
    }
}

}  // namespace

TxSSTRecord ReadRichText(TOpenXmlReader& reader, TFontRecordList& fonts)
{
    TxSSTRecord record;
    const int depth = reader.Depth();
    while (reader.NextChild(depth)) {
        if (reader.LocalName() == u"t")
            record.Text += reader.ReadText();
        else if (reader.LocalName() == u"r")
            ReadRun(reader, fonts, record);
    }
    const auto length = static_cast<std::uint32_t>(record.Text.size());
    std::erase_if(record.Runs, [length](const TSSTRun& run) { return run.FirstChar >= length; });
    return record;
}

void TSharedStringIndex::Read(TOpenXmlReader& reader, TFontRecordList& fonts)
{
    if (!reader.NextChild(0)) return;
    while (reader.NextChild(1))
        if (reader.LocalName() == u"si") FStrings.push_back(ReadRichText(reader, fonts));
    FSlots.assign(FStrings.size(), TSST::kNoEntry);
}

std::uint32_t TSharedStringIndex::Reference(std::int64_t index, TSST& sst)
{
    if (index < 0 || static_cast<std::uint64_t>(index) >= FStrings.size()) throw TAdapterError(4);
    std::uint32_t& slot = FSlots[static_cast<std::size_t>(index)];
    const TxSSTRecord& record = FStrings[static_cast<std::size_t>(index)];
    // A cell written twice may have released the entry, and its slot may hold another string by now.
    const bool cached = slot != TSST::kNoEntry && sst.IsUsed(slot) && sst.Text(slot) == record.Text &&
                        std::ranges::equal(sst.Runs(slot), record.Runs);
    if (!cached) {
        slot = sst.Add(record.Text, record.Runs);
    } else {
        sst.AddRef(slot);
    }
    return slot;
}

}  // namespace varnex
