// Recalculation of a workbook of 100,000 rows: 3 data columns and 8 formula columns (arithmetic, a running
// total on the row above, IF, ROUND, a text function, VLOOKUP and SUMIF into a 1,000-row table on another
// sheet, a date function), stored without results. Prints the calculation's time and the peak memory.
// Usage: bench_calc [rows] [file.xlsx]   With a file name the workbook is saved there before the
// calculation, without results, for timing whole conversions (bench/calc_compare.sh).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calc/calc_engine.h"
#include "facade/xls_file.h"

using namespace varnex;

namespace {

long PeakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::u16string Text(const std::string& s) { return std::u16string(s.begin(), s.end()); }

void Fill(TXlsFile& book, int rows)
{
    book.SetActiveSheet(2);
    book.SetSheetName(u"Table");
    for (int r = 1; r <= 1000; ++r) {
        book.SetCellValue(r, 1, TCellValue::FromNumber(r));
        book.SetCellValue(r, 2, TCellValue::FromNumber(r * 1.5));
        book.SetCellValue(r, 3, TCellValue::FromString(TRichString(Text("item " + std::to_string(r)))));
    }
    book.SetActiveSheet(1);
    book.SetSheetName(u"Data");
    for (int r = 1; r <= rows; ++r) {
        const std::string n = std::to_string(r);
        book.SetCellValue(r, 1, TCellValue::FromNumber(r));
        book.SetCellValue(r, 2, TCellValue::FromNumber(r % 1000 + 1));
        book.SetCellValue(r, 3, TCellValue::FromString(TRichString(Text("name " + n))));
        book.SetCellValue(r, 4, TCellValue::FromFormula(Text("=A" + n + "*2+B" + n)));
        book.SetCellValue(r, 5,
                          TCellValue::FromFormula(Text(r == 1 ? "=D1" : "=E" + std::to_string(r - 1) + "+D" + n)));
        book.SetCellValue(r, 6, TCellValue::FromFormula(Text("=IF(A" + n + ">50000,\"high\",\"low\")")));
        book.SetCellValue(r, 7, TCellValue::FromFormula(Text("=ROUND(A" + n + "/7,2)")));
        book.SetCellValue(r, 8, TCellValue::FromFormula(Text("=UPPER(LEFT(C" + n + ",4))")));
        book.SetCellValue(r, 9, TCellValue::FromFormula(Text("=VLOOKUP(B" + n + ",Table!$A$1:$C$1000,3,0)")));
        book.SetCellValue(r, 10,
                          TCellValue::FromFormula(Text("=SUMIF(Table!$A$1:$A$1000,B" + n + ",Table!$B$1:$B$1000)")));
        book.SetCellValue(r, 11, TCellValue::FromFormula(Text("=EDATE(DATE(2024,1,31),MOD(A" + n + ",12))")));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    TXlsFile book(2, true);
    Fill(book, rows);
    if (argc > 2) {
        // A save computes what changed when the workbook calculates by itself: the first one, in manual
        // mode, only forgets the changes, so the file keeps its formulas without results.
        TCalcOptions& options = book.Workbook().Globals.CalcOptions;
        const TCalcOptions automatic = options;
        options.Mode = 0;
        options.SaveRecalc = false;
        book.Save(Text(argv[2]));
        options = automatic;
        book.Save(Text(argv[2]));
    }
    const long before = PeakRssKb();
    const auto start = std::chrono::steady_clock::now();
    TRecalcRequest request;
    request.Volatile = false;  // as the converter computes a file's formulas without results
    const TRecalcSummary summary = TCalcEngine(book.Workbook()).Recalculate(request);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d rows: %llu formulas computed (%llu errors) in %.3f s, %.0f formulas/s; peak RSS %ld MB "
                "(%ld MB before the calculation)\n",
                rows, static_cast<unsigned long long>(summary.Computed),
                static_cast<unsigned long long>(summary.Errors), seconds, summary.Computed / seconds,
                PeakRssKb() / 1024, before / 1024);
    return summary.Errors == 0 ? 0 : 1;
}
