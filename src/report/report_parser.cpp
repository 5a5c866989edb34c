#include "report/report_parser.h"

#include "grid/comparison_grid.h"
#include "report/application_title.h"
#include "report/line_text.h"
#include "report/produced_date.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace tablinor {

namespace {

constexpr QStringView kNbsp = u"&nbsp;";

// Closes the update bracket opened for a load if the load fails on the way.
class TUpdateBracket {
public:
    explicit TUpdateBracket(TComparisonGrid& grid) : FGrid(grid) { FGrid.BeginUpdate(); }
    ~TUpdateBracket()
    {
        if (FOpen) FGrid.EndUpdate();
    }
    void Close()
    {
        FOpen = false;
        FGrid.EndUpdate();
    }
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
    TComparisonGrid& FGrid;
    bool FOpen = true;
};

void SkipToBody(TReportLines& lines)
{
    while (!ContainsRaised(lines.First(), u"<BODY")) lines.DeleteFirst();
    lines.DeleteFirst();
}

QString HeaderText(QStringView line, QStringView through)
{
    return TrimControl(ReplaceAllIgnoreCase(RemoveThrough(line, through), kNbsp, u" ")).toString();
}

void ReadHeaderLine(QStringView line, tyHeader& header, const QLocale& locale, QDate today)
{
    if (ContainsLowered(line, u"produced:")) {
        const QString text = ReplaceAllIgnoreCase(RemoveThrough(line, u" "), u"<br/>", u"");
        header.Produced = ReadProducedDateTime(TrimControl(text), locale, today);
    } else if (ContainsLowered(line, u"mode:&nbsp;")) {
        header.Mode = HeaderText(line, u" ");
    } else if (ContainsLowered(line, u"left file:")) {
        header.LeftFile = HeaderText(line, u":");
    } else if (ContainsLowered(line, u"right file:")) {
        header.RightFile = HeaderText(line, u":");
    }
}

void ReadTitleRow(TReportLines& lines, const tyConfig& config, TComparisonGrid& grid)
{
    grid.SetRowCount(1);
    int n = 0;
    while (!ContainsLowered(lines.First(), u"</tr>")) {
        const QString& line = lines.First();
        if (ContainsLowered(line, u"<td")) {
            grid.SetColCount(++n);
            QStringView text = RemoveThrough(line, u">");
            const qsizetype close = text.indexOf(u"</");
            text = close < 0 ? QStringView() : text.left(close);
            const QString title = TrimControl(ReplaceAllIgnoreCase(text, kNbsp, u" ")).toString();
            if (!title.isEmpty()) grid.SetCells(n - 1, 0, title);
            else if (n - 1 == 0) grid.SetCells(0, 0, config.TitleA);
            else if (n - 1 == 1) grid.SetCells(1, 0, config.TitleB);
        }
        lines.DeleteFirst();
    }
    lines.DeleteFirst();
}

// RRGGBB of a 0x00BBGGRR colour.
QString HighlightText(std::uint32_t color)
{
    return QStringLiteral("%1%2%3")
        .arg(color & 0xFF, 2, 16, QChar(u'0'))
        .arg((color >> 8) & 0xFF, 2, 16, QChar(u'0'))
        .arg((color >> 16) & 0xFF, 2, 16, QChar(u'0'))
        .toUpper();
}

struct TDiffMarkup {
    QByteArray Open;
    QByteArray Close;
};

TDiffMarkup DiffMarkup(const tyConfig& config)
{
    const QByteArray h = HighlightText(config.FontColorHighlight).toLatin1();
    if (config.HighlightBold) return {"<B><FONT color=\"#" + h + "\">", "</FONT></B>"};
    return {"<FONT color=\"#" + h + "\">", "</FONT>"};
}

// The bytes of a data cell's text; `storage` holds them when they differ from the line's own.
QByteArrayView DataCellText(QByteArrayView line, const TDiffMarkup& markup, QByteArray& storage, QByteArray& scratch)
{
    QByteArrayView text = RemoveThrough(line, '>');
    const qsizetype close = IndexOfLowered(text, "</td");
    text = close < 0 ? QByteArrayView() : text.first(close);
    const bool spaces = IndexOfLowered(text, "&nbsp;") >= 0;
    const bool marked = ContainsLowered(text, "<span");
    if (!spaces && !marked) return TrimControl(text);
    if (spaces) ReplaceAllIgnoreCase(text, "&nbsp;", " ", storage);
    else storage = text.toByteArray();
    if (marked) {
        ReplaceAllIgnoreCase(storage, "<span class=\"datasegsigdiff\">", markup.Open, scratch);
        ReplaceAllIgnoreCase(scratch, "</span>", markup.Close, storage);
    }
    return TrimControl(storage);
}

void ColourSideCell(TComparisonGrid& grid, int c, int r, bool filled, const tyConfig& config)
{
    const bool sideA = (c == 0) == filled;
    grid.SetColors(c, r, sideA ? config.BackgroundColorA : config.BackgroundColorB);
    grid.SetFontColors(c, r, sideA ? config.FontColorA : config.FontColorB);
}

bool HasSectionMarker(QByteArrayView line)
{
    return ContainsLowered(line, "sectionbegin\">") || ContainsLowered(line, "sectionall\">");
}

// The data rows: one line per cell, looked at as bytes, with only the kept texts decoded.
class TDataRowReader {
public:
    TDataRowReader(TReportLines& lines, const tyConfig& config, TComparisonGrid& grid, const TReportProgress& progress)
        : FLines(lines), FConfig(config), FGrid(grid), FProgress(progress), FMarkup(DiffMarkup(config)),
          FCaption(ApplicationTitle() + QStringLiteral(" - Reading line: "))
    {}

