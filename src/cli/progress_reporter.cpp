#include "cli/progress_reporter.h"

#include <QElapsedTimer>

#include <algorithm>
#include <memory>

namespace tablinor::cli {
namespace {

constexpr qint64 kRedrawMilliseconds = 100;
// Below this share or this time, an estimate of the time left says more about the start than the rest.
constexpr qint64 kEstimateAfterMilliseconds = 500;
constexpr int kEstimateAfterPercent = 2;

TProgressClock SteadyClock()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed(); };
}

QString Duration(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2").arg(seconds / 60 % 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours == 0) return minutesAndSeconds;
    return QStringLiteral("%1:%2").arg(hours).arg(minutesAndSeconds.rightJustified(5, QLatin1Char('0')));
}

}  // namespace

QString ProgressText(const QString& step, qint64 done, qint64 total, qint64 elapsedMs)
{
    const int percent = total > 0 ? static_cast<int>(std::clamp<qint64>(done * 100 / total, 0, 100)) : 0;
    QString text = QStringLiteral("%1 %2%").arg(step).arg(percent);
    if (percent >= kEstimateAfterPercent && percent < 100 && elapsedMs >= kEstimateAfterMilliseconds) {
        const double leftMs =
            static_cast<double>(elapsedMs) * static_cast<double>(total - done) / static_cast<double>(done);
        text += QStringLiteral(" \u00B7 %1 left").arg(Duration(static_cast<qint64>(leftMs / 1000.0 + 0.5)));
    }
    return text;
}

TProgressReporter::TProgressReporter(QTextStream& err, bool enabled, TProgressClock clock)
    : FErr(err), FEnabled(enabled), FClock(clock ? std::move(clock) : SteadyClock())
{}

void TProgressReporter::Begin(const QString& inputName)
{
    FName = inputName;
    Step(QStringLiteral("reading"));
}

bool TProgressReporter::Due() const { return FLastDraw < 0 || FClock() - FLastDraw >= kRedrawMilliseconds; }

void TProgressReporter::Step(const QString& step)
{
    FStep = step;
    FStepStart = FClock();
    // A new step is drawn at once: a step without a share would otherwise show the last one's.
    if (FEnabled) Draw(FName + QLatin1String(": ") + step);
}

void TProgressReporter::Share(const QString& step, qint64 done, qint64 total)
{
    // Called for every row: the line is made only when it is drawn.
    if (step != FStep) {
        FStep = step;
        FStepStart = FClock();
    }
    if (!FEnabled || !Due()) return;
    Draw(FName + QLatin1String(": ") + ProgressText(step, done, total, FClock() - FStepStart));
}

void TProgressReporter::End()
{
    if (!FEnabled || FDrawnWidth == 0) return;
    FErr << '\r' << QString(FDrawnWidth, QLatin1Char(' ')) << '\r';
    FErr.flush();
    FDrawnWidth = 0;
}

void TProgressReporter::Draw(const QString& line)
{
    FLastDraw = FClock();
    FErr << '\r' << line;
    if (line.size() < FDrawnWidth) FErr << QString(FDrawnWidth - line.size(), QLatin1Char(' '));
    FDrawnWidth = std::max(FDrawnWidth, line.size());
    FErr.flush();
}

}  // namespace tablinor::cli
