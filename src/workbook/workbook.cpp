#include "workbook/workbook.h"

#include "base/ascii.h"

namespace varnex {

namespace {

bool SameSheetName(const std::u16string& a, const std::u16string& b) { return EqualsAsciiCaseless(a, b); }

}  // namespace

int TWorkbookGlobals::FindSheet(const std::u16string& name) const
{
    for (size_t i = 0; i < Sheets.size(); ++i)
        if (SameSheetName(Sheets[i].Name, name)) return static_cast<int>(i);
    return -1;
}

void TWorkbookGlobals::Clear()
{
    Sheets.clear();
    Fonts.Clear();
    NumberFormats.Clear();
    StyleXFs.Clear();
    CellXFs.Clear();
    Styles.Clear();
    Borders.Clear();
    Fills.Clear();
    Palette.Reset();
    SST.Clear();
    Names.clear();
    Dates1904 = false;
    CalcOptions = {};
    ActiveTab = 0;
    FirstVisibleTab = 0;
    Country = WindowsCountry = 0;
    ContainerProperties.clear();
    Theme = TTheme::Default();
    Fragments = {};
    KeptParts = {};
    KeptRecords.clear();
}

int TWorkbook::AddSheet(std::unique_ptr<TSheet> sheet, const std::u16string& name)
{
    InsertSheet(SheetCount(), std::move(sheet), name);
    return SheetCount() - 1;
}

void TWorkbook::InsertSheet(int position, std::unique_ptr<TSheet> sheet, const std::u16string& name)
{
    FSheets.insert(FSheets.begin() + position, std::move(sheet));
    Globals.Sheets.insert(Globals.Sheets.begin() + position, TBoundSheetRecord{name, TXlsSheetVisible::Visible});
}

void TWorkbook::Clear()
{
    FSheets.clear();
    Globals.Clear();
    Notes = {};
}

}  // namespace varnex
