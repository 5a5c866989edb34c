// The converter's text output (.csv, .tsv, every sheet), its pipes, and what it says when something fails.
#include "cli/cli_test_support.h"
#include "cli/conversion_output.h"
#include "facade/xls_file.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace tablinor::cli {
namespace {

using varnex::TCellValue;
using varnex::TRichString;
using varnex::TXlsFile;

using test::TRunResult;

const QString kExample = QStringLiteral(TABLINOR_SOURCE_DIR "/examples/comparison-report.html");

class TextAndPipes : public test::TConverterTest {
protected:
    // A workbook whose first sheet holds the fields RFC 4180 quotes.
    QString Book(const QString& name) const
    {
        TXlsFile book(2, true);
        book.SetCellValue(1, 1, TCellValue::FromString(TRichString(u"a, b")));
        book.SetCellValue(1, 2, TCellValue::FromString(TRichString(u"say \"hi\"")));
        book.SetCellValue(2, 1, TCellValue::FromString(TRichString(u"two\nlines")));
        book.SetCellValue(2, 3, TCellValue::FromNumber(2.5));
        book.SetCellValue(3, 1, TCellValue::FromString(TRichString(u"x;y\tz")));
        book.SetActiveSheet(2);
        book.SetSheetName(u"Notes/2");
        book.SetCellValue(1, 1, TCellValue::FromString(TRichString(u"second")));
        book.SetActiveSheet(1);
        const QString path = Path(name);
        book.Save(path.toStdU16String());
        return path;
    }

