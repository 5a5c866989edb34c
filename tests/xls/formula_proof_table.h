#pragma once
// The proof table of formula texts: every token kind, every pair of binary operators with and without
// parentheses, unary minus and plus and percent, the reference operators, sheet names that need quotes,
// "_xlfn." functions and array constants. Each text must come back unchanged from .xls and from .xlsx, and
// other readers must read the .xls to the same text and result (check_formula_proof.py).
#include <string>
#include <vector>

#include "base/utf.h"
#include "facade/xls_file.h"

namespace varnex::prooftable {

// The sheets the table's references name, in order; formulas go to column D of the first.
inline const std::vector<std::u16string>& SheetNames()
{
    static const std::vector<std::u16string> names = {u"Data", u"Other Sheet", u"It's", u"2019", u"Third"};
    return names;
}

inline std::vector<std::u16string> Formulas()
{
    std::vector<std::u16string> table = {
        // Constants.
        u"=1.5",
        u"=1E+20",
        u"=0.001",
        u"=123456789",
        u"=\"\"",
        u"=\"a\"\"b\"",
        u"=\"h\u00e9llo \u20ac\"",
        u"=TRUE",
        u"=FALSE",
        u"=#NULL!",
        u"=#DIV/0!",
        u"=#VALUE!",
        u"=#REF!",
        u"=#NAME?",
        u"=#NUM!",
        u"=#N/A",
        u"={1,2;3,4}",
        u"=SUM({1,2;3,4})",
        u"=INDEX({\"a\",TRUE;#N/A,-1.5},2,2)",
        u"=COUNTA({1,\"x\";TRUE,#DIV/0!})",
        // Unary operators and percent against power and each other.
        u"=-2^2",
        u"=-(2^2)",
        u"=(-2)^2",
        u"=2^-2",
        u"=-2%",
        u"=-(2%)",
        u"=2%^2",
        u"=2^2%",
        u"=+2",
        u"=--2",
        u"=-+2",
        u"=2*-3",
        u"=2-(-3)",
        u"=50%%",
        u"=-A1",
        u"=A1%",
        // References: relative, absolute, mixed; areas, whole columns and rows; names.
        u"=A1",
        u"=$A$1",
        u"=A$1",
        u"=$A1",
        u"=SUM(A1:B2)",
        u"=SUM($A$1:B$2)",
        u"=SUM(A:A)",
        u"=SUM($A:$B)",
        u"=SUM(1:1)",
        u"=SUM($1:$2)",
        u"=Total",
        u"=SUM(Total)*2",
        // The reference operators: range, intersection, union.
        u"=SUM(A1:B2 B1:C3)",
        u"=SUM((A1:B2,B1:C3))",
        u"=SUM(A1:B2:C3)",
        u"=SUM((A1,B2),C3)",
        u"=ROWS(A1:B3 A2:C2)",
        // Sheet names: plain, quoted for a space, an apostrophe or a leading digit; ranges of sheets.
        u"=Third!A1",
        u"='Other Sheet'!A1*2",
        u"='It''s'!A1",
        u"='2019'!B2",
        u"=SUM('Data:Other Sheet'!A1)",
        u"=SUM(Data:Third!A1:B2)",
        u"=SUM('Other Sheet'!A:A)",
        u"=SUM(Third!1:2)",
        u"=SUM('Other Sheet'!$A$1:B2)",
        // Functions: fixed and variable arguments, missing ones, jumps, volatile ones, nested.
        u"=ABS(-2)",
        u"=PI()",
        u"=SUM(1,2,3)",
        u"=MAX(A1:A5)",
        u"=IF(A1>1,\"big\",\"small\")",
        u"=IF(A1,,1)",
        u"=CHOOSE(2,\"a\",\"b\",\"c\")",
        u"=ROUND(B2/3,2)",
        u"=VLOOKUP(2,A1:B5,2,FALSE)",
        u"=SUMIF(A1:A5,\">2\",B1:B5)",
        u"=LEN(UPPER(\"ab\"))",
        u"=DATE(2020,1,31)",
        u"=NOW()",
        // Newer functions: IFERROR came with .xlsx itself, the others keep their "_xlfn." prefix.
        u"=IFERROR(1/0,7)",
        u"=_xlfn.CONCAT(\"a\",\"b\")",
        u"=_xlfn.TEXTJOIN(\"-\",TRUE,A1:B1)",
        u"=_xlfn.MAXIFS(A1:A5,B1:B5,\">2\")",
        u"=_xlfn.IFS(A1>0,\"p\",TRUE,\"n\")",
        u"=_xlfn.SWITCH(2,1,\"a\",2,\"b\")",
        u"=_xlfn.XLOOKUP(2,A1:A5,B1:B5)",
        u"=_xlfn.XMATCH(3,A1:A5)",
        u"=_xlfn.AGGREGATE(9,6,A1:A5)",
        u"=SUM(_xlfn.UNIQUE(A1:A5))",
        u"=SUM(_xlfn.FILTER(A1:A5,B1:B5>3))",
        u"=INDEX(_xlfn.SORT(A1:A5,1,-1),1)",
        u"=ROMAN(499,2)",
        u"=BAHTTEXT(B2)",
    };
    // Every pair of binary operators: as the precedence groups them, and parenthesised either way.
    static const char16_t* const kOperators[] = {u"^", u"*",  u"/", u"+",  u"-", u"&",
                                                 u"=", u"<>", u"<", u"<=", u">", u">="};
    for (const char16_t* a : kOperators) {
        for (const char16_t* b : kOperators) {
            const std::u16string x = a, y = b;
            table.push_back(u"=1" + x + u"2" + y + u"3");
            table.push_back(u"=(1" + x + u"2)" + y + u"3");
            table.push_back(u"=1" + x + u"(2" + y + u"3)");
        }
    }
    return table;
}

// A workbook with the table's sheets, numbers in Data!A1:B5, the name Total and the table in column D of
// Data (row i + 1 for entry i).
inline void FillWorkbook(TXlsFile& file)
{
    const auto& sheets = SheetNames();
    file.NewFile(static_cast<int>(sheets.size()));
    for (std::size_t i = sheets.size(); i-- > 0;) {
        file.SetActiveSheet(static_cast<int>(i) + 1);
        file.SetSheetName(sheets[i]);
        for (int r = 1; r <= 5; ++r) {
            file.SetCellValue(r, 1, TCellValue::FromNumber(r * (static_cast<double>(i) + 1)));
            file.SetCellValue(r, 2, TCellValue::FromNumber(r * 1.5));
        }
    }
    file.SetNamedRange({u"Total", 0, u"=Data!$A$1:$A$5", false});
    const auto formulas = Formulas();
    for (std::size_t i = 0; i < formulas.size(); ++i)
        file.SetCellValue(static_cast<int>(i) + 1, 4, TCellValue::FromFormula(formulas[i], {}));
}

}  // namespace varnex::prooftable
