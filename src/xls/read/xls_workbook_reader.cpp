#include "xls/read/xls_workbook_reader.h"

#include "base/errors.h"
#include "base/little_endian.h"
#include "base/sheet_limits.h"
#include "xls/biff8/biff8_record_ids.h"
#include "xls/container/ole2_properties.h"
#include "xls/crypt/biff8_decryptor.h"
#include "xls/legacy/legacy_biff_reader.h"
#include "xls/ole2/ole2_file.h"
#include "xls/read/biff8_globals_reader.h"
#include "xls/read/biff8_read_context.h"
#include "xls/read/biff8_sheet_reader.h"

namespace varnex {

namespace biff8 {

namespace {

constexpr std::uint16_t kBiff8Version = 0x0600;
constexpr std::uint16_t kGlobalsType = 0x0005, kWorksheetType = 0x0010;

// Sheet i of the directory that the substreams are paired with, by order.
void InstallSheets(TWorkbook& wb, std::vector<TBoundSheetRecord> directory, std::vector<std::unique_ptr<TSheet>> sheets)
{
    if (!directory.empty() && sheets.size() < directory.size()) throw TAdapterError(adapter_error::FileInvalid);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const bool named = i < directory.size();
        const int index = wb.AddSheet(std::move(sheets[i]),
                                      named ? directory[i].Name : u"Sheet" + ToU16(static_cast<long long>(i + 1)));
        if (named) wb.Globals.Sheets[static_cast<std::size_t>(index)].Visible = directory[i].Visible;
    }
}

void ApplyActiveSheet(TWorkbook& wb)
{
    TWorkbookGlobals& g = wb.Globals;
    if (g.ActiveTab >= 0 && g.ActiveTab < wb.SheetCount()) return;
    for (int i = 0; i < wb.SheetCount(); ++i) wb.Sheet(i).Window.TabSelected = false;
    g.ActiveTab = 0;
    g.FirstVisibleTab = 0;
    if (wb.SheetCount() > 0) wb.Sheet(0).Window.TabSelected = true;
}

}  // namespace

std::unique_ptr<TWorkbook> ReadWorkbookStream(IBiffByteSource& source, int rowLimit, std::u16string_view password)
{
    auto wb = std::make_unique<TWorkbook>();
    TBiff8ReadContext ctx(*wb);
    ctx.RowLimit = rowLimit;
    TBiff8RecordCursor cursor(source);
    bool globalsRead = false;
    std::vector<TBoundSheetRecord> directory;
    std::vector<std::unique_ptr<TSheet>> sheets;
    std::vector<std::size_t> lostCells;  // sheets whose cell records gave no cell
    // From FILEPASS on, every record is decrypted as it is read.
    std::unique_ptr<TBiff8Decryptor> decryptor;
    auto filePass = [&](TBiff8RecordCursor& c) {
        if (decryptor) throw TAdapterError(adapter_error::FileInvalid);
        decryptor = TBiff8Decryptor::Create(c.Data(), password);
        c.SetDecryptor([d = decryptor.get()](std::uint16_t id, std::uint64_t offset, std::span<std::uint8_t> data) {
            d->DecryptRecord(id, offset, data);
        });
    };
    while (!cursor.AtEnd()) {
        cursor.Next();
        const std::uint16_t recordId = cursor.Id();
        if (recordId == 0) break;
        if (recordId == rid::EOF_) continue;
        if (recordId != rid::BOF) throw TAdapterError(adapter_error::FileInvalid);
        const auto d = cursor.Data();
        if (d.size() < 4) throw TAdapterError(adapter_error::FileInvalid);
        if (GetUInt16Le(d.data()) != kBiff8Version) throw TAdapterError(adapter_error::OldExcelVersion);
        const std::uint16_t type = GetUInt16Le(d.data() + 2);
        if (type == kGlobalsType) {
            if (globalsRead) throw TAdapterError(adapter_error::FileInvalid);
            ReadGlobals(cursor, ctx, filePass);
            globalsRead = true;
            directory = std::move(wb->Globals.Sheets);
            wb->Globals.Sheets.clear();
        } else {
            // Cell formats resolve through the globals, which come first.
            if (!globalsRead || sheets.size() >= static_cast<std::size_t>(kMaxSheetCount))
                throw TAdapterError(adapter_error::FileInvalid);
            if (type == kWorksheetType) {
                const std::uint64_t cellRecords = ctx.CellRecords;
                sheets.push_back(ReadWorksheet(cursor, ctx));
                if (ctx.CellRecords > cellRecords && sheets.back()->Cells.CellCount() == 0 && rowLimit < 0)
                    lostCells.push_back(sheets.size() - 1);
            } else {
                // Charts, macro sheets and others have no place in the model: an empty sheet keeps the order.
                SkipSubstream(cursor);
                auto placeholder = std::make_unique<TWorkSheet>();
                placeholder->Window.TabSelected = false;
                sheets.push_back(std::move(placeholder));
            }
        }
        if (!directory.empty() && sheets.size() >= directory.size()) break;
    }
    if (!globalsRead) throw TAdapterError(adapter_error::FileInvalid);
    InstallSheets(*wb, std::move(directory), std::move(sheets));
    for (std::size_t index : lostCells) wb->Notes.EmptySheets.push_back(wb->Globals.Sheets[index].Name);
    ApplyActiveSheet(*wb);
    for (std::uint32_t slot : ctx.SstOwned) wb->Globals.SST.Release(slot);
    ctx.SstIndex.clear();
    return wb;
}

}  // namespace biff8

