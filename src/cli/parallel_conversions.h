#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

namespace tablinor::cli {

// Converts one report, writing its messages to the two streams; true when it was converted.
using TConvertOne = std::function<bool(const QString& report, QTextStream& out, QTextStream& err)>;

// Converts the reports on up to `jobs` threads. Each report's messages are gathered and written whole,
// in the order of the reports, so no two reports' lines mix. True when every report was converted.
bool ConvertAtOnce(const QStringList& reports, int jobs, const TConvertOne& convert, QTextStream& out,
                   QTextStream& err);

}  // namespace tablinor::cli
