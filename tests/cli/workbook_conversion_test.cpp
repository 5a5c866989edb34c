// The converter on workbooks: one format to another, inputs told by content, and inputs it refuses.
#include "cli/cli_test_support.h"
#include "cli/workbook_conversion.h"
#include "facade/xls_file.h"
#include "workbook/document_properties.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

#include <memory>

namespace tablinor::cli {
namespace {

using varnex::TCellType;
using varnex::TCellValue;
using varnex::TFlxFormat;
using varnex::TPropertyId;
using varnex::TRichString;
using varnex::TXlsFile;

using test::TRunResult;

class WorkbookConversion : public test::TConverterTest {};

// A workbook holding a bit of everything the model keeps.
void FillSample(TXlsFile& book)
{
    book.SetActiveSheet(1);
    book.SetSheetName(u"Data");
    TFlxFormat bold = book.GetFormat(0);
    bold.Font.Style = varnex::TFlxFontStyles::Bold;
    bold.Font.Size20 = 280;
    bold.WrapText = true;
    bold.HAlignment = varnex::THFlxAlignment::Center;
    const int boldXf = book.AddFormat(bold);
    TFlxFormat money = book.GetFormat(0);
    money.Format = u"#,##0.00";
    const int moneyXf = book.AddFormat(money);
    book.SetCellValue(1, 1, TCellValue::FromString(TRichString{u"Title"}), boldXf);
    varnex::TFlxFont red = book.GetFormat(0).Font;
    red.Style = varnex::TFlxFontStyles::Italic;
    book.SetCellValue(2, 1, TRichString{u"plain red", {{0, book.GetFormat(0).Font}, {6, red}}});
    book.SetCellValue(2, 2, TCellValue::FromNumber(1234.5), moneyXf);
    book.SetCellValue(3, 2, TCellValue::FromNumber(-0.25));
    book.SetCellValue(4, 3, TCellValue::FromBoolean(true));
    book.MergeCells(5, 1, 6, 3);
    book.SetColWidth(2, 5000);
    book.SetRowHeight(3, 600);
    book.SetRowHidden(4, true);
    book.SetColHidden(4, true);
    book.SetNamedRange({u"Print_Titles", 1, u"=Data!$1:$1", false});
    book.SetActiveSheet(2);
    book.SetSheetName(u"Second");
    book.SetCellValue(1, 1, TCellValue::FromString(TRichString{u"on the second sheet"}));
    book.SetStandardProperty(static_cast<int>(TPropertyId::Title), u"A title");
    book.SetStandardProperty(static_cast<int>(TPropertyId::Author), u"An author");
    book.SetStandardProperty(static_cast<int>(TPropertyId::Comments), u"Line one\nLine two");
    book.SetStandardProperty(static_cast<int>(TPropertyId::Company), u"Orvane");
}

// What the sample holds, read back from a converted file.
void ExpectSample(const TXlsFile& book, const std::string& where)
{
    SCOPED_TRACE(where);
    ASSERT_EQ(book.SheetCount(), 2);
    auto& b = const_cast<TXlsFile&>(book);
    b.SetActiveSheet(1);
    EXPECT_EQ(book.SheetName(), u"Data");
    EXPECT_EQ(book.GetCellValue(1, 1).String.Text, u"Title");
    const TFlxFormat title = book.GetFormat(book.GetCellFormat(1, 1));
    EXPECT_EQ(title.Font.Style & varnex::TFlxFontStyles::Bold, varnex::TFlxFontStyles::Bold);
    EXPECT_EQ(title.Font.Size20, 280);
    EXPECT_TRUE(title.WrapText);
    EXPECT_EQ(title.HAlignment, varnex::THFlxAlignment::Center);
    const TCellValue rich = book.GetCellValue(2, 1);
    EXPECT_EQ(rich.String.Text, u"plain red");
    ASSERT_FALSE(rich.String.Runs.empty());
    EXPECT_EQ(rich.String.Runs.back().FirstChar, 6);
    EXPECT_EQ(rich.String.Runs.back().Font.Style & varnex::TFlxFontStyles::Italic, varnex::TFlxFontStyles::Italic);
    EXPECT_EQ(book.GetCellValue(2, 2).Number, 1234.5);
    EXPECT_EQ(book.GetFormat(book.GetCellFormat(2, 2)).Format, u"#,##0.00");
    EXPECT_EQ(book.GetCellValue(3, 2).Number, -0.25);
    EXPECT_EQ(book.GetCellValue(4, 3).Kind, TCellType::Boolean);
    EXPECT_EQ(book.GetColWidth(2), 5000);
    EXPECT_EQ(book.GetRowHeight(3), 600);
    EXPECT_TRUE(book.GetRowHidden(4));
    EXPECT_TRUE(book.GetColHidden(4));
    const auto& merged = book.Workbook().Sheet(0).MergedCells;
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].FirstRow, 4);
    EXPECT_EQ(merged[0].LastCol, 2);
    ASSERT_EQ(book.NamedRangeCount(), 1);
    EXPECT_EQ(book.GetNamedRange(1).Formula, u"=Data!$1:$1");
    b.SetActiveSheet(2);
    EXPECT_EQ(book.SheetName(), u"Second");
    EXPECT_EQ(book.GetCellValue(1, 1).String.Text, u"on the second sheet");
    EXPECT_EQ(book.GetStandardProperty(static_cast<int>(TPropertyId::Title)), u"A title");
    EXPECT_EQ(book.GetStandardProperty(static_cast<int>(TPropertyId::Author)), u"An author");
    EXPECT_EQ(book.GetStandardProperty(static_cast<int>(TPropertyId::Comments)), u"Line one\nLine two");
    EXPECT_EQ(book.GetStandardProperty(static_cast<int>(TPropertyId::Company)), u"Orvane");
}

