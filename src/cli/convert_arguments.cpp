#include "cli/convert_arguments.h"

#include <QFileInfo>

namespace tablinor::cli {
namespace {

constexpr int kMaxJobs = 256;
constexpr const char* kFormats = "xlsx, xls, csv, tsv or txt";

bool ReadJobs(const QString& option, const QString& value, TConvertArguments& parsed, QString& error)
{
    bool ok = false;
    const int jobs = value.toInt(&ok);
    if (!ok || jobs < 1 || jobs > kMaxJobs) {
        error = QStringLiteral("option %1 needs a number of jobs from 1 to %2").arg(option).arg(kMaxJobs);
        return false;
    }
    parsed.Jobs = jobs;
    return true;
}

// "tab", or one character that can part fields: not a quote, a line break or a letter or digit.
bool ReadCsvSeparator(const QString& value, TConvertArguments& parsed, QString& error)
{
    if (value.compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0) {
        parsed.CsvSeparator = u'\t';
        return true;
    }
    if (value.size() != 1 || value[0] == QLatin1Char('"') || value[0] == QLatin1Char('\n') ||
        value[0] == QLatin1Char('\r') || value[0].isLetterOrNumber()) {
        error = QStringLiteral("option --csv-separator needs one character such as ';' or '|', or 'tab' (got '%1')")
                    .arg(value);
        return false;
    }
    parsed.CsvSeparator = value[0].unicode();
    return true;
}

// The value of an option given as "--name=value" or "--name value".
bool OptionValue(const QStringList& args, qsizetype& i, const QString& name, QString& value)
{
    const QString& arg = args[i];
    if (arg.size() > name.size()) {
        value = arg.mid(name.size() + 1);
        return true;
    }
    if (i + 1 >= args.size()) return false;
    value = args[++i];
    return true;
}

bool ReadOption(const QStringList& args, qsizetype& i, TConvertArguments& parsed, QString& error)
{
    const QString& arg = args[i];
    if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) parsed.Help = true;
    else if (arg == QLatin1String("-V") || arg == QLatin1String("--version")) parsed.Version = true;
    else if (arg == QLatin1String("-q") || arg == QLatin1String("--quiet")) parsed.Quiet = true;
    else if (arg == QLatin1String("--timings")) parsed.Timings = true;
    else if (arg == QLatin1String("--freeze-titles")) parsed.FreezeTitles = true;
    else if (arg == QLatin1String("--filter")) parsed.Filter = true;
    else if (arg == QLatin1String("--numbers")) parsed.Numbers = true;
    else if (arg == QLatin1String("--recalc")) parsed.Recalc = true;
    else if (arg == QLatin1String("-o") || arg == QLatin1String("--output")) {
        if (i + 1 >= args.size()) {
            error = QStringLiteral("option %1 needs a file name").arg(arg);
            return false;
        }
        parsed.Output = args[++i];
    } else if (arg.startsWith(QLatin1String("--output="))) {
        parsed.Output = arg.mid(9);
    } else if (arg == QLatin1String("-j") || arg == QLatin1String("--jobs")) {
        if (i + 1 >= args.size()) return ReadJobs(arg, QString(), parsed, error);
        return ReadJobs(arg, args[++i], parsed, error);
    } else if (arg.startsWith(QLatin1String("--jobs="))) {
        return ReadJobs(QStringLiteral("--jobs"), arg.mid(7), parsed, error);
    } else if (arg.startsWith(QLatin1String("-j"))) {
        return ReadJobs(QStringLiteral("-j"), arg.mid(2), parsed, error);
    } else if (arg == QLatin1String("--password")) {
        if (i + 1 >= args.size()) {
            error = QStringLiteral("option --password needs a password, or - to read it from standard input");
            return false;
        }
        parsed.Password = args[++i];
    } else if (arg.startsWith(QLatin1String("--password="))) {
        parsed.Password = arg.mid(11);
    } else if (arg == QLatin1String("--to") || arg.startsWith(QLatin1String("--to="))) {
        QString format;
        if (!OptionValue(args, i, QStringLiteral("--to"), format)) {
            error = QStringLiteral("option --to needs a format (%1)").arg(kFormats);
            return false;
        }
        format = format.toLower();
        if (!QStringList({"xlsx", "xls", "csv", "tsv", "txt"}).contains(format)) {
            error = QStringLiteral("unknown format %1 for --to (%2)").arg(format, kFormats);
            return false;
        }
        parsed.To = QLatin1Char('.') + format;
    } else if (arg == QLatin1String("--csv-separator") || arg.startsWith(QLatin1String("--csv-separator="))) {
        QString separator;
        if (!OptionValue(args, i, QStringLiteral("--csv-separator"), separator)) {
            error = QStringLiteral("option --csv-separator needs one character such as ';', or 'tab'");
            return false;
        }
        return ReadCsvSeparator(separator, parsed, error);
    } else if (arg == QLatin1String("--all-sheets")) {
        parsed.AllSheets = true;
    } else {
        error = QStringLiteral("unknown option %1").arg(arg);
        return false;
    }
    return true;
}

bool IsTextExtension(const QString& extension)
{
    return extension == QLatin1String(".csv") || extension == QLatin1String(".tsv") ||
           extension == QLatin1String(".txt");
}

// What the options ask that cannot be done, or nothing.
QString UsageError(const TConvertArguments& parsed)
{
    const bool toStandardOutput = parsed.Output == QLatin1String("-");
    if (parsed.Reports.isEmpty()) return QStringLiteral("no report or workbook given");
    if (parsed.Reports.contains(QStringLiteral("-")) && parsed.Reports.size() > 1)
        return QStringLiteral("standard input (-) must be the only input");
    if (!parsed.Output.isNull() && !parsed.To.isNull() && !toStandardOutput)
        return QStringLiteral("-o and --to exclude each other: -o names one output, --to puts each beside its input "
                              "(with -o -, --to gives the format of standard output)");
    if (!parsed.Output.isNull() && parsed.Reports.size() > 1)
        return QStringLiteral("-o names the output of a single input, but %1 inputs were given")
            .arg(parsed.Reports.size());
    if (!parsed.Output.isNull() && parsed.Output.isEmpty()) return QStringLiteral("-o needs a file name");
    if (parsed.AllSheets) {
        if (toStandardOutput || (parsed.Output.isNull() && parsed.Reports.contains(QStringLiteral("-"))))
            return QStringLiteral("--all-sheets writes one file per sheet, so it needs -o FILE, not standard output");
        const QString extension = !parsed.To.isNull() ? parsed.To
                                  : !parsed.Output.isNull()
                                      ? QLatin1Char('.') + QFileInfo(parsed.Output).suffix().toLower()
                                      : QStringLiteral(".xlsx");
        if (!IsTextExtension(extension))
            return QStringLiteral("--all-sheets writes text, one file per sheet: give --to csv (or tsv), or -o "
                                  "NAME.csv");
    }
    return {};
}

}  // namespace

