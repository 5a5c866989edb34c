#pragma once

#include "report/comparison_grid.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace tablinor {

// A stretch of a cell's visible text drawn with one weight and colour.
struct TMarkupRun {
    QString Text;
    bool Bold = false;
    TCellColor Color;          // none: the cell's font colour
    bool LineBreak = false;    // the run starts a new line
    bool operator==(const TMarkupRun&) const = default;
};

// True when the text holds markup to render (a tag or a character reference).
bool HasMarkup(QStringView text);

// Splits the grid's inline markup into runs: <B>/<STRONG> runs bold, <FONT color="#RRGGBB">
// runs coloured, <BR> a line break, the usual character references decoded, whitespace
// collapsed as drawn; other tags are dropped. Tags never count as text.
std::vector<TMarkupRun> SplitMarkupRuns(QStringView markup);

} // namespace tablinor