TEST_F(WorkbookConversion, EverythingSurvivesBothWays)
{
    TXlsFile book(2, true);
    FillSample(book);
    book.Save(Path(QStringLiteral("book.xlsx")).toStdU16String());

    const TRunResult toXls =
        Run({Path(QStringLiteral("book.xlsx")), QStringLiteral("-o"), Path(QStringLiteral("b.xls"))});
    ASSERT_EQ(toXls.Status, 0) << toXls.Err.toStdString();
    EXPECT_TRUE(toXls.Out.startsWith(QStringLiteral("Wrote ")));
    ExpectSample(*Open(Path(QStringLiteral("b.xls"))), "xlsx to xls");

    const TRunResult toXlsx =
        Run({QStringLiteral("-q"), QStringLiteral("--to"), QStringLiteral("xlsx"), Path(QStringLiteral("b.xls"))});
    ASSERT_EQ(toXlsx.Status, 0) << toXlsx.Err.toStdString();
    EXPECT_TRUE(toXlsx.Out.isEmpty());
    ExpectSample(*Open(Path(QStringLiteral("b.xlsx"))), "xls to xlsx");
}

TEST_F(WorkbookConversion, DelimitedTextInAndDisplayedValuesOut)
{
    // Told by content: a .dat name with commas is delimited text, and an .html name holding a ZIP is a workbook.
    Write(QStringLiteral("table.dat"), "name,amount\nTea,2.5\n\"Milk, whole\",1\n");
    EXPECT_EQ(Run({QStringLiteral("-q"), Path(QStringLiteral("table.dat"))}).Status, 0);
    auto fromText = Open(Path(QStringLiteral("table.xlsx")));
    EXPECT_EQ(fromText->GetCellValue(3, 1).String.Text, u"Milk, whole");
    EXPECT_EQ(fromText->GetCellValue(2, 2).Number, 2.5);

    TXlsFile book(1, true);
    TFlxFormat money = book.GetFormat(0);
    money.Format = u"CHF #,##0.00";
    TFlxFormat labelled = book.GetFormat(0);
    labelled.Format = u"\"code \"@";
    book.SetCellValue(1, 1, TCellValue::FromNumber(1234.5), book.AddFormat(money));
    book.SetCellValue(1, 2, TCellValue::FromString(TRichString{u"A7"}), book.AddFormat(labelled));
    book.Save(Path(QStringLiteral("shown.xlsx")).toStdU16String());
    QFile::rename(Path(QStringLiteral("shown.xlsx")), Path(QStringLiteral("shown.html")));
    EXPECT_EQ(
        Run({QStringLiteral("-q"), QStringLiteral("--to"), QStringLiteral("csv"), Path(QStringLiteral("shown.html"))})
            .Status,
        0);
    EXPECT_EQ(Read(Path(QStringLiteral("shown.csv"))), QByteArray("\"CHF 1,234.50\",code A7\r\n"));
}

