// "Precision as displayed": a workbook setting under which a computed number is kept as its cell shows it.
#pragma once
#include <string_view>

#include "calc/calc_context.h"

namespace varnex {

class TWorkbook;

// value rounded to what the number format code shows of it: the decimals of a number or scientific
// section (after its percent and thousands scaling). General, fraction, date, time and text sections
// show no fixed precision and keep the value.
double RoundAsDisplayed(double value, std::u16string_view formatCode);

// The value a formula cell keeps: under "precision as displayed" a number rounded to its cell's format,
// otherwise the value itself.
TCalcValue ValueAsStored(const TWorkbook& workbook, const TCellPosition& cell, const TCalcValue& value);

}  // namespace varnex
