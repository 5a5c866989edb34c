// The proof table of formula texts (formula_proof_table.h) saved as .xls and as .xlsx and read back: every
// text unchanged, none saved as its value.
#include <gtest/gtest.h>

#include "formula_proof_table.h"
#include "support/temp_folder.h"

namespace varnex {
namespace {

class FormulaProofTable : public testing::TTempFolderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FormulaProofTable, EveryTextComesBackUnchanged)
{
    const std::string name = std::string("proof.") + GetParam();
    TXlsFile out;
    prooftable::FillWorkbook(out);
    out.Save(Path(name));
    EXPECT_EQ(out.FormulasSavedAsValues(), 0u);
    TXlsFile in;
    in.Open(Path(name));
    in.SetActiveSheet(1);
    const auto formulas = prooftable::Formulas();
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        const TCellValue cell = in.GetCellValue(static_cast<int>(i) + 1, 4);
        EXPECT_EQ(cell.Kind, TCellType::Formula) << ToUtf8(formulas[i]);
        EXPECT_EQ(ToUtf8(cell.Formula), ToUtf8(formulas[i]));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, FormulaProofTable, ::testing::Values("xls", "xlsx"));

}  // namespace
}  // namespace varnex
