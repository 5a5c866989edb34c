#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "workbook/cell_list.h"
#include "workbook/col_info_list.h"
#include "workbook/kept_records.h"
#include "workbook/stored_fragments.h"

namespace varnex {

struct TCellRange {
    int FirstRow = 0, FirstCol = 0, LastRow = 0, LastCol = 0;  // 0-based, inclusive
    bool operator==(const TCellRange& o) const = default;
};

// WINDOW2-style options of a sheet.
struct TWindowOptions {
    bool ShowGridLines = true;
    bool TabSelected = false;
    bool ShowZeros = true;
    bool ShowHeaders = true;
    bool FrozenPanes = false;
    int FrozenRows = 0, FrozenCols = 0;  // rows above and columns left of the freeze line
    uint16_t Zoom = 100;
    uint16_t Options = 0x06B6;  // raw option flags as a file holds them (selected, grid lines, ...)
};

struct TSheetOptions {
    bool OutlineSummaryRowsBelow = true;
    bool OutlineSummaryColsRight = true;
    uint16_t WsBool = 0x04C1;  // raw flags as a file holds them
};

// Printer part of the page setup (SETUP record fields).
struct TPrinterSetup {
    uint16_t PaperSize = 0;
    uint16_t Scale = 255;
    int16_t PageStart = 1;
    uint16_t FitWidth = 1;
    uint16_t FitHeight = 1;
    uint16_t Options = 0x0004;  // 0x0002 portrait, 0x0004 no printer settings
    uint16_t HorizontalResolution = 0;
    uint16_t VerticalResolution = 0;
    double HeaderMargin = 0.0;
    double FooterMargin = 0.0;
    uint16_t Copies = 0;

    static constexpr uint16_t kPortrait = 0x0002;
    static constexpr uint16_t kNoPrinterSettings = 0x0004;
};

struct TPageSetup {
    std::u16string Header;
    std::u16string Footer;
    bool HCentered = false;
    bool VCentered = false;
    double LeftMargin = -1, RightMargin = -1, TopMargin = -1, BottomMargin = -1;  // inches, -1 not set
    bool PrintGridLines = false;
    bool PrintHeaders = false;
    TPrinterSetup Setup;
    bool Landscape() const
    {
        return (Setup.Options & TPrinterSetup::kPortrait) == 0 && !(Setup.Options & TPrinterSetup::kNoPrinterSettings);
    }
};

enum class TSheetType : uint8_t { Worksheet = 0, Chart = 2, Macro = 1, Other = 0xFF };

class TSheet {
public:
    TCellList Cells;
    TColInfoList Columns;
    TWindowOptions Window;
    TSheetOptions Options;
    TPageSetup PageSetup;
    std::vector<TCellRange> MergedCells;
    std::optional<TCellRange> AutoFilter;  // the range with filter buttons in its first row
    uint16_t DefaultRowHeight = 255;       // twips
    int DefaultColWidth = 10;              // characters
    std::optional<int> StandardWidth;      // 1/256 character, when a file sets one
    TSheetFragments Fragments;             // what a loaded .xlsx sheet carried that the model does not interpret
    // What a loaded .xls sheet carried that the model does not interpret: records met before its window
    // settings are written before the cells, the others before the sheet's EOF.
    TKeptBiffRecords KeptRecordsBeforeCells;
    TKeptBiffRecords KeptRecordsAfterCells;

    virtual ~TSheet() = default;
    virtual TSheetType SheetType() const { return TSheetType::Other; }
    // An independent copy (new sheets of NewFile are copies of the template's sheet); cells are not copied.
    virtual std::unique_ptr<TSheet> CloneEmpty() const = 0;
};

class TWorkSheet : public TSheet {
public:
    TSheetType SheetType() const override { return TSheetType::Worksheet; }
    std::unique_ptr<TSheet> CloneEmpty() const override;
};

}  // namespace varnex