TEST_F(WorkbookConversion, InputsThatAreNeitherReportNorWorkbookFailAndWriteNothing)
{
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        const char* Message;
    };
    const TCase cases[] = {
        {"picture.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "neither a comparison report nor a workbook"},
        {"notes.txt", "just some words\nand more words\n", "neither a comparison report nor a workbook"},
        {"empty.xlsx", "", "it is empty"},
        {"broken.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x'), ""},
    };
    for (const TCase& c : cases) {
        const QString input = Write(QString::fromLatin1(c.Name), c.Bytes);
        const QStringList before = Entries();
        const TRunResult r = Run({QStringLiteral("--to"), QStringLiteral("xls"), input});
        EXPECT_EQ(r.Status, 1) << c.Name;
        EXPECT_TRUE(r.Err.startsWith(QStringLiteral("tablinor-convert: ") + input)) << r.Err.toStdString();
        EXPECT_TRUE(r.Err.contains(QLatin1String(c.Message))) << r.Err.toStdString();
        EXPECT_EQ(Entries(), before) << c.Name;
    }
}

TEST_F(WorkbookConversion, TooLargeForXlsNamesTheSheetItsSizeAndTheLimitAndWritesNothing)
{
    TXlsFile book(2, true);
    book.SetActiveSheet(2);
    book.SetSheetName(u"Orders");
    book.SetCellValue(70000, 1, TCellValue::FromNumber(1));
    book.Save(Path(QStringLiteral("big.xlsx")).toStdU16String());
    Write(QStringLiteral("big.xls"), "an earlier file");
    const TRunResult r = Run({QStringLiteral("--to"), QStringLiteral("xls"), Path(QStringLiteral("big.xlsx"))});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err,
              QStringLiteral("tablinor-convert: %1: sheet \"Orders\" has 70,000 rows, but an .xls sheet holds at "
                             "most 65,536; convert to .xlsx instead (-o NAME.xlsx or --to xlsx)\n")
                  .arg(Path(QStringLiteral("big.xlsx"))));
    EXPECT_EQ(Read(Path(QStringLiteral("big.xls"))), QByteArray("an earlier file"));
    EXPECT_EQ(Entries(), QStringList({"big.xls", "big.xlsx"}));
}

// A formula the old format cannot hold keeps its last result, and the converter says how many did so.
TEST_F(WorkbookConversion, FormulasXlsCannotHoldAreCountedInAWarning)
{
    TXlsFile book(1, true);
    book.SetCellValue(1, 1, TCellValue::FromNumber(2));
    book.SetCellValue(1, 2, TCellValue::FromFormula(u"=A1*3", varnex::TFormulaResult::FromNumber(6)));
    book.SetCellValue(1, 3, TCellValue::FromFormula(u"=SUM(A1:A70000)", varnex::TFormulaResult::FromNumber(2)));
    book.SetCellValue(1, 4,
                      TCellValue::FromFormula(u"=_xlfn.CONCAT(A1,\"x\")", varnex::TFormulaResult::FromString(u"2x")));
    book.Save(Path(QStringLiteral("f.xlsx")).toStdU16String());
    const TRunResult r =
        Run({QStringLiteral("-q"), QStringLiteral("--to"), QStringLiteral("xls"), Path(QStringLiteral("f.xlsx"))});
    EXPECT_EQ(r.Status, 0);
    EXPECT_TRUE(r.Err.contains(QStringLiteral("warning: 1 formula(s) could not be written"))) << r.Err.toStdString();
    const auto xls = Open(Path(QStringLiteral("f.xls")));
    EXPECT_EQ(xls->GetCellValue(1, 2).Formula, u"=A1*3");
    EXPECT_EQ(xls->GetCellValue(1, 3), TCellValue::FromNumber(2));
    EXPECT_EQ(xls->GetCellValue(1, 4).Formula, u"=_xlfn.CONCAT(A1,\"x\")");  // a newer function is held
}

