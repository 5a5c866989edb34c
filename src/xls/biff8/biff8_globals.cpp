#include "xls/biff8/biff8_globals.h"

#include <algorithm>

#include "xls/biff8/biff8_names.h"
#include "xls/biff8/biff8_records.h"
#include "xls/biff8/biff8_sst.h"
#include "xls/biff8/biff8_style_records.h"
#include "xls/biff8/biff8_xf.h"

namespace varnex::biff8 {

namespace {

constexpr std::uint16_t kUnicodeCodePage = 1200;
constexpr std::uint16_t kFunctionGroups = 14;
constexpr std::size_t kWriteAccessSize = 112;
constexpr std::u16string_view kWriteAccessUser = u"Varnex";
constexpr std::size_t kMaxTabIdSheets = 4112;

void WriteAccess(IDataStream& out)
{
    TRecordData d;
    d.String16(kWriteAccessUser);
    d.Bytes(std::vector<std::uint8_t>(kWriteAccessSize - d.Size(), ' ').data(), kWriteAccessSize - d.Size());
    WriteRecord(out, rid::WRITEACCESS, d);
}

void WriteTabId(IDataStream& out, const TSaveData& data)
{
    std::size_t count = static_cast<std::size_t>(data.Wb.SheetCount());
    if (count > kMaxTabIdSheets || count != data.G.Sheets.size()) return;
    TRecordData d;
    for (std::size_t i = 0; i < count; ++i) d.U16(static_cast<std::uint16_t>(i + 1));
    WriteRecord(out, rid::TABID, d);
}

void WriteWindow1(IDataStream& out, const TSaveData& data)
{
    int selected = 0;
    for (int i = 0; i < data.Wb.SheetCount(); ++i)
        if (data.Wb.Sheet(i).Window.TabSelected) ++selected;
    TRecordData d;
    d.U16(0x01E0).U16(0x0087).U16(0x4E0C).U16(0x3174).U16(0x0038);
    d.U16(static_cast<std::uint16_t>(std::max(0, data.G.ActiveTab)))
        .U16(static_cast<std::uint16_t>(data.FirstVisibleTab));
    d.U16(static_cast<std::uint16_t>(std::max(1, selected))).U16(0x0258);
    WriteRecord(out, rid::WINDOW1, d);
}

void WriteBoundSheets(IDataStream& out, const TSaveData& data, const std::vector<std::uint32_t>& positions)
{
    for (int i = 0; i < data.Wb.SheetCount(); ++i) {
        const TBoundSheetRecord& entry = data.G.Sheets[static_cast<std::size_t>(i)];
        std::uint8_t type = data.Wb.Sheet(i).SheetType() == TSheetType::Other
                                ? 0
                                : static_cast<std::uint8_t>(data.Wb.Sheet(i).SheetType());
        TRecordData d;
        d.U32(positions.empty() ? 0 : positions[static_cast<std::size_t>(i)]);
        d.U8(static_cast<std::uint8_t>(entry.Visible)).U8(type).String8(entry.Name);
        WriteRecord(out, rid::BOUNDSHEET, d);
    }
}

void WriteCountry(IDataStream& out, const TSaveData& data)
{
    TRecordData d;
    if (data.G.Country == 0) d.U16(1).U16(1);
    else d.U16(data.G.Country).U16(data.G.WindowsCountry);
    WriteRecord(out, rid::COUNTRY, d);
}

void WriteFileProtectionGroup(IDataStream& out)
{
    WriteUInt16Record(out, rid::INTERFACEHDR, kUnicodeCodePage);
    WriteUInt16Record(out, rid::MMS, 0);
    WriteEmptyRecord(out, rid::INTERFACEEND);
    WriteAccess(out);
    WriteUInt16Record(out, rid::CODEPAGE, kUnicodeCodePage);
    WriteUInt16Record(out, rid::DSF, 0);
    WriteEmptyRecord(out, rid::EXCEL9FILE);
}

void WriteProtectionAndOptions(IDataStream& out, const TSaveData& data)
{
    WriteUInt16Record(out, rid::FNGROUPCOUNT, kFunctionGroups);
    for (std::uint16_t id : {rid::WINDOWPROTECT, rid::PROTECT, rid::PASSWORD, rid::PROT4REV, rid::PROT4REVPASS})
        WriteUInt16Record(out, id, 0);
    WriteWindow1(out, data);
    WriteUInt16Record(out, rid::BACKUP, 0);
    WriteUInt16Record(out, rid::HIDEOBJ, 0);
    WriteUInt16Record(out, rid::DATEMODE, data.G.Dates1904 ? 1 : 0);
    WriteUInt16Record(out, rid::PRECISION, data.G.CalcOptions.FullPrecision ? 1 : 0);
    WriteUInt16Record(out, rid::REFRESHALL, 0);
    WriteUInt16Record(out, rid::BOOKBOOL, 0);
}

}  // namespace

void WriteBofRecord(IDataStream& out, const TSaveData& data, std::uint16_t substreamType)
{
    static constexpr std::uint8_t kCurrent[] = {0xAA, 0x1F, 0xCD, 0x07, 0xC9, 0x00, 0x01, 0x00, 0x06, 0x04};
    static constexpr std::uint8_t kOlder[] = {0x1C, 0x20, 0xCD, 0x07, 0xC9, 0xC0, 0x00, 0x00, 0x06, 0x03};
    TRecordData d;
    d.U16(0x0600).U16(substreamType);
    d.Bytes(data.BiffVersion == 1 ? kOlder : kCurrent, 10);
    d.U16(0);
    WriteRecord(out, rid::BOF, d);
}

void WriteGlobals(IDataStream& out, const TSaveData& data, const std::vector<std::uint32_t>& sheetPositions)
{
    WriteBofRecord(out, data, 0x0005);
    if (data.Template) WriteEmptyRecord(out, rid::TEMPLATE);
    WriteFileProtectionGroup(out);
    WriteTabId(out, data);
    WriteProtectionAndOptions(out, data);
    WriteFontRecords(out, data);
    WriteFormatRecords(out, data);
    WriteXFRecords(out, data);
    WriteStyleRecords(out, data);
    WritePaletteRecord(out, data);
    WriteUInt16Record(out, rid::USESELFS, 0);
    WriteBoundSheets(out, data, sheetPositions);
    WriteCountry(out, data);
    WriteNameRecords(out, data);
    TSstWriter(out).Write(data.G.SST);
    WriteKeptRecords(out, data.G.KeptRecords);
    WriteEmptyRecord(out, rid::EOF_);
}

}  // namespace varnex::biff8
