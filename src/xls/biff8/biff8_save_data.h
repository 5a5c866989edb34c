#pragma once
// What the record writers of one .xls save share: the model, the XF numbering and the string indexes.
#include <cstdint>
#include <vector>

#include "workbook/palette.h"
#include "workbook/workbook.h"
#include "xls/biff8/biff8_formula_cells.h"
#include "xls/ole2/data_stream.h"

namespace varnex::biff8 {

// One XF record in writing order: a style XF, a made-up level XF or a cell XF.
struct TXFSlot {
    enum class TKind : std::uint8_t { Style, MadeUpLevel, Cell } Kind = TKind::Style;
    int Index = 0;  // into the style or cell formats
};

class TSaveData {
public:
    explicit TSaveData(const TWorkbook& workbook);

    const TWorkbook& Wb;
    const TWorkbookGlobals& G;
    bool Template = false;      // saved as a template: TEMPLATE follows the BOF
    int BiffVersion = 0;        // 1 selects the older BOF bytes and leaves out XFEXT records
    std::vector<int> StyleMap;  // style XF index -> BIFF XF number
    int MadeUpLevelXFs = 0;
    std::vector<TXFSlot> XFOrder;
    std::vector<std::uint32_t> SstIndexes;  // SST slot -> index in the written table
    int FirstVisibleTab = 0;
    TFormulaCells Formulas;  // compiled before anything is written: the globals need their EXTERNSHEET entries

    // BIFF XF number of cell format k (0 for a missing format).
    int CellXF(int k) const
    {
        if (k < 0) return 0;
        return k == 0 ? 15 : k + G.StyleXFs.Count() + MadeUpLevelXFs;
    }
    // BIFF colour number of a model colour (palette entry + 7, or an automatic colour's number).
    int ColorIndex(const TExcelColor& color) const;

private:
    mutable TPaletteRecord FPalette;
};

// Default theme colours 0..11 as 0xRRGGBB (dark 1, light 1, dark 2, light 2, accents, links).
std::uint32_t DefaultThemeColor(int theme);

}  // namespace varnex::biff8
