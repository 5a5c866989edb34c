// Formula cells from record sequences: FORMULA with STRING, SHRFMLA, ARRAY and TABLE; and the cells the
// model keeps for them.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/errors.h"
#include "facade/xls_file.h"
#include "formula_token_support.h"
#include "support/engine_error.h"
#include "workbook/cell_list.h"
#include "workbook/sst.h"
#include "xls/formula/biff8_formula_reader.h"

namespace varnex {
namespace {

using namespace formulatest;
using varnex::testing::EngineErrorOf;

TBytes Special(uint8_t kind, uint8_t value = 0) { return {kind, 0, value, 0, 0, 0, 0xFF, 0xFF}; }
TBytes WithCce(const TBytes& rgce) { return Cat({Le16(uint16_t(rgce.size())), rgce}); }

TBytes Formula(uint16_t row, uint16_t col, const TBytes& value, const TBytes& rgce, uint16_t xf = 15)
{
    return Cat({Le16(row), Le16(col), Le16(xf), value, Le16(0), {0, 0, 0, 0}, WithCce(rgce)});
}
TBytes Exp(uint16_t row, uint16_t col) { return Cat({{0x01}, Le16(row), Le16(col)}); }
TBytes Tbl(uint16_t row, uint16_t col) { return Cat({{0x02}, Le16(row), Le16(col)}); }
TBytes RefN(int16_t dr, int8_t dc) { return Cat({{0x2C}, Le16(uint16_t(dr)), Le16(uint16_t(0xC000 | uint8_t(dc)))}); }
TBytes Ref(uint16_t row, uint16_t col) { return Cat({{0x24}, Le16(row), Le16(uint16_t(0xC000 | col))}); }
const TBytes kAdd{0x03};
TBytes Range(uint16_t r1, uint16_t r2, uint8_t c1, uint8_t c2) { return Cat({Le16(r1), Le16(r2), {c1, c2}}); }

class TNoNames : public TBiff8FormulaNames {
public:
    std::u16string ExternSheetText(uint16_t) const override { return {}; }
    std::u16string DefinedNameText(uint32_t) const override { return {}; }
    std::u16string ExternNameText(uint16_t, uint32_t) const override { return {}; }
};

struct TFixture {
    TNoNames Names;
    std::vector<TBiff8FormulaCell> Cells;
    TBiff8FormulaReader Reader{Names, [this](TBiff8FormulaCell&& c) { Cells.push_back(std::move(c)); }};
};

TEST(FormulaReader, CachedResultsOfEveryKind)
{
    TFixture f;
    f.Reader.Formula(Formula(0, 0, Double(2.5), Cat({Int(1), Int(2), kAdd})));
    EXPECT_TRUE(f.Reader.HasPending());
    f.Reader.Formula(Formula(1, 0, Special(0), Ref(0, 0)));
    f.Reader.String(Cat({Le16(3), {0x00}, {'a', 'b', 'c'}}));
    f.Reader.Formula(Formula(2, 0, Special(0), Ref(0, 0)));
    f.Reader.String(Cat({Le16(2), {0x01}, Le16(0x20AC), Le16(u'x')}));
    f.Reader.Formula(Formula(3, 0, Special(1, 1), Ref(0, 0)));
    f.Reader.Formula(Formula(4, 0, Special(2, 0x07), Ref(0, 0)));
    f.Reader.Formula(Formula(5, 0, Special(3), Ref(0, 0)));
    f.Reader.Formula(Formula(6, 0, Special(0), Ref(0, 0)));
    f.Reader.StringText(u"decoded by the caller");
    f.Reader.Formula(Formula(7, 0, Special(2, 0x99), Ref(0, 0)));
    f.Reader.Flush();
    EXPECT_FALSE(f.Reader.HasPending());
    ASSERT_EQ(f.Cells.size(), 8u);
    EXPECT_EQ(f.Cells[0].Text, u"=1+2");
    EXPECT_EQ(f.Cells[0].XF, 15);
    EXPECT_EQ(f.Cells[0].Result, TFormulaResult::FromNumber(2.5));
    EXPECT_EQ(f.Cells[1].Result, TFormulaResult::FromString(u"abc"));
    EXPECT_EQ(f.Cells[2].Result, TFormulaResult::FromString(u"\u20ACx"));
    EXPECT_EQ(f.Cells[3].Result, TFormulaResult::FromBoolean(true));
    EXPECT_EQ(f.Cells[4].Result, TFormulaResult::FromError(TFlxFormulaErrorValue::ErrDiv0));
    EXPECT_EQ(f.Cells[5].Result, TFormulaResult::FromString(u""));
    EXPECT_EQ(f.Cells[6].Result, TFormulaResult::FromString(u"decoded by the caller"));
    EXPECT_EQ(f.Cells[7].Result, TFormulaResult{});
    for (const auto& c : f.Cells) EXPECT_EQ(c.Col, 0);
    EXPECT_EQ(f.Cells[7].Row, 7);
}

TEST(FormulaReader, SharedFormulaIsDecodedRelativeToEachCell)
{
    TFixture f;
    const TBytes shared = Cat({Range(1, 3, 1, 1), {0, 3}, WithCce(Cat({RefN(-1, -1), Int(1), kAdd}))});
    f.Reader.Formula(Formula(1, 1, Double(1), Exp(1, 1)));
    f.Reader.SharedFormula(shared);
    f.Reader.Formula(Formula(2, 1, Double(2), Exp(1, 1)));
    f.Reader.Formula(Formula(3, 1, Double(3), Exp(1, 1)));
    f.Reader.Formula(Formula(4, 1, Double(4), Exp(1, 1)));  // outside the shared range
    f.Reader.Formula(Formula(5, 1, Double(5), Exp(9, 9)));  // no such anchor
    f.Reader.Flush();
    ASSERT_EQ(f.Cells.size(), 5u);
    EXPECT_EQ(f.Cells[0].Text, u"=A1+1");
    EXPECT_EQ(f.Cells[1].Text, u"=A2+1");
    EXPECT_EQ(f.Cells[2].Text, u"=A3+1");
    EXPECT_EQ(f.Cells[3].Text, u"");
    EXPECT_EQ(f.Cells[3].Result, TFormulaResult::FromNumber(4));
    EXPECT_EQ(f.Cells[4].Text, u"");
}

TEST(FormulaReader, StringMayFollowTheSharedFormula)
{
    TFixture f;
    f.Reader.Formula(Formula(0, 2, Special(0), Exp(0, 2)));
    f.Reader.SharedFormula(Cat({Range(0, 1, 2, 2), {0, 2}, WithCce(RefN(0, -2))}));
    f.Reader.String(Cat({Le16(1), {0x00}, {'z'}}));
    f.Reader.Flush();
    ASSERT_EQ(f.Cells.size(), 1u);
    EXPECT_EQ(f.Cells[0].Text, u"=A1");
    EXPECT_EQ(f.Cells[0].Result, TFormulaResult::FromString(u"z"));
}

TEST(FormulaReader, ArrayFormulaTextGoesToEveryCellOfItsRange)
{
    TFixture f;
    const TBytes rgce = Cat({{0x65}, Le16(0), Le16(1), Le16(0xC000), Le16(0xC000), Int(2), {0x05}});
    f.Reader.Formula(Formula(0, 1, Double(2), Exp(0, 1)));
    f.Reader.Array(Cat({Range(0, 1, 1, 1), Le16(0), {0, 0, 0, 0}, WithCce(rgce)}));
    f.Reader.Formula(Formula(1, 1, Double(4), Exp(0, 1)));
    f.Reader.Flush();
    ASSERT_EQ(f.Cells.size(), 2u);
    EXPECT_EQ(f.Cells[0].Text, u"=A1:A2*2");
    EXPECT_EQ(f.Cells[1].Text, u"=A1:A2*2");
    EXPECT_EQ(f.Cells[1].Result, TFormulaResult::FromNumber(4));
    // The first cell carries the range, so that the formula is computed over it.
    EXPECT_TRUE(f.Cells[0].ArrayAnchor);
    EXPECT_EQ(f.Cells[0].ArrayLastRow, 1);
    EXPECT_EQ(f.Cells[0].ArrayLastCol, 1);
    EXPECT_FALSE(f.Cells[1].ArrayAnchor);
}

TEST(FormulaReader, DataTablesShowTheirInputCells)
{
    struct TCase {
        uint16_t Flags;
        const char16_t* Text;
    } cases[] = {
        {0x0008, u"=TABLE(A1,B2)"},
        {0x0004, u"=TABLE(A1,)"},
        {0x0000, u"=TABLE(,A1)"},
        {0x0018, u"=TABLE(#REF!,B2)"},
    };
    for (const TCase& c : cases) {
        TFixture f;
        f.Reader.Formula(Formula(2, 2, Double(7), Tbl(2, 2)));
        f.Reader.Table(Cat({Range(2, 3, 2, 3), Le16(c.Flags), Le16(0), Le16(0), Le16(1), Le16(1)}));
        f.Reader.Formula(Formula(3, 3, Double(8), Tbl(2, 2)));
        f.Reader.Formula(Formula(4, 4, Double(9), Tbl(2, 2)));  // outside the table
        f.Reader.Flush();
        ASSERT_EQ(f.Cells.size(), 3u);
        EXPECT_EQ(f.Cells[0].Text, c.Text);
        EXPECT_EQ(f.Cells[1].Text, c.Text);
        EXPECT_EQ(f.Cells[2].Text, u"");
    }
}

TEST(FormulaReader, BadRecords)
{
    TFixture f;
    EXPECT_EQ(EngineErrorOf<TAdapterError>([&] { f.Reader.Formula(TBytes(21, 0)); }), adapter_error::FileInvalid);
    // A cce beyond the record keeps the cached result only.
    TBytes cut = Formula(0, 0, Double(3), Int(1));
    cut.pop_back();
    f.Reader.Formula(cut);
    f.Reader.Formula(Formula(1, 0, Special(0), Int(1)));
    EXPECT_EQ(EngineErrorOf<TAdapterError>([&] {
                  f.Reader.String(Cat({Le16(4), {0x00}, {'a', 'b', 'c'}}));
              }),
              adapter_error::RecordReadError);
    EXPECT_EQ(EngineErrorOf<TAdapterError>([&] {
                  f.Reader.String(Cat({Le16(2), {0x01}, {'a', 0, 'b'}}));
              }),
              adapter_error::RecordReadError);
    EXPECT_EQ(EngineErrorOf<TAdapterError>([&] { f.Reader.String(TBytes{1, 0}); }), adapter_error::RecordReadError);
    // Short SHRFMLA, ARRAY and TABLE records are ignored; the cell keeps its cached result.
    f.Reader.SharedFormula(TBytes(9, 0));
    f.Reader.Array(TBytes(13, 0));
    f.Reader.Table(TBytes(15, 0));
    f.Reader.Flush();
    ASSERT_EQ(f.Cells.size(), 2u);
    EXPECT_EQ(f.Cells[0].Text, u"");
    EXPECT_EQ(f.Cells[0].Result, TFormulaResult::FromNumber(3));
    EXPECT_EQ(f.Cells[1].Text, u"=1");
}

// A long shared text repeated in many small FORMULA records stops at a multiple of the bytes read.
TEST(FormulaReader, RepeatedTextsAreBoundedByTheInput)
{
    TBytes rgce;
    for (int i = 0; i < 30; ++i) {
        rgce.insert(rgce.end(), {0x17, 250, 0x00});
        rgce.insert(rgce.end(), 250, uint8_t('a' + i % 26));
        if (i) rgce.push_back(0x08);
    }
    TFixture f;
    uint64_t bytesIn = 0;
    const TBytes shared = Cat({Range(0, 2999, 0, 0), {0, 0}, WithCce(rgce)});
    for (uint16_t row = 0; row < 3000; ++row) {
        const TBytes formula = Formula(row, 0, Double(row), Exp(0, 0));
        f.Reader.Formula(formula);
        bytesIn += formula.size() + 4;
        if (row == 0) {
            f.Reader.SharedFormula(shared);
            bytesIn += shared.size() + 4;
        }
    }
    f.Reader.Flush();
    ASSERT_EQ(f.Cells.size(), 3000u);
    EXPECT_EQ(f.Cells.front().Text.size(), 1u + 30 * 252 + 29);
    uint64_t chars = 0, withoutText = 0;
    for (const auto& c : f.Cells) {
        chars += c.Text.size();
        withoutText += c.Text.empty();
    }
    EXPECT_LE(chars, bytesIn * TBiff8FormulaReader::kTextCharsPerByte + TBiff8FormulaReader::kTextCharsAllowance);
    EXPECT_GT(withoutText, 0u);
    EXPECT_EQ(f.Cells.back().Result, TFormulaResult::FromNumber(2999));
}

TEST(FormulaModel, FormulaCellsKeepTextAndCachedResult)
{
    TXlsFile file(1, true);
    const TCellValue values[] = {
        TCellValue::FromFormula(u"=A1+1", TFormulaResult::FromNumber(3)),
        TCellValue::FromFormula(u"=\"a\"&B1", TFormulaResult::FromString(u"ab")),
        TCellValue::FromFormula(u"=A1>1", TFormulaResult::FromBoolean(true)),
        TCellValue::FromFormula(u"=1/0", TFormulaResult::FromError(TFlxFormulaErrorValue::ErrDiv0)),
        TCellValue::FromFormula(u"=A1"),
    };
    int row = 1;
    for (const TCellValue& v : values) file.SetCellValue(row++, 2, v);
    row = 1;
    for (const TCellValue& v : values) EXPECT_EQ(file.GetCellValue(row++, 2), v) << row;
    // Replacing a formula by another replaces its result too.
    file.SetCellValue(1, 2, TCellValue::FromFormula(u"=A2"));
    EXPECT_EQ(file.GetCellValue(1, 2).FormulaResult, TFormulaResult{});
}

TEST(FormulaModel, ReadFormulaCellsWithoutTextKeepTheirCachedValue)
{
    TSST sst;
    TCellList cells;
    cells.SetFormulaCell(0, 0, 3, u"=B1", TFormulaResult::FromNumber(1), 255, sst);
    cells.SetFormulaCell(0, 1, 3, u"", TFormulaResult::FromNumber(2), 255, sst);
    cells.SetFormulaCell(0, 2, 3, u"", TFormulaResult::FromString(u"txt"), 255, sst);
    cells.SetFormulaCell(0, 3, 3, u"", TFormulaResult::FromBoolean(true), 255, sst);
    cells.SetFormulaCell(0, 4, 3, u"", TFormulaResult::FromError(TFlxFormulaErrorValue::ErrNA), 255, sst);
    cells.SetFormulaCell(0, 5, 3, u"", TFormulaResult::FromString(u""), 255, sst);
    cells.SetFormulaCell(0, 6, 3, u"", TFormulaResult{}, 255, sst);
    const TCell* f = cells.Find(0, 0);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->Kind, TCellKind::Formula);
    EXPECT_EQ(cells.Formulas().Text(f->FormulaIndex), u"=B1");
    EXPECT_EQ(cells.FormulaResult(f->FormulaIndex), TFormulaResult::FromNumber(1));
    EXPECT_EQ(cells.Find(0, 1)->Kind, TCellKind::Number);
    EXPECT_EQ(cells.Find(0, 1)->Number, 2);
    ASSERT_EQ(cells.Find(0, 2)->Kind, TCellKind::String);
    EXPECT_EQ(sst.Text(cells.Find(0, 2)->SSTIndex), u"txt");
    EXPECT_EQ(cells.Find(0, 3)->Kind, TCellKind::Boolean);
    EXPECT_EQ(cells.Find(0, 4)->Kind, TCellKind::Error);
    EXPECT_EQ(cells.Find(0, 5)->Kind, TCellKind::Blank);
    EXPECT_EQ(cells.Find(0, 6)->Kind, TCellKind::Blank);
    EXPECT_EQ(cells.Find(0, 6)->FormatIndex, 3u);
    // A formula stored without a result reads back as Empty.
    const uint32_t plain = cells.AddFormula(u"=1");
    EXPECT_EQ(cells.FormulaResult(plain), TFormulaResult{});
    cells.Clear(sst);
}

}  // namespace
}  // namespace varnex