// What the read took leniently or left out, and the texts the save cut, make one warning line of the file.
TEST_F(WorkbookConversion, ReadNotesAndCutTextsMakeOneWarningLine)
{
    varnex::TReadNotes notes;
    EXPECT_TRUE(ConversionWarning(notes, 0).isEmpty());
    notes.LenientValues = 2;
    notes.DroppedRecords = 3;
    notes.EmptySheets = {u"Data", u"Rest"};
    const QString line = ConversionWarning(notes, 1);
    EXPECT_FALSE(line.contains(QLatin1Char('\n')));
    for (const char* part : {"warning: 2 value(s)", "3 record(s)", "sheet(s) \"Data\", \"Rest\"", "1 text(s)"})
        EXPECT_TRUE(line.contains(QLatin1String(part))) << line.toStdString();

    // Delimited text holds any length; both formats hold 32,767 characters a cell.
    Write(QStringLiteral("long.csv"), "a,b\n" + QByteArray(40000, 'x') + ",1\n");
    const TRunResult r =
        Run({QStringLiteral("-q"), QStringLiteral("--to"), QStringLiteral("xls"), Path(QStringLiteral("long.csv"))});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Err.count(QLatin1Char('\n')), 1) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.contains(QStringLiteral("1 text(s) longer than 32,767"))) << r.Err.toStdString();
}

// An encrypted package opens with the password given, read from standard input with "-", never printed.
TEST_F(WorkbookConversion, PasswordFromTheCommandLineOrStandardInput)
{
    EXPECT_EQ(Run({QStringLiteral("--password")}).Status, 2);
    QString none;
    QTextStream empty(&none);
    TRunContext context;
    context.In = &empty;
    const TRunResult noInput =
        Run({QStringLiteral("--password"), QStringLiteral("-"), Path(QStringLiteral("a"))}, context);
    EXPECT_EQ(noInput.Status, 2);

    const QString real = QStringLiteral(TABLINOR_SOURCE_DIR "/../shared/real-files/58616.xlsx");
    if (!QFile::exists(real)) GTEST_SKIP() << "no real files";
    QString typed = QStringLiteral("not it\n");
    QTextStream in(&typed);
    context.In = &in;
    const TRunResult wrong = Run({QStringLiteral("-q"), QStringLiteral("--password"), QStringLiteral("-"), real,
                                  QStringLiteral("-o"), Path(QStringLiteral("out.xlsx"))},
                                 context);
    EXPECT_EQ(wrong.Status, 1);
    EXPECT_TRUE(wrong.Err.contains(QStringLiteral("Invalid password"))) << wrong.Err.toStdString();
    EXPECT_FALSE(wrong.Err.contains(QStringLiteral("not it")));
    const TRunResult right = Run({QStringLiteral("-q"), QStringLiteral("--password=VelvetSweatshop"), real,
                                  QStringLiteral("-o"), Path(QStringLiteral("out.xlsx"))});
    EXPECT_EQ(right.Status, 0) << right.Err.toStdString();
    EXPECT_EQ(Open(Path(QStringLiteral("out.xlsx")))->SheetCount(), 6);
}

