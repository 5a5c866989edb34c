#pragma once

#include "export/export_options.h"
#include "export/exportable_grid.h"
#include "export/row_border_array.h"
#include "workbook/flx_format.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace tablinor {

// Makes the workbook palette hold an RGB colour (0x00RRGGBB) that a format uses.
using TPaletteFitter = std::function<void(std::uint32_t rgb)>;

struct TCellFormatInput {
    const TExportableGrid& Grid;
    const TExportOptions& Options;
    QStringView Text;  // the prepared text
    int GridCol;       // real column
    int GridRow;       // displayed row
    int ColSpan;       // extra columns of a merged base cell
};

// One border side as a cell decides it: kept from the starting format, or thin in a colour taken
// from the grid's pen (fitted into the palette) or carried over from a neighbour (fitted already).
struct TLookSide {
    enum class TSource : std::uint8_t { Kept, Pen, Neighbour };
    TSource Source = TSource::Kept;
    varnex::TExcelColor Color;
    bool operator==(const TLookSide&) const = default;
};

// Everything a grid cell's format depends on besides the format it starts from. Reading it moves
// the border memory on, so equal looks on one starting format fill equal formats.
struct TMappedLook {
    TCellVisualProperties Visual;
    TLookSide Top, Left, Bottom, Right;
    std::optional<std::uint8_t> Rotation;
    std::optional<bool> Locked;
    bool Wrap = false;  // true sets wrapping, false keeps the starting format's
    bool operator==(const TMappedLook&) const = default;
    std::size_t Hash() const;
};

// Asks the grid how one cell looks and passes its bottom and right borders on to the cells after it.
TMappedLook ReadMappedLook(const TCellFormatInput& cell, TRowBorderArray& borderMemory);
// Fills `format` with a look: font, fill, borders, rotation, protection, wrapping and alignment.
// Fields the look has no say on keep their value.
void ApplyMappedLook(const TMappedLook& look, varnex::TFlxFormat& format, const TPaletteFitter& fitColor);

// ReadMappedLook then ApplyMappedLook.
void MapCellFormat(const TCellFormatInput& cell, varnex::TFlxFormat& format, TRowBorderArray& borderMemory,
                   const TPaletteFitter& fitColor);

// The format field for a grid rotation angle; std::nullopt leaves the rotation as it is.
std::optional<std::uint8_t> RotationFromAngle(int angle);

}  // namespace tablinor
