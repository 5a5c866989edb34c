#pragma once
// Converting a workbook (not a report) from one format to another, and telling the two apart by content.

#include <QString>

#include <cstdint>

#include "calc/calc_engine.h"

namespace tablinor::cli {

enum class TInputKind { Report, Workbook };

// A comparison report is HTML; a workbook is a compound file, a ZIP package, a bare BIFF stream or
// delimited text. Only the first bytes are looked at; what fits neither is left to the workbook open.
TInputKind InputKindOf(const QString& path);

// The path with its extension replaced by `extension` (with its dot).
QString PathWithExtension(const QString& path, const QString& extension);

// Opens the workbook at inputPath and saves it to targetPath, whose extension picks the format. The
// workbook is written beside the target and renamed over it only when the save succeeded. Throws on
// failure, also when the input is neither a workbook nor delimited text. Returns how many formulas the
// target format could not hold and that were saved as their last results.
// Before saving, the formulas without a result are computed (all of them with recalcAll or when the
// workbook asks for a full calculation on load); `computed`, when given, receives what that did.
std::uint64_t ConvertWorkbook(const QString& inputPath, const QString& targetPath, bool recalcAll = false,
                              varnex::TRecalcSummary* computed = nullptr);

}  // namespace tablinor::cli
