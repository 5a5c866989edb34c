// Random formulas over a small random workbook, recalculated under a small budget. The input's first 64
// bytes fill the cells A1:H8 of both sheets (numbers, texts, booleans, errors, blanks); the rest is split at
// newlines into formula texts, placed from column J down and across both sheets, and also used as two
// defined names. The first formula is also an array formula over N1:O3; after the recalculation a cell the
// input names changes and a second, incremental recalculation follows.
#include <cstddef>
#include <cstdint>
#include <string>

#include "calc/calc_engine.h"
#include "workbook/workbook.h"

namespace {

void FillCell(varnex::TWorkbook& book, int sheet, uint32_t row, uint16_t col, uint8_t byte)
{
    varnex::TCellList& cells = book.Sheet(sheet).Cells;
    varnex::TSST& sst = book.Globals.SST;
    switch (byte % 6) {
    case 0: break;
    case 1: cells.SetCell(row, varnex::TCell::MakeNumber(col, 0, static_cast<double>(byte) - 100.5), 255, sst); break;
    case 2: cells.SetCell(row, varnex::TCell::MakeString(col, 0, sst.Add(byte % 4 ? u"x" : u"12")), 255, sst); break;
    case 3: cells.SetCell(row, varnex::TCell::MakeBoolean(col, 0, byte & 8), 255, sst); break;
    case 4: cells.SetCell(row, varnex::TCell::MakeError(col, 0, varnex::TFlxFormulaErrorValue::ErrNA), 255, sst); break;
    default: cells.SetCell(row, varnex::TCell::MakeNumber(col, 0, byte), 255, sst); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    varnex::TWorkbook book;
    book.AddSheet(std::make_unique<varnex::TWorkSheet>(), u"Sheet1");
    book.AddSheet(std::make_unique<varnex::TWorkSheet>(), u"My Sheet");
    const size_t cellBytes = std::min<size_t>(size, 64);
    for (size_t i = 0; i < cellBytes; ++i) {
        FillCell(book, 0, static_cast<uint32_t>(i / 8), static_cast<uint16_t>(i % 8), data[i]);
        FillCell(book, 1, static_cast<uint32_t>(i / 8), static_cast<uint16_t>(i % 8), data[i] ^ 0x55);
    }
    std::u16string text, first;
    int placed = 0;
    auto place = [&] {
        if (text.empty() || placed >= 64) return;
        if (placed == 0) first = text;
        if (placed < 2) book.Globals.Names.push_back({placed ? u"Two" : u"One", placed, text, false});
        book.Sheet(placed % 2)
            .Cells.SetFormulaCell(static_cast<uint32_t>(placed / 4), static_cast<uint16_t>(9 + placed % 4), 0, text, {},
                                  255, book.Globals.SST);
        ++placed;
        text.clear();
    };
    for (size_t i = cellBytes; i < size; ++i) {
        if (data[i] == '\n') place();
        else text.push_back(static_cast<char16_t>(data[i]));
    }
    place();
    if (!first.empty() && book.Sheet(0).Cells.AddArrayFormula({0, 2, 13, 14}))
        for (uint32_t row = 0; row <= 2; ++row)
            for (uint16_t col = 13; col <= 14; ++col)
                book.Sheet(0).Cells.SetFormulaCell(row, col, 0, first, {}, 255, book.Globals.SST);
    varnex::TRecalcRequest request;
    request.Clock = [] { return 45000.5; };
    request.RandomSeed = 1;
    request.Budget = 2'000'000;
    book.Globals.CalcOptions.Iteration = size % 2 == 1;
    book.Globals.CalcOptions.Count = 20;
    varnex::TCalcEngine engine(book);
    engine.Recalculate(request);
    const uint8_t changed = size > 0 ? data[size - 1] : 0;
    FillCell(book, 0, changed % 8, static_cast<uint16_t>((changed / 8) % 8), changed ^ 0x33);
    engine.MarkChanged({0, changed % 8, (changed / 8) % 8});
    engine.Recalculate(request);
    return 0;
}
