// The values a formula computes with: number, text, boolean, error, empty, arrays and cell references.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "workbook/cell_value.h"

namespace varnex {

using TCalcError = TFlxFormulaErrorValue;

enum class TCalcKind : uint8_t { Empty, Number, Text, Boolean, Error, Array, Reference };

// A rectangle of cells on one sheet, or on every sheet from FirstSheet to LastSheet (a 3-D range).
// Sheets are 0-based; rows and columns 0-based and inclusive.
struct TCalcArea {
    int FirstSheet = 0, LastSheet = 0;
    int FirstRow = 0, FirstCol = 0, LastRow = 0, LastCol = 0;

    int Rows() const { return LastRow - FirstRow + 1; }
    int Cols() const { return LastCol - FirstCol + 1; }
    bool IsCell() const { return FirstRow == LastRow && FirstCol == LastCol && FirstSheet == LastSheet; }
    bool Contains(int sheet, int row, int col) const
    {
        return sheet >= FirstSheet && sheet <= LastSheet && row >= FirstRow && row <= LastRow && col >= FirstCol &&
               col <= LastCol;
    }
    bool operator==(const TCalcArea& o) const = default;
};

struct TCalcArray;

struct TCalcValue {
    TCalcKind Kind = TCalcKind::Empty;
    bool Boolean = false;
    TCalcError Error = TCalcError::ErrNull;
    double Number = 0.0;
    std::u16string Text;
    std::shared_ptr<const TCalcArray> Array;                  // Array
    TCalcArea Area;                                           // Reference: the first (usually only) area
    std::shared_ptr<const std::vector<TCalcArea>> MoreAreas;  // Reference: further areas of a union

    static TCalcValue MakeNumber(double v)
    {
        TCalcValue r;
        r.Kind = TCalcKind::Number;
        r.Number = v;
        return r;
    }
    static TCalcValue MakeText(std::u16string s)
    {
        TCalcValue r;
        r.Kind = TCalcKind::Text;
        r.Text = std::move(s);
        return r;
    }
    static TCalcValue MakeBoolean(bool v)
    {
        TCalcValue r;
        r.Kind = TCalcKind::Boolean;
        r.Boolean = v;
        return r;
    }
    static TCalcValue MakeError(TCalcError e)
    {
        TCalcValue r;
        r.Kind = TCalcKind::Error;
        r.Error = e;
        return r;
    }
    static TCalcValue MakeReference(const TCalcArea& area)
    {
        TCalcValue r;
        r.Kind = TCalcKind::Reference;
        r.Area = area;
        return r;
    }
    static TCalcValue MakeArray(std::shared_ptr<const TCalcArray> array);

    bool IsError() const { return Kind == TCalcKind::Error; }
    bool IsNumber() const { return Kind == TCalcKind::Number; }
    bool IsText() const { return Kind == TCalcKind::Text; }
    bool IsEmpty() const { return Kind == TCalcKind::Empty; }
    bool IsRange() const { return Kind == TCalcKind::Reference || Kind == TCalcKind::Array; }
    int AreaCount() const { return 1 + (MoreAreas ? static_cast<int>(MoreAreas->size()) : 0); }
    const TCalcArea& AreaAt(int i) const { return i == 0 ? Area : (*MoreAreas)[i - 1]; }
};

// A rectangle of values, row by row.
struct TCalcArray {
    int Rows = 0, Cols = 0;
    std::vector<TCalcValue> Values;

    TCalcArray() = default;
    TCalcArray(int rows, int cols) : Rows(rows), Cols(cols), Values(static_cast<size_t>(rows) * cols) {}
    TCalcValue& At(int row, int col) { return Values[static_cast<size_t>(row) * Cols + col]; }
    const TCalcValue& At(int row, int col) const { return Values[static_cast<size_t>(row) * Cols + col]; }
};

inline TCalcValue TCalcValue::MakeArray(std::shared_ptr<const TCalcArray> array)
{
    TCalcValue r;
    r.Kind = TCalcKind::Array;
    r.Array = std::move(array);
    return r;
}

}  // namespace varnex
