// Parses a generated 100,000-row, 8-column report into the grid and compares the time
// with only reading the same file, decoding it and splitting it into line strings; prints
// the grid's memory against the report's size.  report_parse_bench [ROWS] [COLS]
#include "best_seconds.h"
#include "report_generator.h"

#include "grid/comparison_grid.h"
#include "program/huge_pages.h"
#include "report/report_lines.h"
#include "report/report_loader.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// The plain way to get a report's lines, the yardstick of the load.
std::size_t ReadDecodeAndSplit(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return tablinor::SplitLines(tablinor::DecodeReportText(file.readAll())).size();
}

}  // namespace

int main(int argc, char** argv)
{
    tablinor::RestartWithHugePages(argv);  // as the programs do
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int cols = argc > 2 ? std::atoi(argv[2]) : 8;

    QTemporaryDir dir;
    const QString path = dir.filePath("report.html");
    {
        std::ofstream out(path.toStdString(), std::ios::binary);
        tablinor::bench::WriteSyntheticReport(out, rows, cols);
    }
    const double megabytes = QFileInfo(path).size() / 1e6;

    std::size_t lineCount = 0;
    tablinor::TComparisonGrid grid;
    tablinor::TComparisonGrid titles;
    tablinor::tyHeader header;
    const tablinor::tyConfig config = tablinor::DefaultConfig();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // Alternated and the best of each kept, so a busy machine disturbs both alike.
    double split = 1e9;
    double parse = 1e9;
    for (int run = 0; run < 5; ++run) {
        split = std::min(split, BestSeconds(1, [&] { lineCount = ReadDecodeAndSplit(path); }));
        parse = std::min(parse, BestSeconds(1, [&] { tablinor::LoadReport(path, config, {grid, titles, header}); }));
    }

    std::printf("report: %d rows x %d columns, %.1f MB, %zu lines\n", rows, cols, megabytes, lineCount);
    std::printf("read, decode and split into strings: %.3f s (%.1f MB/s)\n", split, megabytes / split);
    std::printf("load (read, split, parse, size columns): %.3f s (%.1f MB/s)\n", parse, megabytes / parse);
    const double sizing = BestSeconds(3, [&] { grid.AutoSizeColumns(true, 5); });
    std::printf("  of which sizing columns: %.3f s\n", sizing);
    std::printf("load / read-decode-split: %.2f (target <= 4)\n", parse / split);
    const double gridMegabytes = grid.MemoryUsage() / 1e6;
    std::printf("grid memory: %.1f MB = %.2f x report size (target <= 3)\n", gridMegabytes, gridMegabytes / megabytes);
    return 0;
}
