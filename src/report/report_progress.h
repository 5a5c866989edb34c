#pragma once

#include <QString>

#include <functional>

namespace tablinor {

class TComparisonGrid;
struct TReportProgress;

// Stage 5 of a load: fill the title row of `grid` from the data file, using `titles` as scratch.
using TTitleRule = std::function<void(const QString& dataFile, TComparisonGrid& grid, TComparisonGrid& titles,
                                      const TReportProgress& progress)>;

// How a load talks back to its caller; every member may be empty.
struct TReportProgress {
    std::function<void(const QString& caption)> Caption;  // window caption
    std::function<void()> ProcessMessages;                // keep the window responsive
    std::function<void()> HeaderRead;                     // the header block has been read
    // A data row is being read; when empty, the caption says so instead.
    std::function<void(int row)> RowRead;
    // With RowRead: how many bytes of the report are still to be parsed.
    std::function<void(qsizetype bytesLeft)> BytesLeft;

    void SetCaption(const QString& caption) const
    {
        if (Caption) Caption(caption);
    }
    void ReadingRow(int row, const QString& captionPrefix, qsizetype bytesLeft) const
    {
        if (BytesLeft) BytesLeft(bytesLeft);
        if (RowRead) RowRead(row);
        else if (Caption) Caption(captionPrefix + QString::number(row));
    }
    void Yield() const
    {
        if (ProcessMessages) ProcessMessages();
    }
};

}  // namespace tablinor