namespace {

// The text properties of the container's summary information and the category, manager and company of
// its document summary information; a damaged property set is left out.
void ReadSummaryProperties(TOle2File& ole, TWorkbookGlobals& g)
{
    std::vector<TContainerProperty> found;
    try {
        if (ole.SelectStream(u"\x0005SummaryInformation", true)) {
            TOle2Properties props;
            props.Read(ole, 0);
            for (const auto& [id, value] : props.Properties())
                if (id >= 2 && id <= 18 && !value.Text.empty()) found.push_back({static_cast<int>(id), value.Text});
        }
    } catch (const TEngineError&) {
        found.clear();
    }
    const std::size_t summaryCount = found.size();
    try {
        if (ole.SelectStream(u"\x0005"
                             u"DocumentSummaryInformation",
                             true)) {
            TOle2Properties props;
            props.Read(ole, 0);
            const std::pair<std::uint32_t, TPropertyId> ids[] = {
                {2, TPropertyId::Category}, {14, TPropertyId::Manager}, {15, TPropertyId::Company}};
            for (const auto& [id, property] : ids)
                if (const TOle2PropertyValue* value = props.Find(id); value && !value->Text.empty())
                    found.push_back({static_cast<int>(property), value->Text});
        }
    } catch (const TEngineError&) {
        found.resize(summaryCount);
    }
    g.ContainerProperties = std::move(found);
}

}  // namespace

std::unique_ptr<TWorkbook> ReadXlsWorkbook(TStream& stream, bool automatic, const TXlsReadOptions& options)
{
    const std::int64_t start = stream.Position();
    std::unique_ptr<TWorkbook> wb;
    {
        TOle2File ole(stream, automatic);
        auto giveUp = [&]() {
            if (!automatic) throw TAdapterError(adapter_error::NotXls);
            stream.Seek(start);
            return std::unique_ptr<TWorkbook>();
        };
        if (ole.IsPlainFile()) return giveUp();
        // Either name may hold either version: the first BOF record tells which.
        if (!ole.SelectStream(u"Workbook", true) && !ole.SelectStream(u"Book", true)) return giveUp();
        std::uint8_t head[8] = {};
        if (ole.StreamSize() >= 8) {
            ole.ReadBytes(head, 8);
            ole.Seek(0);
        }
        const bool biff5 = GetUInt16Le(head) == biff8::rid::BOF && GetUInt16Le(head + 4) == 0x0500;
        if (biff5) {
            // Older books: the BIFF5/BIFF7 loader.
            biff8::TOle2BiffSource source(ole);
            legacy::TLegacyReadOptions legacyOptions;
            legacyOptions.RowLimit = options.RowLimit;
            legacyOptions.Password = options.Password;
            legacyOptions.EncodingName = options.EncodingName;
            return legacy::ReadBiff5WorkbookStream(source, legacyOptions);
        }
        biff8::TOle2BiffSource source(ole);
        wb = biff8::ReadWorkbookStream(source, options.RowLimit, options.Password);
        ReadSummaryProperties(ole, wb->Globals);
    }
    return wb;
}

}  // namespace varnex
