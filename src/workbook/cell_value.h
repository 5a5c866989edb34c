#pragma once
#include <cstdint>
#include <string>

#include "workbook/rich_string.h"

namespace varnex {

enum class TCellType : uint8_t { Empty = 0, Number = 1, DateTime = 2, String = 3, Boolean = 4, Error = 5, Formula = 6 };

// Error codes with their BIFF values.
enum class TFlxFormulaErrorValue : uint8_t {
    ErrNull = 0x00, ErrDiv0 = 0x07, ErrValue = 0x0F, ErrRef = 0x17, ErrName = 0x1D, ErrNum = 0x24, ErrNA = 0x2A,
};

// A cell value at the facade. DateTime holds a serial day number of the 1900 date system
// (day 0 = 1899-12-30, fraction = time of day); the workbook converts it to its own date system.
struct TCellValue {
    TCellType Kind = TCellType::Empty;
    double Number = 0.0;  // Number and DateTime
    TRichString String;   // String
    bool Boolean = false;
    TFlxFormulaErrorValue Error = TFlxFormulaErrorValue::ErrNull;
    std::u16string Formula;  // Formula text

    static TCellValue Empty() { return {}; }
    static TCellValue FromNumber(double v) { TCellValue c; c.Kind = TCellType::Number; c.Number = v; return c; }
    static TCellValue FromDateTime(double serial) { TCellValue c; c.Kind = TCellType::DateTime; c.Number = serial; return c; }
    static TCellValue FromString(TRichString s) { TCellValue c; c.Kind = TCellType::String; c.String = std::move(s); return c; }
    static TCellValue FromBoolean(bool v) { TCellValue c; c.Kind = TCellType::Boolean; c.Boolean = v; return c; }
    static TCellValue FromError(TFlxFormulaErrorValue e) { TCellValue c; c.Kind = TCellType::Error; c.Error = e; return c; }
    static TCellValue FromFormula(std::u16string f) { TCellValue c; c.Kind = TCellType::Formula; c.Formula = std::move(f); return c; }

    bool operator==(const TCellValue& o) const = default;
};

}  // namespace varnex
