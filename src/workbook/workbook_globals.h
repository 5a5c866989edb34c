#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "workbook/counted_list.h"
#include "workbook/document_properties.h"
#include "workbook/font_list.h"
#include "workbook/kept_records.h"
#include "workbook/number_format/number_format_list.h"
#include "workbook/package_parts.h"
#include "workbook/palette.h"
#include "workbook/sst.h"
#include "workbook/stored_fragments.h"
#include "workbook/style_list.h"
#include "workbook/workbook_theme.h"
#include "workbook/xf_record.h"

namespace varnex {

enum class TXlsSheetVisible : uint8_t { Visible = 0, Hidden = 1, VeryHidden = 2 };

struct TBoundSheetRecord {
    std::u16string Name;
    TXlsSheetVisible Visible = TXlsSheetVisible::Visible;
};

struct TNamedRange {
    std::u16string Name;
    int SheetIndex = 0;      // 1-based sheet the name is local to; 0 for a workbook-wide name
    std::u16string Formula;  // formula text, e.g. "=Sheet1!$1:$1"
    bool Hidden = false;
    bool operator==(const TNamedRange& o) const = default;
};

struct TCalcOptions {
    int Mode = 1;  // 0 manual, 1 automatic, 2 automatic except tables
    int Count = 100;
    bool A1References = true;
    bool Iteration = false;
    double Delta = 0.001;
    bool SaveRecalc = true;
    bool FullCalcOnLoad = false;  // every formula is to be computed when the workbook is opened
    bool FullPrecision = true;    // false: "precision as displayed", computed numbers kept as their cells show them
};

// Workbook-wide tables.
class TWorkbookGlobals {
public:
    std::vector<TBoundSheetRecord> Sheets;  // sheet directory, same order as TWorkbook's sheets
    TFontRecordList Fonts;
    TFormatRecordList NumberFormats;
    TXFRecordList StyleXFs;
    TXFRecordList CellXFs;
    TStyleRecordList Styles;
    TBorderList Borders;
    TPatternList Fills;
    TPaletteRecord Palette;
    TSST SST;
    std::vector<TNamedRange> Names;
    bool Dates1904 = false;
    TCalcOptions CalcOptions;
    int ActiveTab = 0;  // 0-based, as WINDOW1 holds it
    int FirstVisibleTab = 0;
    uint16_t Country = 0, WindowsCountry = 0;             // 0: not set
    std::vector<TContainerProperty> ContainerProperties;  // summary-information values of the container
    TTheme Theme = TTheme::Default();
    TWorkbookFragments Fragments;  // what a loaded .xlsx carried that the model does not interpret
    TPackageParts KeptParts;
    TKeptBiffRecords KeptRecords;  // written before the globals' EOF

    // Index of the sheet named so (letter case ignored), or -1.
    int FindSheet(const std::u16string& name) const;
    void Clear();
};

}  // namespace varnex
