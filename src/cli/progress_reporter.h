#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>

namespace tablinor::cli {

// Progress of one report on stderr: a line redrawn in place while a terminal watches, nothing otherwise.
class TProgressReporter {
public:
    TProgressReporter(QTextStream& err, bool enabled);

    void Begin(const QString& reportName);
    void RowsRead(int rows);
    void RowsExported(int done, int total);
    void Step(const QString& step);
    // Clears the progress line so that the next message starts on a clean line.
    void End();

private:
    void Draw(const QString& line, bool force);
    bool Due() const;  // whether a line not forced would be drawn now

    QTextStream& FErr;
    bool FEnabled;
    QString FName;
    QElapsedTimer FClock;
    qsizetype FDrawnWidth = 0;
};

QString ProgressBar(int done, int total, int width);

}  // namespace tablinor::cli
