#pragma once

#include <QString>

#include "report/report_header.h"

namespace varnex {
class TXlsFile;
}

namespace tablinor {

// The title every converted workbook carries.
inline QString DocumentTitle() { return QStringLiteral("Vudi Vazuzor"); }

// "Mode: ..." LF "Left File: ..." LF "Right File: ...", the comments of a converted workbook.
QString DocumentComments(const tyHeader& header);

// Whether a workbook of this name gets title, author and comments (only .xlsx does).
bool TakesDocumentProperties(const QString& fileName);

// Sets title, author and comments on a workbook in memory.
void SetDocumentProperties(varnex::TXlsFile& workbook, const tyHeader& header);

// Sets title, author and comments of a saved .xlsx workbook; other names are left alone.
// The workbook is re-read, written beside the original and renamed over it, so a failure at any
// step leaves the original file as it was. Engine errors pass through; a file that cannot be
// created beside the original or renamed over it gives a std::runtime_error.
void SetDocumentProperties(const QString& fileName, const tyHeader& header);

}  // namespace tablinor
