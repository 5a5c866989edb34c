#include "app/main_window_export.h"

#include <stdexcept>

namespace tablinor {

void ExportComparisonGrid(const TComparisonGrid& /*grid*/, const QString& /*fileName*/)
{
    throw std::runtime_error("The workbook export is not available in this build.");
}

void SetWorkbookProperties(const QString& /*fileName*/, const tyHeader& /*header*/)
{
}

TTitleRule ComparisonTitleRule()
{
    return {};
}

} // namespace tablinor
