#include "cli/convert_arguments.h"

namespace tablinor::cli {
namespace {

constexpr int kMaxJobs = 256;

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

bool ReadOption(const QStringList& args, qsizetype& i, TConvertArguments& parsed, QString& error)
{
    const QString& arg = args[i];
    if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) parsed.Help = true;
    else if (arg == QLatin1String("-V") || arg == QLatin1String("--version")) parsed.Version = true;
    else if (arg == QLatin1String("-q") || arg == QLatin1String("--quiet")) parsed.Quiet = true;
    else if (arg == QLatin1String("--timings")) parsed.Timings = true;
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
    } else if (arg == QLatin1String("--to") || arg.startsWith(QLatin1String("--to="))) {
        QString format;
        if (arg.size() > 4) format = arg.mid(5);
        else if (i + 1 < args.size()) format = args[++i];
        else {
            error = QStringLiteral("option --to needs a format (xlsx, xls or csv)");
            return false;
        }
        format = format.toLower();
        if (format != QLatin1String("xlsx") && format != QLatin1String("xls") && format != QLatin1String("csv")) {
            error = QStringLiteral("unknown format %1 for --to (xlsx, xls or csv)").arg(format);
            return false;
        }
        parsed.To = QLatin1Char('.') + format;
    } else {
        error = QStringLiteral("unknown option %1").arg(arg);
        return false;
    }
    return true;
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
    if (parsed.Reports.isEmpty()) result.Error = QStringLiteral("no report or workbook given");
    else if (!parsed.Output.isNull() && !parsed.To.isNull())
        result.Error =
            QStringLiteral("-o and --to exclude each other: -o names one output, --to puts each beside its input");
    else if (!parsed.Output.isNull() && parsed.Reports.size() > 1)
        result.Error = QStringLiteral("-o names the output of a single input, but %1 inputs were given")
                           .arg(parsed.Reports.size());
    else if (!parsed.Output.isNull() && parsed.Output.isEmpty()) result.Error = QStringLiteral("-o needs a file name");
    return result;
}

QString UsageText()
{
    return QStringLiteral(
        "Usage: tablinor-convert [options] INPUT...\n"
        "Converts comparison reports (HTML) into workbooks, using the settings of the desktop\n"
        "program, and converts workbooks from one format to another. An input is told by its\n"
        "content, not its name: a report, or a workbook (.xlsx, .xlsm, .xltx, .xls, .xlt, or\n"
        "delimited text). Each output goes beside its input with the extension .xlsx unless\n"
        "-o or --to says otherwise; an existing output is replaced.\n"
        "\n"
        "Options:\n"
        "  -o, --output FILE  write the output of a single input to FILE; its extension picks the\n"
        "                     format: .xlsx, .xls, or .csv/.txt (the displayed values of the active\n"
        "                     sheet, separated by tabs)\n"
        "      --to FORMAT    convert every input to FORMAT (xlsx, xls or csv), each beside itself\n"
        "  -q, --quiet        print no progress and no summary\n"
        "      --timings      print the time of each step (parse, export, save, properties)\n"
        "      --recalc       compute every formula of a workbook again (by default only those\n"
        "                     the file holds no result for, or all when the file asks for it)\n"
        "  -j, --jobs N       convert up to N reports at once (default: one per processor);\n"
        "                     results are printed in the order of the reports\n"
        "  -h, --help         show this help and exit\n"
        "  -V, --version      show the version and exit\n"
        "\n"
        "An .xls holds at most 65,536 rows and 256 columns: a larger workbook fails and writes nothing.\n"
        "\n"
        "Examples:\n"
        "  tablinor-convert report.html             writes report.xlsx\n"
        "  tablinor-convert book.xls -o book.xlsx   converts a workbook\n"
        "  tablinor-convert --to xls a.xlsx b.csv   writes a.xls and b.xls\n"
        "\n"
        "Exit status: 0 when every input was converted, 1 when an input failed (an input that is\n"
        "neither a report nor a workbook fails too), 2 on a usage error.\n");
}

}  // namespace tablinor::cli
