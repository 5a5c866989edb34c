#pragma once

#include "workbook/number_format/number_format.h"

#include <QString>

namespace tablinor {

class TComparisonGrid;

// Where the sheet lands in the grid: sheet row XlsStartRow (1-based) goes to grid row GridStartRow
// (0-based), and the same for columns.
struct TGridImportLocation {
    int GridStartRow = 0;
    int GridStartCol = 0;
    int XlsStartRow = 1;
    int XlsStartCol = 1;
};

struct TImportOptions {
    bool Formulas = true;              // a formula cell gives its value as displayed; off: it stays empty
    bool IgnoreNumericFormat = false;  // on: numbers as General, whatever their format code
    bool ClearCells = true;            // empty every grid cell before the import
    bool ResizeGrid = true;            // size the grid to the sheet's used range
};

// Reads one sheet of a workbook file (format detected from its content) into a grid as the texts
// a spreadsheet displays, plain, with line breaks as CR LF and trimmed.
class TAdvGridExcelImport {
public:
    explicit TAdvGridExcelImport(TComparisonGrid& grid) : FGrid(grid) {}

    TGridImportLocation& Location() { return FLocation; }
    TImportOptions& ImportOptions() { return FOptions; }
    void SetFormatLocale(const varnex::TFormatLocale& locale) { FLocale = locale; }
    // Sheet rows read and filled at most (the grid is sized to the rows read); -1 for all.
    void SetRowLimit(int rows) { FRowLimit = rows; }

    // Sheet 0 is the sheet the file marks as active, else 1-based. Engine errors of the open pass
    // through and leave the grid untouched.
    void Import(const QString& fileName, int sheet = 0);

private:
    TComparisonGrid& FGrid;
    TGridImportLocation FLocation;
    TImportOptions FOptions;
    varnex::TFormatLocale FLocale;
    int FRowLimit = -1;
};

// Line breaks as CR LF, then characters of code 32 or below removed at both ends.
QString ImportedCellText(const QString& text);

}  // namespace tablinor
