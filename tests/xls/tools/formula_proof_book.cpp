// Writes the proof table of formula texts (formula_proof_table.h) as one .xls workbook, each formula with
// the result the calculation engine gives it, and prints the table, one "row TAB text" line per formula.
#include <cstdio>

#include "base/errors.h"
#include "calc/calc_engine.h"
#include "formula_proof_table.h"

using namespace varnex;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.xls\n", argv[0]);
        return 2;
    }
    try {
        TXlsFile file;
        file.SetAllowOverwritingFiles(true);
        prooftable::FillWorkbook(file);
        TRecalcRequest request;
        request.All = true;
        request.Clock = [] { return 46000.5; };
        TCalcEngine(file.Workbook()).Recalculate(request);
        file.Save(FromUtf8(argv[1]));
        if (file.FormulasSavedAsValues() != 0) {
            std::fprintf(stderr, "%llu formulas saved as values\n",
                         static_cast<unsigned long long>(file.FormulasSavedAsValues()));
            return 1;
        }
        const auto formulas = prooftable::Formulas();
        for (std::size_t i = 0; i < formulas.size(); ++i) std::printf("%zu\t%s\n", i + 1, ToUtf8(formulas[i]).c_str());
    } catch (const TEngineError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