// Formulas stored without results are computed before saving; stored results stay unless --recalc.
TEST_F(WorkbookConversion, FormulasWithoutResultsAreComputedAndCounted)
{
    TXlsFile book(1, true);
    book.SetCellValue(1, 1, TCellValue::FromNumber(2));
    book.SetCellValue(1, 2, TCellValue::FromFormula(u"=A1*3"));
    book.SetCellValue(1, 3, TCellValue::FromFormula(u"=A1/0"));
    book.SetCellValue(1, 4, TCellValue::FromFormula(u"=A1+1", varnex::TFormulaResult::FromNumber(99)));
    book.SetCellValue(1, 5, TCellValue::FromFormula(u"=E1"));
    // Manual calculation without a calculation on save: the file keeps the formulas as they were set.
    book.Workbook().Globals.CalcOptions.Mode = 0;
    book.Workbook().Globals.CalcOptions.SaveRecalc = false;
    book.Save(Path(QStringLiteral("f.xlsx")).toStdU16String());
    const TRunResult r = Run({Path(QStringLiteral("f.xlsx")), QStringLiteral("-o"), Path(QStringLiteral("out.xlsx"))});
    EXPECT_EQ(r.Status, 0);
    EXPECT_TRUE(r.Out.contains(QStringLiteral("Computed 3 formula(s), 2 with an error value"))) << r.Out.toStdString();
    EXPECT_TRUE(r.Err.contains(QStringLiteral("1 cell(s) on circular references got an error value: Sheet1!E1")))
        << r.Err.toStdString();
    auto out = Open(Path(QStringLiteral("out.xlsx")));
    EXPECT_EQ(out->GetCellValue(1, 2).FormulaResult, varnex::TFormulaResult::FromNumber(6));
    EXPECT_EQ(out->GetCellValue(1, 3).FormulaResult,
              varnex::TFormulaResult::FromError(varnex::TFlxFormulaErrorValue::ErrDiv0));
    EXPECT_EQ(out->GetCellValue(1, 4).FormulaResult, varnex::TFormulaResult::FromNumber(99));

    ASSERT_EQ(Run({QStringLiteral("-q"), QStringLiteral("--recalc"), Path(QStringLiteral("f.xlsx")),
                   QStringLiteral("-o"), Path(QStringLiteral("all.xlsx"))})
                  .Status,
              0);
    EXPECT_EQ(Open(Path(QStringLiteral("all.xlsx")))->GetCellValue(1, 4).FormulaResult,
              varnex::TFormulaResult::FromNumber(3));
}

TEST_F(WorkbookConversion, SeveralInputsEachBesideItselfAndNoneReplacesItsInput)
{
    TXlsFile book(1, true);
    book.SetCellValue(1, 1, TCellValue::FromNumber(5));
    book.Save(Path(QStringLiteral("one.xls")).toStdU16String());
    book.Save(Path(QStringLiteral("two.xlsx")).toStdU16String());
    const TRunResult r = Run({QStringLiteral("-q"), QStringLiteral("--to=xlsx"), Path(QStringLiteral("one.xls")),
                              Path(QStringLiteral("two.xlsx"))});
    EXPECT_EQ(r.Status, 1);
    EXPECT_TRUE(r.Err.contains(QStringLiteral("replace the input itself"))) << r.Err.toStdString();
    EXPECT_EQ(Open(Path(QStringLiteral("one.xlsx")))->GetCellValue(1, 1).Number, 5);
    EXPECT_EQ(Entries(), QStringList({"one.xls", "one.xlsx", "two.xlsx"}));

    EXPECT_EQ(Run({QStringLiteral("--to"), QStringLiteral("ods"), Path(QStringLiteral("one.xls"))}).Status, 2);
    EXPECT_EQ(Run({QStringLiteral("--to"), QStringLiteral("xls"), QStringLiteral("-o"), Path(QStringLiteral("x.xls")),
                   Path(QStringLiteral("one.xls"))})
                  .Status,
              2);
}

TEST_F(WorkbookConversion, AReportConvertedToXlsCarriesTheSamePropertiesAsToXlsx)
{
    const QString report = Path(QStringLiteral("report.html"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TABLINOR_SOURCE_DIR "/examples/comparison-report.html"), report));
    ASSERT_EQ(Run({QStringLiteral("-q"), QStringLiteral("--to"), QStringLiteral("xls"), report}).Status, 0);
    ASSERT_EQ(Run({QStringLiteral("-q"), report}).Status, 0);
    const auto xls = Open(Path(QStringLiteral("report.xls")));
    const auto xlsx = Open(Path(QStringLiteral("report.xlsx")));
    for (TPropertyId id : {TPropertyId::Title, TPropertyId::Author, TPropertyId::Comments}) {
        EXPECT_FALSE(xlsx->GetStandardProperty(static_cast<int>(id)).empty());
        EXPECT_EQ(xls->GetStandardProperty(static_cast<int>(id)), xlsx->GetStandardProperty(static_cast<int>(id)));
    }
}

}  // namespace
}  // namespace tablinor::cli