    // Runs with standard input read from `input` and standard output written to `output`.
    TRunResult RunPiped(const QStringList& args, const QString& input, const QString& output) const
    {
        TRunContext context;
        context.SaveTime = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
        context.StandardInput = input.isEmpty() ? -1 : ::open(QFile::encodeName(input).constData(), O_RDONLY);
        context.StandardOutput = ::open(QFile::encodeName(output).constData(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        const TRunResult result = Run(args, context);
        if (context.StandardInput >= 0) ::close(context.StandardInput);
        ::close(context.StandardOutput);
        return result;
    }
};

TEST_F(TextAndPipes, CommaSeparatedValuesAsRfc4180WritesThemAndTabSeparatedText)
{
    const QString book = Book(QStringLiteral("book.xlsx"));
    const struct {
        QStringList Args;
        const char* Output;
        QByteArray Bytes;
    } cases[] = {
        {{"-o", "out.csv"}, "out.csv", "\"a, b\",\"say \"\"hi\"\"\",\r\n\"two\nlines\",,2.5\r\nx;y\tz,,\r\n"},
        {{"--csv-separator", ";", "-o", "out.csv"},
         "out.csv",
         "a, b;\"say \"\"hi\"\"\";\r\n\"two\nlines\";;2.5\r\n\"x;y\tz\";;\r\n"},
        {{"--csv-separator=tab", "-o", "out.csv"},
         "out.csv",
         "a, b\t\"say \"\"hi\"\"\"\t\r\n\"two\nlines\"\t\t2.5\r\n\"x;y\tz\"\t\t\r\n"},
        {{"-o", "out.TSV"}, "out.TSV", "a, b\t\"say \"\"hi\"\"\"\t\r\n\"two\nlines\"\t\t2.5\r\n\"x;y\tz\"\t\t\r\n"},
        {{"--csv-separator", ";", "-o", "out.txt"},
         "out.txt",
         "a, b\t\"say \"\"hi\"\"\"\t\r\n\"two\nlines\"\t\t2.5\r\n\"x;y\tz\"\t\t\r\n"},
        {{"--to", "tsv"}, "book.tsv", "a, b\t\"say \"\"hi\"\"\"\t\r\n\"two\nlines\"\t\t2.5\r\n\"x;y\tz\"\t\t\r\n"},
    };
    for (const auto& c : cases) {
        QStringList args = c.Args;
        for (QString& arg : args)
            if (arg.startsWith(QLatin1String("out."))) arg = Path(arg);
        const TRunResult r = Run(QStringList{"-q", book} + args);
        EXPECT_EQ(r.Status, 0) << r.Err.toStdString();
        EXPECT_EQ(Read(Path(QString::fromLatin1(c.Output))).toStdString(), c.Bytes.toStdString())
            << c.Args.join(' ').toStdString();
        QFile::remove(Path(QString::fromLatin1(c.Output)));
    }
}

TEST_F(TextAndPipes, EverySheetToAFileOfItsOwn)
{
    const QString book = Book(QStringLiteral("book.xlsx"));
    const TRunResult r = Run({book, "--all-sheets", "--to", "csv"});
    EXPECT_EQ(r.Status, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, QStringLiteral("Wrote %1\nWrote %2\n").arg(Path("book-Sheet1.csv"), Path("book-Notes_2.csv")));
    EXPECT_EQ(Read(Path("book-Notes_2.csv")), QByteArray("second\r\n"));
    EXPECT_EQ(Entries(), QStringList({"book-Notes_2.csv", "book-Sheet1.csv", "book.xlsx"}));
    EXPECT_EQ(SheetFilePath(QStringLiteral("/a/b.c/out"), QStringLiteral("x\\y")), QStringLiteral("/a/b.c/out-x_y"));
}

// The pipe and the file road give the same bytes; standard output then holds the result and nothing else.
TEST_F(TextAndPipes, StandardInputAndOutputGiveTheBytesOfTheFileRoad)
{
    const QString book = Book(QStringLiteral("book.xlsx"));
    const QString report = Path(QStringLiteral("report.html"));
    ASSERT_TRUE(QFile::copy(kExample, report));
    for (const QString& input : {book, report}) {
        for (const char* format : {"xlsx", "xls", "csv"}) {
            const QString road = Path(QStringLiteral("road.") + QLatin1String(format));
            ASSERT_EQ(RunPiped({"-q", input, "-o", road}, {}, Path("unused")).Status, 0);
            const TRunResult piped = RunPiped({"-", "-o", "-", "--to", format}, input, Path("piped"));
            EXPECT_EQ(piped.Status, 0) << piped.Err.toStdString();
            EXPECT_TRUE(piped.Out.isEmpty() && piped.Err.isEmpty()) << piped.Out.toStdString();
            EXPECT_EQ(Read(Path("piped")), Read(road)) << input.toStdString() << " to " << format;
        }
        // Standard input without -o goes to standard output, as an .xlsx.
        RunPiped({"-"}, input, Path("default"));
        EXPECT_EQ(Read(Path("default")), Read(Path("road.xlsx")));
    }
    const TRunResult failed = RunPiped({"-", "-o", "-"}, Path("unused"), Path("piped"));
    EXPECT_EQ(failed.Status, 1);
    EXPECT_TRUE(failed.Err.startsWith(QStringLiteral("tablinor-convert: standard input: ")))
        << failed.Err.toStdString();
    EXPECT_EQ(Read(Path("piped")), QByteArray());
}

TEST_F(TextAndPipes, AWorkbookIsNotWrittenToATerminal)
{
    const QString book = Book(QStringLiteral("book.xlsx"));
    TRunContext terminal;
    terminal.StdoutIsTerminal = true;
    const TRunResult refused = Run({book, "-o", "-"}, terminal);
    EXPECT_EQ(refused.Status, 2);
    EXPECT_TRUE(refused.Err.contains(QStringLiteral("standard output is a terminal"))) << refused.Err.toStdString();
    EXPECT_EQ(Entries(), QStringList({"book.xlsx"}));
}

// Each failure says which file, what went wrong and what to do.
TEST_F(TextAndPipes, FailuresSayWhatToDo)
{
    const QString book = Book(QStringLiteral("book.xlsx"));
    QDir(Path(QString())).mkdir(QStringLiteral("folder"));
    const struct {
        QStringList Args;
        const char* Subject;
        const char* Says;
    } cases[] = {
        {{Path("missing.xlsx")}, "missing.xlsx", ": no such file; check its name and folder"},
        {{Path("folder")}, "folder", ": this is a folder, not a file"},
        {{book, "-o", Path("nowhere/out.xlsx")}, "book.xlsx", "check that the folder exists and that you may write"},
        {{book, "-o", Path("nowhere/out.csv")}, "book.xlsx", "check that the folder exists and that you may write"},
        {{book, "-o", book}, "book.xlsx", "the output would replace the input itself; name another output with -o"},
    };
    for (const auto& c : cases) {
        const TRunResult r = Run(c.Args);
        EXPECT_EQ(r.Status, 1) << c.Args.join(' ').toStdString();
        EXPECT_TRUE(r.Err.startsWith(QStringLiteral("tablinor-convert: ")) &&
                    r.Err.contains(QLatin1String(c.Subject)) && r.Err.contains(QLatin1String(c.Says)))
            << r.Err.toStdString();
        EXPECT_EQ(r.Err.count(QLatin1Char('\n')), 1) << r.Err.toStdString();
    }
    EXPECT_EQ(Entries(), QStringList({"book.xlsx"}));
}

}  // namespace
}  // namespace tablinor::cli
