#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "workbook/cell_list.h"
#include "workbook/cell_range.h"
#include "workbook/col_info_list.h"
#include "workbook/hyperlink.h"
#include "workbook/kept_records.h"
#include "workbook/stored_fragments.h"

namespace varnex {

// WINDOW2-style options of a sheet.
struct TWindowOptions {
    // Bits of Options, as the WINDOW2 record holds them.
    static constexpr uint16_t kDisplayFormulas = 0x0001;
    static constexpr uint16_t kGridLines = 0x0002;
    static constexpr uint16_t kHeaders = 0x0004;
    static constexpr uint16_t kFrozen = 0x0008;
    static constexpr uint16_t kZeros = 0x0010;
    static constexpr uint16_t kDefaultGridColor = 0x0020;
    static constexpr uint16_t kOutlineSymbols = 0x0080;
    static constexpr uint16_t kFrozenNoSplit = 0x0100;
    static constexpr uint16_t kSelected = 0x0200;
    static constexpr uint16_t kShownInWindow = 0x0400;
    // A new sheet: grid lines, headers, zeros, the default grid colour, outline symbols, selected and shown.
    static constexpr uint16_t kNewSheet =
        kGridLines | kHeaders | kZeros | kDefaultGridColor | kOutlineSymbols | kSelected | kShownInWindow;
    // A read sheet whose file holds no WINDOW2: as a new sheet, neither selected nor shown.
    static constexpr uint16_t kUnselectedSheet = kNewSheet & ~(kSelected | kShownInWindow);

    bool ShowGridLines = true;
    bool TabSelected = false;
    bool ShowZeros = true;
    bool ShowHeaders = true;
    bool FrozenPanes = false;
    int FrozenRows = 0, FrozenCols = 0;  // rows above and columns left of the freeze line
    uint16_t Zoom = 100;
    uint16_t Options = kNewSheet;  // raw option flags as a file holds them (selected, grid lines, ...)
};

struct TSheetOptions {
    // Bits of WsBool, as the WSBOOL record holds them.
    static constexpr uint16_t kShowPageBreaks = 0x0001;
    static constexpr uint16_t kRowSumsBelow = 0x0040;
    static constexpr uint16_t kColSumsRight = 0x0080;
    static constexpr uint16_t kFitToPage = 0x0100;
    static constexpr uint16_t kOutlineSymbols = 0x0400;
    static constexpr uint16_t kNewSheet = kShowPageBreaks | kRowSumsBelow | kColSumsRight | kOutlineSymbols;

    bool OutlineSummaryRowsBelow = true;
    bool OutlineSummaryColsRight = true;
    uint16_t WsBool = kNewSheet;  // raw flags as a file holds them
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
    std::vector<THyperlink> Hyperlinks;    // in the order they were added or read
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
