#include "cli/progress_reporter.h"

namespace tablinor::cli {
namespace {

constexpr qint64 kRedrawMilliseconds = 100;
constexpr int kBarWidth = 30;

}  // namespace

QString ProgressBar(int done, int total, int width)
{
    const int percent =
        total > 0 ? static_cast<int>(qBound<qint64>(qint64(0), qint64(done) * 100 / total, qint64(100))) : 0;
    const int filled = percent * width / 100;
    return QLatin1Char('[') + QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char(' ')) +
           QStringLiteral("] %1%").arg(percent, 3);
}

TProgressReporter::TProgressReporter(QTextStream& err, bool enabled) : FErr(err), FEnabled(enabled) {}

void TProgressReporter::Begin(const QString& reportName)
{
    FName = reportName;
    FClock.start();
    Draw(FName + QLatin1String(": reading"), true);
}

bool TProgressReporter::Due() const { return !FClock.isValid() || FClock.elapsed() >= kRedrawMilliseconds; }

void TProgressReporter::RowsRead(int rows)
{
    if (!FEnabled || !Due()) return;
    Draw(FName + QStringLiteral(": reading row %1").arg(rows), false);
}

void TProgressReporter::RowsExported(int done, int total)
{
    // Called for every cell: the line is made only when it is drawn.
    if (!FEnabled || (done < total && !Due())) return;
    Draw(FName + QLatin1String(": ") + ProgressBar(done, total, kBarWidth), done >= total);
}

void TProgressReporter::Step(const QString& step) { Draw(FName + QLatin1String(": ") + step, true); }

void TProgressReporter::End()
{
    if (!FEnabled || FDrawnWidth == 0) return;
    FErr << '\r' << QString(FDrawnWidth, QLatin1Char(' ')) << '\r';
    FErr.flush();
    FDrawnWidth = 0;
}

void TProgressReporter::Draw(const QString& line, bool force)
{
    if (!FEnabled) return;
    if (!force && !Due()) return;
    FClock.restart();
    FErr << '\r' << line;
    if (line.size() < FDrawnWidth) FErr << QString(FDrawnWidth - line.size(), QLatin1Char(' '));
    FDrawnWidth = std::max(FDrawnWidth, line.size());
    FErr.flush();
}

}  // namespace tablinor::cli
