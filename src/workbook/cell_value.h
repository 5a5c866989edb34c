#pragma once
#include <cstdint>
#include <string>

#include "workbook/rich_string.h"

namespace varnex {

enum class TCellType : uint8_t { Empty = 0, Number = 1, DateTime = 2, String = 3, Boolean = 4, Error = 5, Formula = 6 };

// Error codes with their BIFF values.
enum class TFlxFormulaErrorValue : uint8_t {
    ErrNull = 0x00,
    ErrDiv0 = 0x07,
    ErrValue = 0x0F,
    ErrRef = 0x17,
    ErrName = 0x1D,
    ErrNum = 0x24,
    ErrNA = 0x2A,
};

// Last computed result of a formula cell as the file stored it; Empty when the file gave none.
enum class TFormulaResultKind : uint8_t { Empty = 0, Number = 1, String = 2, Boolean = 3, Error = 4 };

struct TFormulaResult {
    TFormulaResultKind Kind = TFormulaResultKind::Empty;
    double Number = 0.0;
    std::u16string String;
    bool Boolean = false;
    TFlxFormulaErrorValue Error = TFlxFormulaErrorValue::ErrNull;

    static TFormulaResult FromNumber(double v)
    {
        TFormulaResult r;
        r.Kind = TFormulaResultKind::Number;
        r.Number = v;
        return r;
    }
    static TFormulaResult FromString(std::u16string s)
    {
        TFormulaResult r;
        r.Kind = TFormulaResultKind::String;
        r.String = std::move(s);
        return r;
    }
    static TFormulaResult FromBoolean(bool v)
    {
        TFormulaResult r;
        r.Kind = TFormulaResultKind::Boolean;
        r.Boolean = v;
        return r;
    }
    static TFormulaResult FromError(TFlxFormulaErrorValue e)
    {
        TFormulaResult r;
        r.Kind = TFormulaResultKind::Error;
        r.Error = e;
        return r;
    }

    bool operator==(const TFormulaResult& o) const = default;
};

// A cell value at the facade. DateTime holds a serial day number of the 1900 date system
// (day 0 = 1899-12-30, fraction = time of day); the workbook converts it to its own date system.
struct TCellValue {
    TCellType Kind = TCellType::Empty;
    double Number = 0.0;  // Number and DateTime
    TRichString String;   // String
    bool Boolean = false;
    TFlxFormulaErrorValue Error = TFlxFormulaErrorValue::ErrNull;
    std::u16string Formula;        // Formula text
    TFormulaResult FormulaResult;  // Formula: its cached result

    static TCellValue Empty() { return {}; }
    static TCellValue FromNumber(double v)
    {
        TCellValue c;
        c.Kind = TCellType::Number;
        c.Number = v;
        return c;
    }
    static TCellValue FromDateTime(double serial)
    {
        TCellValue c;
        c.Kind = TCellType::DateTime;
        c.Number = serial;
        return c;
    }
    static TCellValue FromString(TRichString s)
    {
        TCellValue c;
        c.Kind = TCellType::String;
        c.String = std::move(s);
        return c;
    }
    static TCellValue FromBoolean(bool v)
    {
        TCellValue c;
        c.Kind = TCellType::Boolean;
        c.Boolean = v;
        return c;
    }
    static TCellValue FromError(TFlxFormulaErrorValue e)
    {
        TCellValue c;
        c.Kind = TCellType::Error;
        c.Error = e;
        return c;
    }
    static TCellValue FromFormula(std::u16string f, TFormulaResult result = {})
    {
        TCellValue c;
        c.Kind = TCellType::Formula;
        c.Formula = std::move(f);
        c.FormulaResult = std::move(result);
        return c;
    }

    bool operator==(const TCellValue& o) const = default;
};

}  // namespace varnex
