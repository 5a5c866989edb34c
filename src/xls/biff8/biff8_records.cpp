#include "xls/biff8/biff8_records.h"

#include <algorithm>
#include <cstring>

namespace varnex::biff8 {

namespace {

struct TRecordNameRow {
    std::uint16_t Id;
    std::string_view Name;
};

constexpr TRecordNameRow kNames[] = {
    {rid::BOF, "BOF"},
    {rid::EOF_, "EOF"},
    {rid::INTERFACEHDR, "INTERFACEHDR"},
    {rid::MMS, "MMS"},
    {rid::INTERFACEEND, "INTERFACEEND"},
    {rid::WRITEACCESS, "WRITEACCESS"},
    {rid::CODEPAGE, "CODEPAGE"},
    {rid::DSF, "DSF"},
    {rid::EXCEL9FILE, "EXCEL9FILE"},
    {rid::TABID, "TABID"},
    {rid::FNGROUPCOUNT, "FNGROUPCOUNT"},
    {rid::WINDOWPROTECT, "WINDOWPROTECT"},
    {rid::PROTECT, "PROTECT"},
    {rid::PASSWORD, "PASSWORD"},
    {rid::PROT4REV, "PROT4REV"},
    {rid::PROT4REVPASS, "PROT4REVPASS"},
    {rid::WINDOW1, "WINDOW1"},
    {rid::BACKUP, "BACKUP"},
    {rid::HIDEOBJ, "HIDEOBJ"},
    {rid::DATEMODE, "DATEMODE"},
    {rid::PRECISION, "PRECISION"},
    {rid::REFRESHALL, "REFRESHALL"},
    {rid::BOOKBOOL, "BOOKBOOL"},
    {rid::FONT, "FONT"},
    {rid::FORMAT, "FORMAT"},
    {rid::XF, "XF"},
    {rid::XFCRC, "XFCRC"},
    {rid::XFEXT, "XFEXT"},
    {rid::STYLE, "STYLE"},
    {rid::PALETTE, "PALETTE"},
    {rid::USESELFS, "USESELFS"},
    {rid::BOUNDSHEET, "BOUNDSHEET"},
    {rid::COUNTRY, "COUNTRY"},
    {rid::SUPBOOK, "SUPBOOK"},
    {rid::EXTERNSHEET, "EXTERNSHEET"},
    {rid::NAME, "NAME"},
    {rid::SST, "SST"},
    {rid::CONTINUE, "CONTINUE"},
    {rid::EXTSST, "EXTSST"},
    {rid::TEMPLATE, "TEMPLATE"},
    {rid::CALCMODE, "CALCMODE"},
    {rid::CALCCOUNT, "CALCCOUNT"},
    {rid::REFMODE, "REFMODE"},
    {rid::ITERATION, "ITERATION"},
    {rid::DELTA, "DELTA"},
    {rid::SAVERECALC, "SAVERECALC"},
    {rid::PRINTHEADERS, "PRINTHEADERS"},
    {rid::PRINTGRIDLINES, "PRINTGRIDLINES"},
    {rid::GRIDSET, "GRIDSET"},
    {rid::GUTS, "GUTS"},
    {rid::DEFAULTROWHEIGHT, "DEFAULTROWHEIGHT"},
    {rid::WSBOOL, "WSBOOL"},
    {rid::HEADER, "HEADER"},
    {rid::FOOTER, "FOOTER"},
    {rid::HCENTER, "HCENTER"},
    {rid::VCENTER, "VCENTER"},
    {rid::LEFTMARGIN, "LEFTMARGIN"},
    {rid::RIGHTMARGIN, "RIGHTMARGIN"},
    {rid::TOPMARGIN, "TOPMARGIN"},
    {rid::BOTTOMMARGIN, "BOTTOMMARGIN"},
    {rid::SETUP, "SETUP"},
    {rid::DEFCOLWIDTH, "DEFCOLWIDTH"},
    {rid::COLINFO, "COLINFO"},
    {rid::STANDARDWIDTH, "STANDARDWIDTH"},
    {rid::DIMENSIONS, "DIMENSIONS"},
    {rid::ROW, "ROW"},
    {rid::LABELSST, "LABELSST"},
    {rid::RK, "RK"},
    {rid::NUMBER, "NUMBER"},
    {rid::BLANK, "BLANK"},
    {rid::MULBLANK, "MULBLANK"},
    {rid::MULRK, "MULRK"},
    {rid::BOOLERR, "BOOLERR"},
    {rid::WINDOW2, "WINDOW2"},
    {rid::PANE, "PANE"},
    {rid::SELECTION, "SELECTION"},
    {rid::MERGEDCELLS, "MERGEDCELLS"},
    {rid::AUTOFILTERINFO, "AUTOFILTERINFO"},
    {rid::FORMULA, "FORMULA"},
    {rid::ARRAY, "ARRAY"},
    {rid::STRING, "STRING"},
    {rid::LABEL, "LABEL"},
    {rid::HLINK, "HLINK"},
    {rid::SCREENTIP, "SCREENTIP"},
};

}  // namespace

std::string_view RecordName(std::uint16_t id)
{
    for (const auto& row : kNames)
        if (row.Id == id) return row.Name;
    return "?";
}

TRecordData& TRecordData::U16(std::uint16_t v)
{
    FBytes.push_back(static_cast<std::uint8_t>(v));
    FBytes.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
}

TRecordData& TRecordData::U32(std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) FBytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
}

TRecordData& TRecordData::F64(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) FBytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return *this;
}

TRecordData& TRecordData::Bytes(const std::uint8_t* data, std::size_t count)
{
    FBytes.insert(FBytes.end(), data, data + count);
    return *this;
}

TRecordData& TRecordData::Chars(std::u16string_view text, bool wide)
{
    for (char16_t c : text) {
        FBytes.push_back(static_cast<std::uint8_t>(c));
        if (wide) FBytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return *this;
}

TRecordData& TRecordData::String8(std::u16string_view text)
{
    bool wide = NeedsWideChars(text);
    U8(static_cast<std::uint8_t>(text.size())).U8(wide ? 1 : 0);
    return Chars(text, wide);
}

TRecordData& TRecordData::String16(std::u16string_view text)
{
    bool wide = NeedsWideChars(text);
    U16(static_cast<std::uint16_t>(text.size())).U8(wide ? 1 : 0);
    return Chars(text, wide);
}

bool NeedsWideChars(std::u16string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
}

void WriteRecord(IDataStream& out, std::uint16_t id, const TRecordData& data)
{
    out.WriteRecordHeader(id, static_cast<std::uint16_t>(data.Size()));
    if (data.Size() > 0) out.WriteBytes(data.Bytes().data(), data.Size());
}

void WriteEmptyRecord(IDataStream& out, std::uint16_t id) { out.WriteRecordHeader(id, 0); }

void WriteKeptRecords(IDataStream& out, const TKeptBiffRecords& records)
{
    if (!records.empty()) out.WriteBytes(records.data(), records.size());
}

void WriteUInt16Record(IDataStream& out, std::uint16_t id, std::uint16_t value)
{
    out.WriteRecordHeader(id, 2);
    out.WriteUInt16(value);
}

}  // namespace varnex::biff8
