#pragma once
// Parsed-expression tokens (Ptg) of BIFF8 formulas: ids, operand classes and the fixed sizes of their data,
// shared by the decoder (FORMULA -> text) and the encoder (text -> FORMULA).
#include <cstdint>

namespace varnex::biff8 {

// Operand class of a classed token, kept in bits 5-6 of its id.
enum class TPtgClass : uint8_t { Reference = 1, Value = 2, Array = 3 };

namespace ptg {

// Tokens without a class.
constexpr uint8_t Exp = 0x01;  // shared formula or array anchor: row, column
constexpr uint8_t Tbl = 0x02;  // data table anchor: row, column
constexpr uint8_t Add = 0x03;
constexpr uint8_t Sub = 0x04;
constexpr uint8_t Mul = 0x05;
constexpr uint8_t Div = 0x06;
constexpr uint8_t Power = 0x07;
constexpr uint8_t Concat = 0x08;
constexpr uint8_t Lt = 0x09;
constexpr uint8_t Le = 0x0A;
constexpr uint8_t Eq = 0x0B;
constexpr uint8_t Ge = 0x0C;
constexpr uint8_t Gt = 0x0D;
constexpr uint8_t Ne = 0x0E;
constexpr uint8_t Isect = 0x0F;
constexpr uint8_t Union = 0x10;
constexpr uint8_t Range = 0x11;
constexpr uint8_t Uplus = 0x12;
constexpr uint8_t Uminus = 0x13;
constexpr uint8_t Percent = 0x14;
constexpr uint8_t Paren = 0x15;
constexpr uint8_t MissArg = 0x16;
constexpr uint8_t Str = 0x17;       // 8-bit length, option byte, characters
constexpr uint8_t Extended = 0x18;  // a second id byte follows (PtgList and others)
constexpr uint8_t Attr = 0x19;      // option byte, 16-bit data (and a jump table for CHOOSE)
constexpr uint8_t Err = 0x1C;
constexpr uint8_t Bool = 0x1D;
constexpr uint8_t Int = 0x1E;
constexpr uint8_t Num = 0x1F;

// Classed tokens, by their base id (class bits clear); add the class with Classed().
constexpr uint8_t Array = 0x00;    // 7 unused bytes; the values follow the expression (rgcb)
constexpr uint8_t Func = 0x01;     // 16-bit function id
constexpr uint8_t FuncVar = 0x02;  // argument count (7 bits), 16-bit function id (bit 15: command)
constexpr uint8_t Name = 0x03;     // 32-bit defined-name number (1-based)
constexpr uint8_t Ref = 0x04;      // row, column with the relative flags
constexpr uint8_t Area = 0x05;     // first row, last row, first column, last column
constexpr uint8_t MemArea = 0x06;  // 4 unused bytes, 16-bit size of the sub-expression; areas in rgcb
constexpr uint8_t MemErr = 0x07;
constexpr uint8_t MemNoMem = 0x08;
constexpr uint8_t MemFunc = 0x09;  // 16-bit size of the sub-expression
constexpr uint8_t RefErr = 0x0A;
constexpr uint8_t AreaErr = 0x0B;
constexpr uint8_t RefN = 0x0C;  // relative to the cell that holds the formula
constexpr uint8_t AreaN = 0x0D;
constexpr uint8_t NameX = 0x19;  // EXTERNSHEET index, 32-bit external-name number
constexpr uint8_t Ref3d = 0x1A;  // EXTERNSHEET index, then as Ref
constexpr uint8_t Area3d = 0x1B;
constexpr uint8_t RefErr3d = 0x1C;
constexpr uint8_t AreaErr3d = 0x1D;

constexpr uint8_t Classed(uint8_t base, TPtgClass cls) { return static_cast<uint8_t>(base | (uint8_t(cls) << 5)); }

// PtgAttr option bits.
constexpr uint8_t AttrSemi = 0x01;    // volatile formula
constexpr uint8_t AttrIf = 0x02;      // jump over the true branch of IF
constexpr uint8_t AttrChoose = 0x04;  // jump table of CHOOSE
constexpr uint8_t AttrGoto = 0x08;    // jump to the end of an IF or CHOOSE branch
constexpr uint8_t AttrSum = 0x10;     // SUM of one argument
constexpr uint8_t AttrBaxcel = 0x20;  // assignment-style formula of a macro sheet
constexpr uint8_t AttrSpace = 0x40;   // spaces or line breaks the user typed

}  // namespace ptg

// Column and row flags of the 16-bit column field of Ref, Area and their 3-D and N forms.
constexpr uint16_t kColumnRelative = 0x4000;
constexpr uint16_t kRowRelative = 0x8000;
constexpr uint16_t kColumnMask = 0x3FFF;

// Function id used for calls of add-in and user-defined functions: the name is the first argument.
constexpr uint16_t kUserDefinedFunction = 0x00FF;

// Values of the serialised array constants and of PtgErr / BOOLERR errors.
namespace serar {
constexpr uint8_t Nil = 0x00;
constexpr uint8_t Num = 0x01;
constexpr uint8_t Str = 0x02;
constexpr uint8_t Bool = 0x04;
constexpr uint8_t Err = 0x10;
}  // namespace serar

}  // namespace varnex::biff8
