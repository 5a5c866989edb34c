#pragma once
// Progress of one conversion on standard error: a line redrawn in place while a terminal watches,
// nothing otherwise.

#include <QString>
#include <QTextStream>

#include <functional>

namespace tablinor::cli {

// Milliseconds from any fixed start; tests give their own.
using TProgressClock = std::function<qint64()>;

class TProgressReporter {
public:
    TProgressReporter(QTextStream& err, bool enabled, TProgressClock clock = {});

    void Begin(const QString& inputName);
    // A new step whose share is not known ("saving"); drawn at once.
    void Step(const QString& step);
    // The share of `step` that is done; redrawn at most ten times a second.
    void Share(const QString& step, qint64 done, qint64 total);
    // Erases the progress line so that the next message starts on a clean line.
    void End();

private:
    void Draw(const QString& line);
    bool Due() const;  // whether a redraw is allowed now

    QTextStream& FErr;
    bool FEnabled;
    TProgressClock FClock;
    QString FName;
    QString FStep;
    qint64 FStepStart = 0;
    qint64 FLastDraw = -1;
    qsizetype FDrawnWidth = 0;
};

// "reading 62% · 0:03 left": the step, its share and the time left; the time only once it can be told.
QString ProgressText(const QString& step, qint64 done, qint64 total, qint64 elapsedMs);

}  // namespace tablinor::cli
