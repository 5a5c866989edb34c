#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/cell_value.h"
#include "workbook/document_properties.h"
#include "workbook/flx_format.h"
#include "workbook/workbook_format.h"
#include "workbook/workbook_globals.h"

namespace varnex {

class TExcelFile;

// The facade's view of the properties; forwards to its facade.
class TDocumentProperties {
public:
    explicit TDocumentProperties(TExcelFile& owner) : FOwner(owner) {}
    void SetStandardProperty(TPropertyId id, const std::u16string& value);
    void SetStandardProperty(int id, const std::u16string& value);
    std::u16string GetStandardProperty(TPropertyId id) const;
    std::u16string GetStandardProperty(int id) const;

private:
    TExcelFile& FOwner;
};

// The workbook facade. Rows and columns are 1-based; a format index of -1 means "no format given".
class TExcelFile {
public:
    TExcelFile();
    virtual ~TExcelFile() = default;
    TExcelFile(const TExcelFile&) = delete;
    TExcelFile& operator=(const TExcelFile&) = delete;

    TDocumentProperties& DocumentProperties() { return FDocumentProperties; }

    virtual void NewFile(int sheetCount, TExcelFileFormat fileFormat = TExcelFileFormat::v2003) = 0;
    virtual void Open(const std::u16string& fileName) = 0;
    virtual void Save(const std::u16string& fileName) = 0;
    // Formula cells the last save wrote as their cached value because the format could not hold their
    // formula; 0 after a save that kept every formula.
    virtual std::uint64_t FormulasSavedAsValues() const { return 0; }

    virtual int ActiveSheet() const = 0;
    virtual void SetActiveSheet(int sheet) = 0;
    virtual int SheetCount() const = 0;
    virtual std::u16string SheetName() const = 0;
    virtual void SetSheetName(const std::u16string& name) = 0;

    virtual void SetCellValue(int row, int col, const TCellValue& value, int formatIndex = -1) = 0;
    virtual void SetCellValue(int row, int col, const TRichString& value, int formatIndex = -1) = 0;
    virtual TCellValue GetCellValue(int row, int col) const = 0;
    virtual void SetCellFromHtml(int row, int col, std::u16string_view html, int formatIndex = -1) = 0;

    virtual int GetCellFormat(int row, int col) const = 0;
    virtual int GetRowFormat(int row) const = 0;
    virtual int GetColFormat(int col) const = 0;
    virtual int GetCellVisibleFormat(int row, int col) const = 0;
    virtual TFlxFormat GetFormat(int index) const = 0;
    virtual int AddFormat(const TFlxFormat& format) = 0;
    virtual int AddFont(const TFlxFont& font) = 0;

    virtual std::vector<bool> GetUsedPaletteColors() const = 0;
    virtual int NearestColorIndex(uint32_t rgb) = 0;
    virtual int NearestColorIndex(uint32_t rgb, std::vector<bool>& used) = 0;
    virtual void SetColorPalette(int entry, uint32_t rgb) = 0;
    virtual uint32_t GetColorPalette(int entry) const = 0;

    virtual void SetRowHeight(int row, int twips) = 0;
    virtual int GetRowHeight(int row) const = 0;
    virtual void SetColWidth(int col, int width) = 0;
    virtual int GetColWidth(int col) const = 0;
    virtual void SetRowHidden(int row, bool hidden) = 0;
    virtual bool GetRowHidden(int row) const = 0;
    virtual void SetColHidden(int col, bool hidden) = 0;
    virtual bool GetColHidden(int col) const = 0;
    virtual void MergeCells(int firstRow, int firstCol, int lastRow, int lastCol) = 0;
    virtual void SetRowOutlineLevel(int firstRow, int lastRow, int level) = 0;

    virtual bool ShowGridLines() const = 0;
    virtual void SetShowGridLines(bool value) = 0;
    virtual std::u16string PageHeader() const = 0;
    virtual void SetPageHeader(const std::u16string& text) = 0;
    virtual std::u16string PageFooter() const = 0;
    virtual void SetPageFooter(const std::u16string& text) = 0;
    virtual bool PrintLandscape() const = 0;
    virtual void SetPrintLandscape(bool value) = 0;
    virtual int PrintScale() const = 0;
    virtual void SetPrintScale(int value) = 0;
    virtual bool PrintHCentered() const = 0;
    virtual void SetPrintHCentered(bool value) = 0;
    virtual bool OutlineSummaryRowsBelow() const = 0;
    virtual void SetOutlineSummaryRowsBelow(bool value) = 0;
    virtual bool OutlineSummaryColsRight() const = 0;
    virtual void SetOutlineSummaryColsRight(bool value) = 0;
    virtual int SetNamedRange(const TNamedRange& range) = 0;

    virtual void SetStandardProperty(int id, const std::u16string& value) = 0;
    virtual std::u16string GetStandardProperty(int id) const = 0;

private:
    TDocumentProperties FDocumentProperties;
};

}  // namespace varnex