TParseResult ParseConvertArguments(const QStringList& args)
{
    TParseResult result;
    TConvertArguments& parsed = result.Arguments;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg.startsWith(QLatin1Char('-'))) {
            if (!ReadOption(args, i, parsed, result.Error)) return result;
        } else {
            parsed.Reports << arg;
        }
    }
    if (parsed.Help || parsed.Version) return result;
    result.Error = UsageError(parsed);
    return result;
}

QString UsageText()
{
    return QStringLiteral("Usage: tablinor-convert [options] INPUT...\n"
                          "Converts comparison reports (HTML) into workbooks, using the settings of the desktop\n"
                          "program, and converts workbooks from one format to another. An input is told by its\n"
                          "content, not its name: a report, or a workbook (.xlsx, .xlsm, .xltx, .xls, .xlt, or\n"
                          "delimited text). Each output goes beside its input with the extension .xlsx unless\n"
                          "-o or --to says otherwise; an existing output is replaced only once the new one is\n"
                          "complete, and a conversion that fails or is killed leaves no file behind.\n"
                          "An INPUT of - reads standard input (then the only input); its output goes to standard\n"
                          "output unless -o names a file.\n"
                          "\n"
                          "Options:\n"
                          "  -o, --output FILE  write the output of a single input to FILE; its extension picks the\n"
                          "                     format: .xlsx, .xls, .csv (comma-separated values), or .tsv/.txt\n"
                          "                     (tab-separated); FILE - is standard output, in the format of --to\n"
                          "                     (xlsx when not given), and nothing else is printed there\n"
                          "      --to FORMAT    convert every input to FORMAT (xlsx, xls, csv, tsv or txt), each\n"
                          "                     beside itself; with -o -, the format of standard output\n"
                          "      --csv-separator C\n"
                          "                     put C between the fields of .csv instead of a comma: ';' where\n"
                          "                     numbers have a decimal comma, 'tab', or any other single character\n"
                          "      --all-sheets   text of every sheet rather than the active one, a file per sheet:\n"
                          "                     book.xlsx --to csv writes book-Sheet1.csv, book-Sheet2.csv...\n"
                          "      --password P   open encrypted workbooks with the password P; with - the password is\n"
                          "                     read from the first line of standard input (it never appears in a\n"
                          "                     process list); without it the formats' default password is tried\n"
                          "  -q, --quiet        print no progress and no summary\n"
                          "      --timings      print the time of each step (parse, export, save, properties)\n"
                          "      --recalc       compute every formula of a workbook again (by default only those\n"
                          "                     the file holds no result for, or all when the file asks for it)\n"
                          "  -j, --jobs N       convert up to N reports at once (default: one per processor);\n"
                          "                     results are printed in the order of the reports\n"
                          "      --freeze-titles  keep a report's title row in view (a frozen pane below it)\n"
                          "      --filter       put filter buttons on a report's title row\n"
                          "      --numbers      write a report's cells that are whole numbers as numbers, shown\n"
                          "                     as the report shows them (dates and other texts stay text)\n"
                          "  -h, --help         show this help and exit\n"
                          "  -V, --version      show the version and exit\n"
                          "\n"
                          "Text output holds the values of a sheet as a spreadsheet shows them, in UTF-8, one line\n"
                          "per row ended by CR LF, every row with as many fields; a field holding the separator,\n"
                          "a quote or a line break is quoted, its quotes doubled (RFC 4180).\n"
                          "A report with more rows than a sheet holds (65,536 in .xls, 1,048,576 in .xlsx) continues\n"
                          "on further sheets, each under the title row again. An .xls holds at most 256 columns.\n"
                          "A workbook larger than an .xls sheet (65,536 rows, 256 columns) fails, names the sheet,\n"
                          "and writes nothing.\n"
                          "On a terminal, standard error shows the step, its share and the time left.\n"
                          "\n"
                          "Examples:\n"
                          "  tablinor-convert report.html             writes report.xlsx\n"
                          "  tablinor-convert book.xls -o book.xlsx   converts a workbook\n"
                          "  tablinor-convert --to xls a.xlsx b.csv   writes a.xls and b.xls\n"
                          "  tablinor-convert book.xlsx -o book.csv --csv-separator ';'\n"
                          "  tablinor-convert - -o - --to csv < book.xlsx | head\n"
                          "  ssh host cat report.html | tablinor-convert - -o report.xlsx\n"
                          "\n"
                          "Exit status: 0 when every input was converted, 1 when an input failed (an input that is\n"
                          "neither a report nor a workbook fails too), 2 on a usage error.\n");
}

}  // namespace tablinor::cli
