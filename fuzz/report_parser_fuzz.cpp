// libFuzzer entry point: report bytes -> lines -> parser -> grid.
#include "grid/comparison_grid.h"
#include "report/report_errors.h"
#include "report/report_lines.h"
#include "report/report_parser.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

namespace {

// Column sizing measures text, which needs a GUI application; made once per process.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "report_parser_fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    tablinor::TReportLines lines = tablinor::TReportLines::FromBytes(bytes);
    // The lines kept as bytes must read as the whole text decoded and split.
    if (lines.Remaining() != tablinor::SplitLines(tablinor::DecodeReportText(bytes))) std::abort();
    tablinor::TComparisonGrid grid;
    tablinor::TComparisonGrid titles;
    tablinor::tyHeader header;
    const tablinor::TReportParser parser(QLocale(QLocale::English, QLocale::UnitedKingdom), QDate(2026, 12, 13));
    try {
        parser.Parse(lines, tablinor::DefaultConfig(), {grid, titles, header});
    } catch (const tablinor::TReportError&) {
        // Bad reports end in an error; the grid must still be consistent.
    }
    if (grid.UpdateCount() != 0 || grid.RowCount() < 1 || grid.ColCount() < 1 || grid.FixedRows() >= grid.RowCount())
        std::abort();
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c) (void)grid.CellView(c, r);
    return 0;
}
