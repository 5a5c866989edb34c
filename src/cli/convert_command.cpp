#include "cli/convert_command.h"

#include "base/processors.h"
#include "build_config.h"
#include "cli/conversion_input.h"
#include "cli/conversion_output.h"
#include "cli/convert_arguments.h"
#include "cli/failure_messages.h"
#include "cli/parallel_conversions.h"
#include "cli/progress_reporter.h"
#include "cli/report_conversion.h"
#include "cli/workbook_conversion.h"
#include "program/processor_share.h"
#include "settings/config.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <exception>
#include <stdexcept>

namespace tablinor::cli {
namespace {

const QLatin1String kProgram("tablinor-convert");

void PrintError(QTextStream& err, const QString& subject, const QString& message)
{
    err << kProgram << ": " << subject << ": " << message << '\n';
    err.flush();
}

tyConfig ReadSettings(const QString& keyPath, QTextStream& err)
{
    tyConfig config = DefaultConfig();
    try {
        LoadConfig(config, keyPath);
    } catch (const std::exception& e) {
        // The desktop program shows this and carries on with what it read; so does the converter.
        PrintError(err, QStringLiteral("settings"), FailureMessage(e));
    }
    return config;
}

tyConfig WithChoices(tyConfig config, const TConvertArguments& arguments)
{
    config.FreezeTitles = config.FreezeTitles || arguments.FreezeTitles;
    config.FilterTitles = config.FilterTitles || arguments.Filter;
    config.NumbersAsNumbers = config.NumbersAsNumbers || arguments.Numbers;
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

TConversionOutput OutputFor(const TConvertArguments& arguments, const TConversionInput& input,
                            const TRunContext& context)
{
    TConversionOutput output;
    output.Separator = arguments.CsvSeparator;
    output.AllSheets = arguments.AllSheets;
    output.StandardOutput = context.StandardOutput;
    output.SaveTime = context.SaveTime;
    output.SaveThreads = context.SaveThreads;
    if (arguments.Output == QLatin1String("-") || (arguments.Output.isNull() && input.IsStandardInput())) {
        output.Extension = arguments.To.isNull() ? QStringLiteral(".xlsx") : arguments.To;
        return output;
    }
    output.Path = !arguments.Output.isNull() ? arguments.Output
                  : !arguments.To.isNull()   ? PathWithExtension(input.Path(), arguments.To)
                                             : DefaultWorkbookPath(input.Path());
    output.Extension = OutputExtension(output.Path);
    return output;
}

void CheckOutputIsNotTheInput(const TConversionInput& input, const TConversionOutput& output)
{
    if (output.ToStandardOutput() || input.IsStandardInput()) return;
    const QFileInfo target(output.Path);
    if (target.exists() && target.canonicalFilePath() == QFileInfo(input.Path()).canonicalFilePath())
        throw std::runtime_error("the output would replace the input itself; name another output with -o");
}

// Converts one input; its failures are printed and give false.
bool ConvertOne(const QString& argument, const TConvertArguments& arguments, const tyConfig& config, QTextStream& out,
                QTextStream& err, const TRunContext& context, bool last = false)
{
    TProgressReporter progress(err, context.StderrIsTerminal && !arguments.Quiet);
    TConvertTimings timings;
    const QString name = argument == QLatin1String("-") ? QStringLiteral("standard input") : argument;
    TOutputWritten written;
    try {
        const TConversionInput input(argument, context.StandardInput);
        const TConversionOutput output = OutputFor(arguments, input, context);
        progress.Begin(input.IsStandardInput() ? name : QFileInfo(argument).fileName());
        const varnex::TInputProbe probe = input.Probe();
        CheckOutputIsNotTheInput(input, output);
        if (probe.Kind == varnex::TInputKind::Html)
            written = ConvertReport(input.Path(), output, WithChoices(config, arguments), progress, timings,
                                    last && context.EndsAfterRun);
        else written = ConvertWorkbook(input.Path(), probe, output, progress, arguments.Password, arguments.Recalc);
    } catch (const std::exception& e) {
        progress.End();
        PrintError(err, name, FailureMessage(e));
        return false;
    }
    progress.End();
    if (!written.Warning.isEmpty()) PrintError(err, name, written.Warning);
    if (written.FormulasSavedAsValues > 0)
        PrintError(err, name,
                   QStringLiteral("warning: %1 formula(s) could not be written to the .xls format and were saved as "
                                  "their last results")
                       .arg(written.FormulasSavedAsValues));
    PrintCalculationWarnings(err, name, written.Computed);
    if (arguments.Timings) PrintTimings(err, name, timings);
    if (!arguments.Quiet) {
        for (const QString& file : written.Files) {
            out << "Wrote " << QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
            if (written.Sheets > 1) out << " (" << written.Sheets << " sheets)";
            out << '\n';
        }
        // Standard output may carry the result itself; the summary then goes with the messages.
        QTextStream& summary = written.Files.isEmpty() ? err : out;
        if (written.Computed.Computed > 0)
            summary << "Computed " << written.Computed.Computed << " formula(s), " << written.Computed.Errors
                    << " with an error value\n";
        summary.flush();
        out.flush();
    }
    return true;
}

// A workbook is no text to show: written to a terminal it would only garble the screen.
bool RefusesBinaryOnTerminal(const TConvertArguments& arguments, const TRunContext& context, QTextStream& err)
{
    const bool toStandardOutput =
        arguments.Output == QLatin1String("-") || (arguments.Output.isNull() && arguments.Reports.contains("-"));
    const QString format = arguments.To.isNull() ? QStringLiteral(".xlsx") : arguments.To;
    if (!toStandardOutput || !context.StdoutIsTerminal || format == QLatin1String(".csv") ||
        format == QLatin1String(".tsv") || format == QLatin1String(".txt"))
        return false;
    err << kProgram << ": standard output is a terminal, and a " << format
        << " workbook would only garble it; redirect it (> book" << format
        << " or | another-program), or give --to csv\n";
    err.flush();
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
    TConvertArguments arguments = parsed.Arguments;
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
    if (RefusesBinaryOnTerminal(arguments, context, err)) return 2;
    if (arguments.Password == QLatin1String("-")) {
        // Read once, before any conversion; the password itself is never printed. Standard input
        // cannot hold both the password and an input.
        if (arguments.Reports.contains(QStringLiteral("-")) || context.In == nullptr ||
            (arguments.Password = context.In->readLine()).isNull()) {
            err << kProgram << ": --password -: no password on standard input\n";
            err.flush();
            return 2;
        }
    }
    const tyConfig config = ReadSettings(context.ConfigKeyPath, err);
    const int jobs = arguments.Jobs > 0 ? arguments.Jobs : varnex::UsableProcessors();
    if (jobs > 1 && arguments.Reports.size() > 1) {
        // A progress line cannot show several reports; the results say what happened.
        TRunContext quiet = context;
        // The reports share the processors: a save's own threads would only crowd the other jobs.
        quiet.SaveThreads = SaveThreadsPerJob(varnex::UsableProcessors(), jobs);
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
