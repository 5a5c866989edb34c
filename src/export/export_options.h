#pragma once

namespace tablinor {

enum class THyperlinkExportMode { None, FirstLink };

// What the exporter copies from the grid; the defaults are those of a freshly created exporter.
struct TExportOptions {
    bool CellSizes = true;
    bool Formulas = true;
    bool CellsAsStrings = false;
    bool CellFormatting = true;
    bool WordWrapped = true;
    bool RawHTML = false;
    bool RawRTF = false;
    bool Images = true;
    bool Comments = true;
    bool Checkboxes = true;
    bool HiddenColumns = false;
    bool HiddenRows = false;
    bool HardBorders = false;
    bool ShowGridLines = true;
    bool CellMargins = true;
    bool ReadonlyCellsAsLocked = false;
    bool PrintOptions = true;
    bool Outlines = true;
    bool SummaryRowsBelowDetail = false;
    bool UseExcelStandardColorPalette = true;
    THyperlinkExportMode Hyperlinks = THyperlinkExportMode::FirstLink;
    // Choices for a workbook a person works in; off, the workbook is the grid's copy and nothing more.
    bool FreezeTitleRows = false;   // a frozen pane below the title rows
    bool AutoFilter = false;        // filter buttons on the last title row over the exported range
    bool NumbersAsNumbers = false;  // a plain text that is a whole number becomes a number shown alike
};

}  // namespace tablinor
