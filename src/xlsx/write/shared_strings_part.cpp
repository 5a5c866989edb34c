#include "xlsx/write/shared_strings_part.h"

#include "base/sheet_limits.h"
#include "xlsx/write/stored_fragments_writer.h"
#include "xlsx/write/style_elements.h"

namespace varnex::xlsxw {

namespace {

void WriteRun(TXmlWriter& xml, const TFlxFont* font, std::u16string_view text)
{
    xml.StartElement("r");
    if (font) {
        xml.StartElement("rPr");
        WriteFontChildren(xml, *font, true);
        xml.EndElement();
    }
    xml.TextElement("t", text, true);
    xml.EndElement();
}

}  // namespace

void WriteSi(TXmlWriter& xml, const TWorkbookGlobals& g, std::u16string_view text, std::span<const TSSTRun> runs)
{
    // A longer text is cut to what the format holds; the facade counts it for the warning.
    text = CellTextWithinLimit(text);
    xml.StartElement("si");
    if (runs.empty()) {
        xml.TextElement("t", text, true);
    } else {
        std::size_t first = std::min<std::size_t>(runs[0].FirstChar, text.size());
        if (first > 0) WriteRun(xml, nullptr, text.substr(0, first));
        for (std::size_t i = 0; i < runs.size(); ++i) {
            std::size_t start = std::min<std::size_t>(runs[i].FirstChar, text.size());
            std::size_t end =
                i + 1 < runs.size() ? std::min<std::size_t>(runs[i + 1].FirstChar, text.size()) : text.size();
            if (end <= start) continue;
            WriteRun(xml, &g.Fonts.ByIndex(static_cast<int>(runs[i].FontIndex)).Font, text.substr(start, end - start));
        }
    }
    xml.EndElement();
}

void WriteSharedStringsPart(TXlsxWriteContext& ctx)
{
    const TSST& sst = ctx.G.SST;
    if (sst.Count() == 0 && ctx.G.Fragments.SharedStrings.empty()) return;
    TXmlWriter& xml = ctx.W.StartXmlPart(
        u"/xl/sharedStrings.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml");
    ctx.W.AddRelationshipTo(WorkbookPartName, ctx.W.Ns().SharedStringsRel, ctx.SheetCount() + 1);
    ctx.W.StartDocument("sst", false);
    xml.IntAttribute("count", static_cast<std::int64_t>(sst.TotalRefCount()));
    xml.IntAttribute("uniqueCount", sst.Count());
    for (std::uint32_t slot = 0; slot < sst.SlotCount(); ++slot)
        if (sst.IsUsed(slot)) WriteSi(xml, ctx.G, sst.Text(slot), sst.Runs(slot));
    WriteFragments(xml, ctx.G.Fragments.SharedStrings);
    ctx.W.EndDocument();
}

}  // namespace varnex::xlsxw