    void ReadAll()
    {
        const qsizetype dataBytes = FLines.RemainingBytes();
        while (!ContainsLowered(FLines.FirstBytes(), "</table")) {
            ReadRow();
            if (FGrid.RowCount() == kRowsBeforeReserve) ReserveRows(dataBytes);
        }
    }

private:
    static constexpr int kRowsBeforeReserve = 64;

    // The rows still to come, told from the bytes the first rows took.
    void ReserveRows(qsizetype dataBytes)
    {
        constexpr double kShortestRow = 6;  // the one line "</tr>" and its line break
        const double bytesPerRow = double(dataBytes - FLines.RemainingBytes()) / (kRowsBeforeReserve - 1);
        const double expected =
            kRowsBeforeReserve + FLines.RemainingBytes() / std::max(bytesPerRow, kShortestRow) * 1.05;
        FGrid.ReserveRows(static_cast<int>(std::min(expected, double(std::numeric_limits<int>::max() / 2))));
    }

    void ReadRow()
    {
        FGrid.SetRowCount(FGrid.RowCount() + 1);
        if (FGrid.RowCount() > 1) {
            FGrid.SetFixedRows(1);
            FGrid.SetFixedCols(0);
        }
        const int r = FGrid.RowCount() - 1;
        FProgress.ReadingRow(r, FCaption, FLines.RemainingBytes());
        FRowText.resize(0);
        FRowEnds.clear();
        try {
            ReadCells(r);
        } catch (...) {
            FGrid.SetRowTexts(r, FRowText, FRowEnds);  // a failed load keeps what it read
            throw;
        }
        FGrid.SetRowTexts(r, FRowText, FRowEnds);
        if (FSection)
            for (int col = 2; col < FGrid.ColCount(); ++col) FGrid.SetColors(col, r, FConfig.HighlightBackground);
    }

    void ReadCells(int r)
    {
        int c = -1;
        for (;;) {
            const QByteArrayView line = FLines.FirstBytes();
            if (HasSectionMarker(line)) FSection = !FSection;
            if (ContainsLowered(line, "</tr>")) {
                FLines.DeleteFirst();
                break;
            }
            if (ContainsLowered(line, "<td")) {
                ++c;
                const QByteArrayView bytes = DataCellText(line, FMarkup, FStorage, FScratch);
                if (c < FGrid.ColCount()) {
                    FLines.AppendDecoded(bytes, FRowText);
                    FRowEnds.push_back(static_cast<quint32>(FRowText.size()));
                }
                if (c == 0 || c == 1) ColourSideCell(FGrid, c, r, !bytes.isEmpty(), FConfig);
            }
            FLines.DeleteFirst();
            FProgress.Yield();
        }
    }

    TReportLines& FLines;
    const tyConfig& FConfig;
    TComparisonGrid& FGrid;
    const TReportProgress& FProgress;
    const TDiffMarkup FMarkup;
    const QString FCaption;
    QByteArray FStorage;
    QByteArray FScratch;
    QString FRowText;
    std::vector<quint32> FRowEnds;
    bool FSection = false;
};

bool IsExistingFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

}  // namespace

void TReportParser::Parse(TReportLines& lines, const tyConfig& config, TParseTarget target,
                          const TReportProgress& progress) const
{
    if (!lines.AnyContainsRaised(QLatin1StringView("<TABLE"))) return;
    SkipToBody(lines);
    while (!ContainsLowered(lines.First(), u"<table")) {
        ReadHeaderLine(lines.First(), target.Header, FLocale, FToday);
        lines.DeleteFirst();
    }
    lines.DeleteFirst();
    if (progress.HeaderRead) progress.HeaderRead();

    TUpdateBracket bracket(target.Grid);
    ReadTitleRow(lines, config, target.Grid);
    TDataRowReader(lines, config, target.Grid, progress).ReadAll();

    const QString& left = target.Header.LeftFile;
    const QString& right = target.Header.RightFile;
    const QString dataFile = IsExistingFile(left) ? left : IsExistingFile(right) ? right : QString();
    if (!dataFile.isEmpty() && FTitleRule) FTitleRule(dataFile, target.Grid, target.Titles, progress);

    target.Grid.AutoSizeColumns(true, 5);
    bracket.Close();
    progress.SetCaption(ApplicationTitle());
}

}  // namespace tablinor
