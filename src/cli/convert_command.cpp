#include "cli/convert_command.h"

#include "base/processors.h"
#include "build_config.h"
#include "cli/convert_arguments.h"
#include "cli/parallel_conversions.h"
#include "cli/progress_reporter.h"
#include "cli/report_conversion.h"
#include "cli/workbook_conversion.h"
#include "settings/config.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>

#include <exception>

namespace tablinor::cli {
namespace {

const QLatin1String kProgram("tablinor-convert");

void PrintError(QTextStream& err, const QString& subject, const QString& message)
{
    err << kProgram << ": " << subject << ": " << QString(message).replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
    err.flush();
}

tyConfig ReadSettings(const QString& keyPath, QTextStream& err)
{
    tyConfig config = DefaultConfig();
    try {
        LoadConfig(config, keyPath);
    } catch (const std::exception& e) {
        // The desktop program shows this and carries on with what it read; so does the converter.
        PrintError(err, QStringLiteral("settings"), QString::fromUtf8(e.what()));
    }
    return config;
}

void PrintTimings(QTextStream& err, const QString& report, const TConvertTimings& t)
{
    err << report << ": parse " << t.ParseMs << " ms, export " << t.ExportMs << " ms, save " << t.SaveMs
        << " ms, properties " << t.PropertiesMs << " ms\n";
    err.flush();
}

// Circular references, unknown functions and a spent budget, one warning each.
void PrintCalculationWarnings(QTextStream& err, const QString& report, const varnex::TRecalcSummary& computed)
{
    if (!computed.Circular.empty()) {
        QStringList cells;
        for (size_t i = 0; i < computed.CircularNames.size() && i < 10; ++i)
            cells << QString::fromStdU16String(computed.CircularNames[i]);
        if (computed.Circular.size() > 10) cells << QStringLiteral("...");
        PrintError(err, report,
                   QStringLiteral("warning: %1 cell(s) on circular references got an error value: %2")
                       .arg(computed.Circular.size())
                       .arg(cells.join(QStringLiteral(", "))));
    }
    if (computed.UnknownFunctionCalls > 0) {
        QStringList names;
        for (const std::u16string& name : computed.UnknownFunctions) names << QString::fromStdU16String(name);
        PrintError(err, report,
                   QStringLiteral("warning: %1 call(s) of functions the converter does not know gave #NAME?: %2")
                       .arg(computed.UnknownFunctionCalls)
                       .arg(names.join(QStringLiteral(", "))));
    }
    if (computed.BudgetSpent)
        PrintError(err, report,
                   QStringLiteral("warning: the formulas took more work than allowed; those left gave #NUM!"));
}

bool ConvertOne(const QString& report, const TConvertArguments& arguments, const tyConfig& config, QTextStream& out,
                QTextStream& err, const TRunContext& context, bool last = false)
{
    const QString workbook = !arguments.Output.isNull() ? arguments.Output
                             : !arguments.To.isNull()   ? PathWithExtension(report, arguments.To)
                                                        : DefaultWorkbookPath(report);
    TProgressReporter progress(err, context.StderrIsTerminal && !arguments.Quiet);
    TConvertTimings timings;
    progress.Begin(QFileInfo(report).fileName());
    std::uint64_t formulasAsValues = 0;
    varnex::TRecalcSummary computed;
    try {
        if (InputKindOf(report) == TInputKind::Report)
            ConvertReport(report, workbook, config, progress, timings, last && context.EndsAfterRun);
        else formulasAsValues = ConvertWorkbook(report, workbook, arguments.Recalc, &computed);
    } catch (const std::exception& e) {
        progress.End();
        PrintError(err, report, QString::fromUtf8(e.what()));
        return false;
    }
    progress.End();
    if (formulasAsValues > 0)
        PrintError(err, report,
                   QStringLiteral("warning: %1 formula(s) could not be written to the .xls format and were saved as "
                                  "their last results")
                       .arg(formulasAsValues));
    PrintCalculationWarnings(err, report, computed);
    if (arguments.Timings) PrintTimings(err, report, timings);
    if (!arguments.Quiet) {
        out << "Wrote " << QDir::toNativeSeparators(QFileInfo(workbook).absoluteFilePath()) << '\n';
        if (computed.Computed > 0)
            out << "Computed " << computed.Computed << " formula(s), " << computed.Errors << " with an error value\n";
        out.flush();
    }
    return true;
}

}  // namespace

int run(const QStringList& args, QTextStream& out, QTextStream& err, const TRunContext& context)
{
    const TParseResult parsed = ParseConvertArguments(args);
    if (!parsed.Error.isEmpty()) {
        err << kProgram << ": " << parsed.Error << "\nTry '" << kProgram << " --help' for more information.\n";
        err.flush();
        return 2;
    }
    const TConvertArguments& arguments = parsed.Arguments;
    if (arguments.Help) {
        out << UsageText();
        out.flush();
        return 0;
    }
    if (arguments.Version) {
        out << kProgram << ' ' << TABLINOR_VERSION_TEXT << '\n';
        out.flush();
        return 0;
    }
    const tyConfig config = ReadSettings(context.ConfigKeyPath, err);
    const int jobs = arguments.Jobs > 0 ? arguments.Jobs : varnex::UsableProcessors();
    if (jobs > 1 && arguments.Reports.size() > 1) {
        // A progress line cannot show several reports; the results say what happened.
        TRunContext quiet = context;
        // The reports share the processors: a save's own threads would only crowd the other jobs.
        varnex::SetProcessorsPerSave(std::max(1, varnex::UsableProcessors() / jobs));
        const auto restore = qScopeGuard([] { varnex::SetProcessorsPerSave(0); });
        quiet.StderrIsTerminal = false;
        const auto convert = [&](const QString& report, QTextStream& o, QTextStream& e) {
            return ConvertOne(report, arguments, config, o, e, quiet);
        };
        return ConvertAtOnce(arguments.Reports, jobs, convert, out, err) ? 0 : 1;
    }
    bool allConverted = true;
    for (qsizetype i = 0; i < arguments.Reports.size(); ++i) {
        const bool last = i + 1 == arguments.Reports.size();
        allConverted = ConvertOne(arguments.Reports[i], arguments, config, out, err, context, last) && allConverted;
    }
    return allConverted ? 0 : 1;
}

}  // namespace tablinor::cli
