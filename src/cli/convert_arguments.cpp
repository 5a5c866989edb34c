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
    if (parsed.Reports.isEmpty()) result.Error = QStringLiteral("no report given");
    else if (!parsed.Output.isNull() && parsed.Reports.size() > 1)
        result.Error = QStringLiteral("-o names the output of a single report, but %1 reports were given")
                           .arg(parsed.Reports.size());
    else if (!parsed.Output.isNull() && parsed.Output.isEmpty()) result.Error = QStringLiteral("-o needs a file name");
    return result;
}

QString UsageText()
{
    return QStringLiteral(
        "Usage: tablinor-convert [options] REPORT...\n"
        "Converts comparison reports (HTML) into workbooks, each beside its report with the\n"
        "extension .xlsx, using the settings of the desktop program.\n"
        "\n"
        "Options:\n"
        "  -o, --output FILE  write the workbook of a single report to FILE; its extension picks\n"
        "                     the format (.xlsx, or .xls)\n"
        "  -q, --quiet        print no progress and no summary\n"
        "      --timings      print the time of each step (parse, export, save, properties)\n"
        "  -j, --jobs N       convert up to N reports at once (default: one per processor);\n"
        "                     results are printed in the order of the reports\n"
        "  -h, --help         show this help and exit\n"
        "  -V, --version      show the version and exit\n"
        "\n"
        "Exit status: 0 when every report was converted, 1 when a report failed, 2 on a usage error.\n");
}

}  // namespace tablinor::cli
